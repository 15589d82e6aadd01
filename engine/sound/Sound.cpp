/*
 * Holds a sound's data, as bytes or as an attached stream, and releases its description before
 * either goes.
 */
#include "engine/sound/Sound.h"

#include <utility>

#include "base/Assert.h"

namespace Engine
{
CSound::~CSound()
{
    // The description may read through the stream while it closes.
    m_pInfo.reset();
}

void CSound::SetBuffer(Base::CBuffer _Buffer)
{
    Base::Assert(!m_bStreamedSound || _Buffer.IsEmpty(), "!m_pStream || _buffer.IsEmpty()", "", 0);
    m_Buffer = std::move(_Buffer);
}

void CSound::SetStream(Base::CStream* _pStream)
{
    // Detaching with null passes even while bytes are held; attaching a stream expects the buffer
    // emptied first.
    BASE_ASSERT(m_Buffer.IsEmpty() || !_pStream);
    m_StreamReader = _pStream != nullptr ? Base::CStreamReader(_pStream) : Base::CStreamReader();
    m_bStreamedSound = _pStream != nullptr;
}

void CSound::SetSoundInfo(std::unique_ptr<CSoundInfo> _pInfo)
{
    m_pInfo = std::move(_pInfo);
}
} // namespace Engine
