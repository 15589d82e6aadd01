// Reads uncompressed PCM Wave (RIFF) files: the format chunk, then the data
// chunk wherever it lies after it; decoding hands out the data chunk's bytes.
#pragma once

#include "engine/resources/decoders/SoundDecoder.h"

namespace Engine
{
class CWaveDecoder : public CSoundDecoder
{
    BASE_DECLARE_TYPE(CWaveDecoder, CSoundDecoder)
public:
    // The one instance, made on first use.
    static CWaveDecoder& GetInstance();

    bool ReadHeader(Base::CStreamReader& _reader, std::unique_ptr<CSoundInfo>& _pInfo,
                    SSoundProblem* _pProblem = nullptr) override;
    uint32_t Decode(Base::CBuffer& _OutBuffer, uint32_t _uSize, Base::CStreamReader& _reader,
                    CSoundInfo& _Info) override;
};
} // namespace Engine
