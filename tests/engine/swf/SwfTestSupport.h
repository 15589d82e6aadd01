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
} // namespace SwfTest
