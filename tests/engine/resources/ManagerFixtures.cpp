/*
 * Gives tests a process-wide event log and a fake clock, so they can check the order and the cost
 * of resource loads. The text loader writes to the log, advances the clock and asks the engine's
 * resource manager for the files a body names, so a load can nest further loads. The application
 * owns a manager built from the two type tables below and empties the log when constructed. The
 * clock is reset only by installing it.
 */
#include "tests/engine/resources/ManagerFixtures.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/Timer.h"
#include "engine/resources/formats/BhsMasterFileLoader.h"
#include "engine/resources/formats/BhsMasterFileSaver.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"

namespace ManagerFixtures
{
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

uint64_t& ClockMilliseconds()
{
    static uint64_t s_uNow = 0;
    return s_uNow;
}

uint64_t& LoadCostMilliseconds()
{
    static uint64_t s_uCost = 0;
    return s_uCost;
}

namespace
{
// The counter is in milliseconds, so the frequency is 1000 ticks per second: advancing the clock
// by 250 adds a quarter of a second.
void TestCounter(uint64_t* _pCounter, uint64_t* _pFrequency)
{
    *_pCounter = ClockMilliseconds();
    *_pFrequency = 1000;
}
} // namespace

void InstallClock()
{
    // Both values are statics that outlive a test, so each installation resets them.
    ClockMilliseconds() = 1000;
    LoadCostMilliseconds() = 0;
    Base::SetTimerCounterSource(&TestCounter);
}

void RemoveClock()
{
    Base::SetTimerCounterSource(nullptr);
}

CTextResource::CTextResource() : m_Subscriber(this)
{
    RegisterToEventLoaded(&m_Subscriber);
}

CTextResource::~CTextResource()
{
    // The subscriber is a member and is destroyed before the base class, so the event must drop
    // its pointer here.
    UnregisterFromEventLoaded(&m_Subscriber);
}

void CTextResource::CLoadedSubscriber::Call()
{
    Events().push_back("loaded " + m_pOwner->GetName());
}

Engine::CResourceHandle CTextLoader::CreateResource(const Base::CString& _strName)
{
    // A name the manager already knows yields the existing resource, not a second one.
    return Engine::GetResourceManager().GetNamedResource<CTextResource>(_strName);
}

void CTextLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t /*_uLength*/)
{
    Engine::CTypedResourceHandle<CTextResource> Text(_Resource);
    Text->m_strText = _Reader.ReadToEnd();
    ++Text->m_iLoadCount;
    // Logged before the body is parsed, so a file's "load" entry precedes those of the
    // dependencies it requests.
    Events().push_back("load " + Text->GetName());
    // The cost is charged before parsing, so a load that ends in "throw" has still spent its time.
    ClockMilliseconds() += LoadCostMilliseconds();

    std::istringstream Lines(Text->m_strText);
    std::string strLine;
    while (std::getline(Lines, strLine))
    {
        // Searching backwards from position 0 can match only at the start of the line. "dep
        // Data/b.txt" then requests "Data/b.txt", as substr(4) skips the prefix.
        if (strLine.rfind("dep ", 0) == 0)
            Text->m_Dependencies.push_back(
                Engine::GetResourceManager().LoadResource(Base::CFileName(strLine.substr(4))));
        else if (strLine == "throw")
            throw Base::CException("false", "bad text in " + Text->GetName());
    }
}

void CTextLoader::Stream(const Engine::CResourceHandle& _Resource, Base::CStream* _pStream)
{
    Engine::CTypedResourceHandle<CTextResource> Text(_Resource);
    // A reader attached to the stream keeps it in use, as a playing sound does.
    Text->m_strText = "streamed";
    Text->m_pStreamReader = std::make_unique<Base::CStreamReader>(_pStream);
}

void CTextSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Engine::CTypedResourceHandle<CTextResource> Text(_Resource);
    if (Text->m_strText == "throw")
    {
        // Output is written before the exception, so the caller is left with a partly written
        // target.
        _Writer.WriteText("half");
        throw Base::CException("false", "cannot save this text");
    }
    _Writer.WriteText(Text->m_strText);
}

namespace
{
using CTextLoaderFactory = Engine::CResourceLoaderFactoryOf<CTextLoader>;
using CTextSaverFactory = Engine::CResourceSaverFactoryOf<CTextSaver>;

using Engine::ResourceEncoding::Ascii;
using Engine::ResourceEncoding::Binary;

// The saver slot is null because this table only feeds the loader manager. The "ahstext" row must
// agree with the header that WriteFile builds.
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"ahstext", Ascii, "ahs", "text", 1, true, &Engine::NewLoaderFactory<CTextLoaderFactory>, nullptr},
    {"txt", Ascii, "", "txt", 1, false, &Engine::NewLoaderFactory<CTextLoaderFactory>, nullptr},
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true,
     &Engine::NewLoaderFactory<Engine::CBhsMasterFileLoaderFactory>, nullptr},
};

// Mirrors the loader rows with the factory in the last slot; a change to a type belongs in both
// tables.
const Engine::CResourceTypeRow kSaverRows[] = {
    {"ahstext", Ascii, "ahs", "text", 1, true, nullptr, &Engine::NewSaverFactory<CTextSaverFactory>},
    {"txt", Ascii, "", "txt", 1, false, nullptr, &Engine::NewSaverFactory<CTextSaverFactory>},
    {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true, nullptr,
     &Engine::NewSaverFactory<Engine::CBhsMasterFileSaverFactory>},
};

class CTestManager : public Engine::CResourceManager
{
public:
    CTestManager()
    {
        SetLoaderManager(std::make_unique<Engine::CResourceLoaderManager>(kLoaderRows));
        SetSaverManager(std::make_unique<Engine::CResourceSaverManager>(kSaverRows));
    }
};
} // namespace

std::span<const Engine::CResourceTypeRow> GetTestLoaderRows()
{
    return kLoaderRows;
}

std::span<const Engine::CResourceTypeRow> GetTestSaverRows()
{
    return kSaverRows;
}

CTestApplication::CTestApplication()
{
    m_pResourceManager = std::make_unique<CTestManager>();
    Events().clear();
}

CTestApplication::~CTestApplication()
{
    // Shutdown needs the manager, so it runs before the pointer is reset.
    ShutdownManager();
    m_pResourceManager.reset();
}

void CTestApplication::ShutdownManager()
{
    if (m_bShutdown)
        return;
    // Set before the call, so the destructor does not repeat a shutdown that threw.
    m_bShutdown = true;
    m_pResourceManager->Shutdown();
}

void WriteFile(const std::string& _strPath, const std::string& _strText, bool _bHeader, long long _DataCRC)
{
    Base::CBuffer File;
    {
        // The scope ends the writer before the buffer is read.
        Base::CStreamWriter Writer(&File);
        if (_bHeader)
        {
            Engine::CResourceInfo Info(Ascii, "ahs", "text", 1, true, nullptr, nullptr);
            Engine::CResourceFileHeader Header(false);
            Header.SetFromInfo(Info);
            Header.SetDataLength(static_cast<uint32_t>(_strText.size()));
            // A negative value means compute the CRC of the text; 0 or above is stored as given,
            // which lets a test write a mismatching one.
            Header.SetDataCRC(Base::CCRC32(_DataCRC >= 0 ? static_cast<uint32_t>(_DataCRC)
                                                         : Base::CCRC32::Compute(_strText.data(), _strText.size())));
            Header.Write(Writer);
        }
        Writer.WriteBytes(_strText.data(), static_cast<uint32_t>(_strText.size()));
        Writer.Flush();
    }
    std::ofstream Out(_strPath, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
}

std::string ReadWholeFile(const std::string& _strPath)
{
    std::ifstream In(_strPath, std::ios::binary);
    // A file that cannot be opened gives an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
} // namespace ManagerFixtures
