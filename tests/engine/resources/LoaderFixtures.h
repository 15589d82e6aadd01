// Shared by the loader and master file tests: an application with a resource
// manager beside it, and resource files built in memory (header, then data).
#pragma once

#include <string>

#include "base/Buffer.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/ResourceHostApplication.h"

namespace LoaderFixtures
{
using CTestApplication = TestSupport::CResourceHostApplication;

// Header from the info (with the data's true length and CRC unless given),
// then the data.
inline Base::CBuffer MakeFile(const Engine::CResourceInfo& _Info, const std::string& _strData,
                              long long _DataLength = -1, long long _DataCRC = -1)
{
    Base::CBuffer File;
    Base::CStreamWriter Writer(&File);
    if (_Info.m_bHasHeader)
    {
        Engine::CResourceFileHeader Header(false);
        Header.SetFromInfo(_Info);
        Header.SetDataLength(_DataLength >= 0 ? static_cast<uint32_t>(_DataLength)
                                              : static_cast<uint32_t>(_strData.size()));
        Header.SetDataCRC(Base::CCRC32(_DataCRC >= 0 ? static_cast<uint32_t>(_DataCRC)
                                                     : Base::CCRC32::Compute(_strData.data(), _strData.size())));
        Header.Write(Writer);
    }
    Writer.WriteBytes(_strData.data(), static_cast<uint32_t>(_strData.size()));
    return File;
}
} // namespace LoaderFixtures
