// Turns the bytes of a sound file into PCM for the sound tracks. A decoder
// keeps no state of its own: what one sound needs lives in its description,
// so one shared decoder of each kind serves every sound.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TypeInfo.h"
#include "engine/resources/decoders/SoundInfo.h"

namespace Base
{
class CBuffer;
class CStreamReader;
} // namespace Base

namespace Engine
{
// Why a header was refused, for a caller that says it with the file's name:
// the assertion's expression and its message.
struct SSoundProblem
{
    const char* m_szExpression = nullptr;
    const char* m_szMessage = nullptr;
};

class CSoundDecoder
{
    BASE_DECLARE_ROOT_TYPE(CSoundDecoder)
public:
    CSoundDecoder() = default;
    CSoundDecoder(const CSoundDecoder&) = delete;
    CSoundDecoder& operator=(const CSoundDecoder&) = delete;
    virtual ~CSoundDecoder() = default;

    // Reads the file's header from the reader. On success hands out a new
    // description and returns true; on failure hands out nothing, returns
    // false and reports why, or, given a problem to fill, leaves the report
    // to the caller, who knows the file.
    virtual bool ReadHeader(Base::CStreamReader& _reader, std::unique_ptr<CSoundInfo>& _pInfo,
                            SSoundProblem* _pProblem = nullptr) = 0;
    // Appends up to _uSize bytes of PCM from the reader's position to the
    // buffer and returns how many it produced: 0 at the end of the sound.
    virtual uint32_t Decode(Base::CBuffer& _OutBuffer, uint32_t _uSize, Base::CStreamReader& _reader,
                            CSoundInfo& _Info) = 0;
};
} // namespace Engine
