// Readers over bytes the tests build, for the SWF tests.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "base/String.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/swf/SwfStreamReader.h"
#include "tests/support/SwfWriter.h"

namespace SwfTest
{
// A handler that knows its type's name and leaves its messages as they are,
// so what the importer itself resolves shows.
class CInertHandler : public Engine::CAnimationMessageHandler
{
public:
    CInertHandler(const char* _szName, int32_t _TypeID) : CAnimationMessageHandler(_TypeID), m_strName(_szName) {}
    const Base::CString& GetName() const override { return m_strName; }
    void Process(const Engine::CAnimationMessage& /*_Message*/) override {}
    void PreProcess(Engine::CAnimationMessage* /*_pMessage*/) override {}

private:
    Base::CString m_strName;
};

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
