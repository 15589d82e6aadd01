// Readers over bytes the tests build, for the SWF tests.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "engine/swf/SwfStreamReader.h"
#include "tests/support/SwfWriter.h"

namespace SwfTest
{
// Owns the bytes and a reader over them.
class CBytesReader
{
public:
    explicit CBytesReader(const TestSupport::CBytes& _Bytes)
        : m_Buffer(_Bytes.data(), _Bytes.size()), m_Reader(&m_Buffer)
    {
    }
    Engine::Swf::CSwfStreamReader& operator*() { return m_Reader; }
    Engine::Swf::CSwfStreamReader* operator->() { return &m_Reader; }

private:
    Base::CBuffer m_Buffer;
    Engine::Swf::CSwfStreamReader m_Reader;
};

// A placement of a character at a depth, named when a name is given.
inline TestSupport::SSwfPlaceObject2 Place(uint16_t _uDepth, uint16_t _uId, const char* _szName = nullptr)
{
    TestSupport::SSwfPlaceObject2 P;
    P.m_uDepth = _uDepth;
    P.m_bHasCharacter = true;
    P.m_uCharacterId = _uId;
    if (_szName != nullptr)
    {
        P.m_bHasName = true;
        P.m_strName = _szName;
    }
    return P;
}

// A move of whatever stands at the depth, changing nothing yet.
inline TestSupport::SSwfPlaceObject2 Move(uint16_t _uDepth)
{
    TestSupport::SSwfPlaceObject2 P;
    P.m_uDepth = _uDepth;
    P.m_bMove = true;
    return P;
}
} // namespace SwfTest
