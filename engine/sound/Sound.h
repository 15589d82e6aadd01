// A sound resource: either the whole file in memory or, for streamed music,
// the open file it keeps reading from, with the decoder that turns it into
// PCM and the description of its format. The sound player's tracks play it.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/Resource.h"
#include "engine/resources/decoders/SoundDecoder.h"
#include "engine/resources/decoders/SoundInfo.h"

namespace Base
{
class CStream;
} // namespace Base

namespace Engine
{
class CSound : public IResource
{
    BASE_DECLARE_TYPE(CSound, IResource)
public:
    CSound() = default;
    ~CSound() override;

    // The file's bytes for a sound held in memory. A sound is held in memory
    // or streamed, never both: bytes given to a streamed sound are reported
    // (and kept).
    void SetBuffer(Base::CBuffer _Buffer);
    Base::CBuffer& GetBuffer() { return m_Buffer; }
    const Base::CBuffer& GetBuffer() const { return m_Buffer; }

    // Attaches the open stream a streamed sound reads from (null detaches);
    // a sound held in memory has no stream.
    void SetStream(Base::CStream* _pStream);
    Base::CStream* GetStream() const { return m_StreamReader.GetStream(); }
    bool IsStreamedSound() const { return m_bStreamedSound; }

    // The shared decoder of the sound's kind; not owned.
    void SetDecoder(CSoundDecoder* _pDecoder) { m_pDecoder = _pDecoder; }
    CSoundDecoder* GetDecoder() const { return m_pDecoder; }
    // Takes ownership; the previous description is deleted.
    void SetSoundInfo(std::unique_ptr<CSoundInfo> _pInfo);
    CSoundInfo* GetSoundInfo() const { return m_pInfo.get(); }

private:
    Base::CBuffer m_Buffer;
    // Attached to the streamed file, which stays open while the sound lives.
    Base::CStreamReader m_StreamReader;
    CSoundDecoder* m_pDecoder = nullptr;
    std::unique_ptr<CSoundInfo> m_pInfo;
    bool m_bStreamedSound = false;
};
} // namespace Engine
