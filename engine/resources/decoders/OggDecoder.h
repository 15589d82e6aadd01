// Decodes Ogg Vorbis sounds to 16-bit signed little-endian PCM through
// vorbisfile, whose reads, seeks and tells go to the engine's stream reader.
#pragma once

#include "engine/resources/decoders/SoundDecoder.h"

namespace Engine
{
class COggDecoder : public CSoundDecoder
{
    BASE_DECLARE_TYPE(COggDecoder, CSoundDecoder)
public:
    // The one instance, made on first use.
    static COggDecoder& GetInstance();

    bool ReadHeader(Base::CStreamReader& _reader, std::unique_ptr<CSoundInfo>& _pInfo,
                    SSoundProblem* _pProblem = nullptr) override;
    // _Info must be the description this decoder handed out (fatal otherwise).
    // Delivers whole sample frames only: a request smaller than one frame
    // gives 0, as at the end of the sound.
    uint32_t Decode(Base::CBuffer& _OutBuffer, uint32_t _uSize, Base::CStreamReader& _reader,
                    CSoundInfo& _Info) override;
};
} // namespace Engine
