/*
 * Runs a small text resource type through the base classes of the loaders and savers, and checks
 * what is accepted, refused and reported. The first fixture feeds files built in memory straight
 * to LoadResource, so that single fields of a header can be damaged; the second writes real files
 * into a temporary folder and goes through LoadFile and a loader manager built from a table of
 * rows. CTextLoader copies what the base hands it into the CTextResource, where the tests read it
 * back after the load. Each fixture keeps one handle, m_Resource, which the loads fill and the
 * checks read.
 */
#include "engine/resources/ResourceLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <tuple>

#include "base/Exception.h"
#include "base/File.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeTable.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::ResourceCheck::CheckHeader;
using Engine::ResourceCheck::None;
using Engine::ResourceCheck::UseMasterFile;
using LoaderFixtures::MakeFile;

namespace
{
class CTextResource : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTextResource, Engine::IResource)
public:
    std::string m_strText;
    uint32_t m_uLength = 0;
    // 0 means that no header was there during the load; m_Info writes version 3, so the two cannot
    // be confused.
    uint32_t m_uMinorVersion = 0;
};

// Keeps what the base handed over, and what it saw of the header then.
class CTextLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CTextLoader, Engine::CResourceLoader)
public:
    // The resource comes from the global manager, so one has to be reachable before a test calls
    // this.
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::GetResourceManager().GetNamedResource<CTextResource>(_strName);
    }
    // The hook runs first, so a type that fails leaves the text empty and never reaches SetLoaded.
    // m_pHeader is read here because it is set only while the base is loading; the tests expect it
    // to be null again afterwards.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
              uint32_t _uLength) override
    {
        if (m_Failure)
            m_Failure();
        Engine::CTypedResourceHandle<CTextResource> Text(_Resource);
        // Reads to the end of the stream rather than _uLength bytes, so the text and the length
        // can be checked apart from each other.
        Text->m_strText = _Reader.ReadToEnd();
        Text->m_uLength = _uLength;
        Text->m_uMinorVersion = m_pHeader != nullptr ? m_pHeader->GetMinorVersion() : 0;
        Text->SetLoaded();
    }
    bool HasHeaderPointer() const { return m_pHeader != nullptr; }
    // Thrown by the type's own reading when set.
    std::function<void()> m_Failure;
};

// Writes only the body; SaveResource of the base puts the header in front and returns the CRC.
class CTextSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CTextSaver, Engine::CResourceSaver)
public:
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override
    {
        Engine::CTypedResourceHandle<CTextResource> Text(_Resource);
        _Writer.WriteText(Text->m_strText);
    }
};

const char kFileName[] = "Data/Texts/x.ahstext";
const char kFullName[] = "Data\\Texts\\x.ahstext";
// 16 bytes long, which the length cases rely on: 17 is one beyond the data and 3 falls short of
// it.
const std::string kData = "body of the file";
// Built from kData, so it has to stay below it: objects like these are initialised in the order
// they are written in the file.
const Base::CCRC32 kDataCRC(kData.data(), kData.size());

class ResourceLoaderTest : public testing::Test
{
protected:
    // The message of the exception the load throws, or "" when it loaded.
    std::string Load(const Base::CBuffer& _File, Engine::ResourceCheck::Type _Level,
                     const Base::CCRC32& _MasterCRC = Base::CCRC32::Null(), uint32_t _uLength = 0)
    {
        Base::CBuffer File = _File;
        Base::CStreamReader Reader(&File);
        // The handle is stored before the load starts, so Loaded still has a resource to give when
        // the load throws.
        m_Resource = m_Loader.CreateResource(kFileName);
        try
        {
            m_Loader.LoadResource(m_Resource, kFileName, Reader, m_pInfo, _Level, _MasterCRC, _uLength);
        }
        catch (const Base::CException& Exception)
        {
            return Exception.GetMessage();
        }
        return "";
    }
    CTextResource* Loaded() { return Engine::CTypedResourceHandle<CTextResource>(m_Resource).Get(); }

    // Declared first and so destroyed last: the handle in m_Resource is given back while the
    // application still exists.
    LoaderFixtures::CTestApplication m_App;
    CTextLoader m_Loader;
    Engine::CResourceInfo m_Info{Engine::ResourceEncoding::Ascii, "ahs", "text", 3, true, nullptr, nullptr};
    // Without a header there is no length, CRC or version in the file, so the caller's length and
    // the master CRC are all the loader has to go by.
    Engine::CResourceInfo m_NoHeaderInfo{Engine::ResourceEncoding::Binary, "", "raw", 1, false, nullptr,
                                         nullptr};
    Engine::CResourceInfo* m_pInfo = &m_Info;
    Engine::CResourceHandle m_Resource;
};
} // namespace

// Three levels times two master CRCs, the right one and the null one that stands for no record,
// all load without a report. The caller's length of 9999 must lose against the header's 16.
TEST_F(ResourceLoaderTest, GoodFileLoadsAtEveryLevelWithTheHeadersLength)
{
    for (auto Level : {None, CheckHeader, UseMasterFile})
    {
        for (const Base::CCRC32& Master : {kDataCRC, Base::CCRC32::Null()})
        {
            SCOPED_TRACE(testing::Message() << "level " << Level << " master " << Master.GetValue());
            TestSupport::CAssertionRecorder Reports;
            EXPECT_EQ(Load(MakeFile(m_Info, kData), Level, Master, 9999), "");
            ASSERT_NE(Loaded(), nullptr);
            EXPECT_TRUE(Loaded()->IsLoaded());
            EXPECT_EQ(Loaded()->m_strText, kData);
            EXPECT_EQ(Loaded()->m_uLength, kData.size());
            EXPECT_EQ(Loaded()->m_uMinorVersion, 3u);
            EXPECT_FALSE(m_Loader.HasHeaderPointer());
            EXPECT_EQ(Reports.GetCount(), 0u);
            // Each pass gives up its handle before the next one asks for the same name, so
            // IsLoaded cannot be left over from the pass before.
            m_Resource.Release();
        }
    }
}

// Each damaged file against each level: "" means it loads.
struct CCheckCase
{
    const char* m_szName;
    bool m_bHeader;
    // Length written into the header; -1 leaves the true one. The signed 64-bit type keeps -1 and
    // 0xFFFFFFFF apart.
    long long m_DataLength;
    long long m_DataCRC;
    // Damages the header's own CRC after the file is built, so the length and the data CRC in the
    // header stay right.
    bool m_bFlipHeaderCRC;
    uint32_t m_uMasterCRC;
    // The messages expected at the three levels, from the weakest check to the strongest.
    const char* m_szAtNone;
    const char* m_szAtCheckHeader;
    const char* m_szAtUseMasterFile;
};

// Listings show the case's name rather than its bytes.
void PrintTo(const CCheckCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class ResourceCheckTest : public ResourceLoaderTest, public testing::WithParamInterface<CCheckCase>
{
};

// Builds the row's file once and loads it at each level. A refused file must leave the resource
// unloaded and its message among the reports; an accepted one must report nothing.
TEST_P(ResourceCheckTest, EachLevelRefusesWhatItChecks)
{
    const CCheckCase& Case = GetParam();
    m_pInfo = Case.m_bHeader ? &m_Info : &m_NoHeaderInfo;
    Base::CBuffer File = MakeFile(*m_pInfo, kData, Case.m_DataLength, Case.m_DataCRC);
    // Counted back from the end: 16 bytes of body, two of line end, so minus 3 is the last digit
    // of the header CRC. Flipping the lowest bit turns a decimal digit into its neighbour, such as
    // '6' into '7', so the line still reads as a number and only its value is wrong.
    if (Case.m_bFlipHeaderCRC)
        File[File.GetSize() - kData.size() - 3] ^= 1; // a digit of the header CRC line
    const Base::CCRC32 Master(Case.m_uMasterCRC);
    const std::pair<Engine::ResourceCheck::Type, const char*> Expected[] = {
        {None, Case.m_szAtNone}, {CheckHeader, Case.m_szAtCheckHeader}, {UseMasterFile, Case.m_szAtUseMasterFile}};
    for (const auto& [Level, szMessage] : Expected)
    {
        SCOPED_TRACE(testing::Message() << "level " << Level);
        TestSupport::CAssertionRecorder Reports;
        // The length passed is the true one, so a row without a header is judged by its master CRC
        // alone.
        EXPECT_EQ(Load(File, Level, Master, static_cast<uint32_t>(kData.size())), szMessage);
        EXPECT_EQ(Loaded()->IsLoaded(), *szMessage == 0);
        // Constructing the exception logged it; a load that passes says nothing.
        if (*szMessage != 0)
        {
            EXPECT_TRUE(Reports.Contains(szMessage));
        }
        else
        {
            EXPECT_EQ(Reports.GetCount(), 0u);
        }
        // Must hold after a throw too: a pointer left behind would lead to the header of a load
        // that is over.
        EXPECT_FALSE(m_Loader.HasHeaderPointer());
        m_Resource.Release();
    }
}

// The wording tells which check refused the file: this form comes from the header's length or data
// CRC, the one with a colon from the master file's CRC.
const char kCorruptIn[] = "File data is corrupted in Data/Texts/x.ahstext";
const char kHeaderCrcIn[] = "Header CRC does not match in Data/Texts/x.ahstext";
const char kCorruptMaster[] = "Data/Texts/x.ahstext : File data is corrupted";

// A wrong length is refused even at None, where no CRC is compared: 17 and 0xFFFFFFFF ask for more
// than the 16 bytes there are, and 3 leaves 13 over. The rows with a wrong CRC in the header pass
// at None and fail from CheckHeader on. Without a header only the master CRC is left, so the row
// with 777 passes at CheckHeader and fails at UseMasterFile.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceCheckTest,
    testing::Values(
        CCheckCase{"DataDiffersFromHeader", true, -1, 12345, false, 0, "", kCorruptIn, kCorruptIn},
        CCheckCase{"MasterDiffers", true, -1, -1, false, 777, "", "", kCorruptMaster},
        // The master file is consulted after the header: its message is not reached.
        CCheckCase{"DataAndMasterDiffer", true, -1, 12345, false, 777, "", kCorruptIn, kCorruptIn},
        CCheckCase{"HeaderCrcWrong", true, -1, -1, true, 0, "", kHeaderCrcIn, kHeaderCrcIn},
        CCheckCase{"LengthBeyondTheData", true, 17, -1, false, 0, kCorruptIn, kCorruptIn, kCorruptIn},
        CCheckCase{"LengthShortOfTheData", true, 3, -1, false, 0, kCorruptIn, kCorruptIn, kCorruptIn},
        CCheckCase{"HugeLength", true, 0xFFFFFFFF, -1, false, 0, kCorruptIn, kCorruptIn, kCorruptIn},
        CCheckCase{"NoHeaderMasterDiffers", false, -1, -1, false, 777, "", "", kCorruptMaster},
        CCheckCase{"NoHeaderMasterMatches", false, -1, -1, false, kDataCRC.GetValue(), "", "", ""}),
    [](const testing::TestParamInfo<CCheckCase>& _Info) { return _Info.param.m_szName; });

TEST_F(ResourceLoaderTest, HeaderErrorsAreReportedAgainWithTheFileName)
{
    TestSupport::CAssertionRecorder Reports;
    // Three letters and a line end are no signature the loader accepts, and even None, which
    // compares no CRC, refuses them.
    Base::CBuffer File(std::string("ZRQ\r\n").data(), 5);
    // What the player is shown names the file as the log does.
    EXPECT_EQ(Load(File, None), "Invalid file signature in Data/Texts/x.ahstext");
    EXPECT_TRUE(Reports.Contains("Invalid file signature in Data/Texts/x.ahstext"));
    EXPECT_FALSE(Loaded()->IsLoaded());
}

// What the type's reading throws must come out with the file name added, so "Bad key" becomes "Bad
// key in Data/Texts/x.ahstext". The class and the error number have to survive this, or a caller
// could not tell a full disk from a missing file.
TEST_F(ResourceLoaderTest, ATypesFailureIsToldWithTheFileAndKeepsItsKindAndErrorNumber)
{
    struct SCase
    {
        std::function<void()> m_Throw;
        const char* m_szKind;
        // -1 for the plain kind, whose handler sets no number: the variable compared with this
        // starts at -1.
        int m_iErrorNumber;
    };
    const SCase Cases[] = {
        {[] { throw Base::CException("x", "Bad key"); }, "plain", -1},
        {[] { throw Base::CFileException("x", "Bad key", ENOSPC); }, "file", ENOSPC},
        {[] { throw Base::CFileNotFoundException("x", "Bad key", ENOENT); }, "not found", ENOENT},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szKind);
        TestSupport::CAssertionRecorder Reports;
        m_Loader.m_Failure = Case.m_Throw;
        Base::CBuffer File = MakeFile(m_Info, kData);
        Base::CStreamReader Reader(&File);
        m_Resource = m_Loader.CreateResource(kFileName);
        std::string strKind = "none";
        std::string strMessage;
        int iErrorNumber = -1;
        // Handlers are tried from top to bottom and the first match wins, so the narrow kinds
        // stand before the wide one. The other way round each failure would be taken for "plain".
        try
        {
            // Called directly because the fixture's Load catches only the base class and keeps
            // nothing but the message.
            m_Loader.LoadResource(m_Resource, kFileName, Reader, m_pInfo, None, Base::CCRC32::Null(), 0);
        }
        catch (const Base::CFileNotFoundException& Failure)
        {
            std::tie(strKind, strMessage, iErrorNumber) = std::tuple("not found", Failure.GetMessage(),
                                                                     Failure.GetErrorNumber());
        }
        catch (const Base::CFileException& Failure)
        {
            std::tie(strKind, strMessage, iErrorNumber) = std::tuple("file", Failure.GetMessage(),
                                                                     Failure.GetErrorNumber());
        }
        catch (const Base::CException& Failure)
        {
            std::tie(strKind, strMessage) = std::tuple("plain", Failure.GetMessage());
        }
        EXPECT_EQ(strKind, Case.m_szKind);
        EXPECT_EQ(strMessage, "Bad key in Data/Texts/x.ahstext");
        EXPECT_EQ(iErrorNumber, Case.m_iErrorNumber);
        EXPECT_FALSE(Loaded()->IsLoaded());
        m_Resource.Release();
    }
    m_Loader.m_Failure = nullptr;
}

// Without a header the length comes from the caller and is cut to the data there is: 16 stays 16,
// 5 stays 5 and 0xFFFFFFFF becomes 16. The text is whole each time because CTextLoader reads to
// the end of the stream.
TEST_F(ResourceLoaderTest, WithoutHeaderTheCallersLengthIsPassedWithinTheData)
{
    m_pInfo = &m_NoHeaderInfo;
    for (uint32_t uLength : {uint32_t(kData.size()), 5u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Load(MakeFile(m_NoHeaderInfo, kData), UseMasterFile, Base::CCRC32::Null(), uLength), "");
        EXPECT_EQ(Loaded()->m_strText, kData);
        EXPECT_EQ(Loaded()->m_uLength, std::min<uint32_t>(uLength, kData.size()));
        EXPECT_EQ(Loaded()->m_uMinorVersion, 0u);
    }
}

// A stream of 1 GiB: the bytes given, then zeros made as they are asked for,
// each counted; past 16 MiB it gives nothing more, so a reader that takes it
// whole stops there.
class CHugeStream : public Base::CStream
{
public:
    explicit CHugeStream(const Base::CBuffer& _Start) : m_Start(_Start) {}
    uint32_t GetSize() const override { return 1u << 30; }
    uint32_t Write(const Base::CBuffer&) override { return 0; }
    // Gives the bytes of the start buffer while they last, then zeros. Asked for 100 bytes at 10
    // below the 16 MiB mark it gives 10, and from the mark on it gives 0. The buffer is resized to
    // the count delivered.
    uint32_t Read(Base::CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override
    {
        // The position is compared first because kGiven - _uStartPos is unsigned and would wrap
        // beyond the mark.
        const uint32_t uCount = _uStartPos < kGiven ? std::min(_uSize, kGiven - _uStartPos) : 0;
        _pBuffer->Resize(uCount);
        for (uint32_t i = 0; i < uCount; ++i)
            (*_pBuffer)[i] = _uStartPos + i < m_Start.GetSize() ? m_Start[_uStartPos + i] : 0;
        m_uDelivered += uCount;
        return uCount;
    }
    bool IsDataAvailable() const override { return true; }
    uint64_t m_uDelivered = 0;

private:
    static constexpr uint32_t kGiven = 16u << 20;
    Base::CBuffer m_Start;
};

// Three ways for a file of 1 GiB to be refused. The header names 16 bytes but far more follow; the
// header names all that follows, so only the upper limit on size can refuse it; or there is no
// header, and the stream's size passed by the caller is over the limit.
TEST_F(ResourceLoaderTest, AFileLargerThanItsHeaderSaysOrThanAnyDataFileIsRefusedBeforeItIsRead)
{
    TestSupport::CAssertionRecorder Reports;
    const struct
    {
        const char* m_szLabel;
        Engine::CResourceInfo* m_pInfo;
        long long m_DataLength;
        const char* m_szMessage;
    } kCases[] = {
        {"header says small", &m_Info, -1, kCorruptIn},
        {"header says huge", &m_Info, -2, "larger than"},
        {"no header", &m_NoHeaderInfo, -1, "larger than"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szLabel);
        // -2: the header's length is the 1 GiB the stream holds after it.
        long long DataLength = Case.m_DataLength == -2 ? 1ll << 29 : Case.m_DataLength;
        // The length to write depends on the header's size, which can itself depend on the digits
        // of that length. The first guess, 536,870,912, has nine digits and the result has ten, so
        // a header that spells the length out grows after the first pass, and the later passes
        // take that into account.
        for (int i = 0; Case.m_DataLength == -2 && i < 3; ++i)
        {
            const size_t HeaderSize = MakeFile(*Case.m_pInfo, kData, DataLength).GetSize() - kData.size();
            DataLength = (1ll << 30) - static_cast<long long>(HeaderSize);
        }
        CHugeStream Stream(MakeFile(*Case.m_pInfo, kData, DataLength));
        Base::CStreamReader Reader(&Stream);
        m_Resource = m_Loader.CreateResource(kFileName);
        try
        {
            m_Loader.LoadResource(m_Resource, kFileName, Reader, Case.m_pInfo, CheckHeader, Base::CCRC32::Null(),
                                  Stream.GetSize());
            // Marks the test as failed but goes on, where FAIL would return and leave the
            // remaining cases unrun.
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Exception)
        {
            EXPECT_NE(Exception.GetMessage().find(Case.m_szMessage), std::string::npos) << Exception.GetMessage();
            EXPECT_NE(Exception.GetMessage().find("Data/Texts/x.ahstext"), std::string::npos)
                << Exception.GetMessage();
        }
        // Some bytes may be read for the header, but less than 1 MiB; a reader that took the
        // stream whole would have been given 16 MiB.
        EXPECT_LT(Stream.m_uDelivered, 1u << 20);
        EXPECT_FALSE(Loaded()->IsLoaded());
        m_Resource.Release();
    }
}

// CTextLoader has no Stream of its own, so the call reaches the base, which refuses it.
// CFatalThrows turns the fatal error into an exception that the test can catch.
TEST_F(ResourceLoaderTest, StreamingIsRefusedAsAFatalError)
{
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Reports;
    m_Resource = m_Loader.CreateResource(kFileName);
    try
    {
        m_Loader.Stream(m_Resource, nullptr);
        FAIL() << "streaming went on";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("Cannot stream resource Data/Texts/x.ahstext.\n"
                                          "This type of resource does not support streaming."),
                  std::string::npos)
            << Thrown.m_strReport;
    }
}

// Saves the same text for a type with a header and for one without. The CRC returned covers the
// body alone, so it equals kDataCRC both times, while the bytes must match what MakeFile builds
// for each type.
TEST_F(ResourceLoaderTest, SaverPutsTheHeaderInFrontOfTheBodyAndReturnsTheBodysCrc)
{
    CTextSaver Saver;
    m_Resource = m_Loader.CreateResource(kFileName);
    Loaded()->m_strText = kData;
    for (const Engine::CResourceInfo* pInfo : {&m_Info, &m_NoHeaderInfo})
    {
        Base::CBuffer File;
        Base::CCRC32 Crc;
        {
            // The writer ends with this block, so anything it does on its way out is done before
            // File is compared.
            Base::CStreamWriter Writer(&File);
            Crc = Saver.SaveResource(m_Resource, Writer, *pInfo);
        }
        EXPECT_EQ(Crc, kDataCRC);
        EXPECT_TRUE(File == MakeFile(*pInfo, kData));
    }
}

namespace
{
constexpr auto kTextFactory = Engine::kLoaderOf<CTextLoader>;
// Two formats of one type, and a type of its own.
const Engine::CResourceTypeRow kRows[] = {
    {"ahsanimation", Engine::ResourceEncoding::Ascii, "ahs", "animation", 1, true, kTextFactory, nullptr},
    {"bhsanimation", Engine::ResourceEncoding::Binary, "bhs", "animation", 1, true, kTextFactory, nullptr},
    {"rawtext", Engine::ResourceEncoding::Binary, "", "rawtext", 1, false, kTextFactory, nullptr},
};

// Keeps the log lines in the order they arrive; the tests compare positions in the list to check
// the order of steps.
class CLineListener : public Base::CLogger::CListener
{
public:
    void Call(const Base::CString& _strLine) override { m_Lines.push_back(_strLine); }
    std::vector<std::string> m_Lines;
};

// Loads real files through a loader manager built from kRows, so that the search among the formats
// of a type has rows to go through.
class LoadFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto pLoaders = std::make_unique<Engine::CResourceLoaderManager>(kRows);
        ASSERT_TRUE(pLoaders->Init());
        m_App.m_Manager.SetLoaderManager(std::move(pLoaders));
        Base::CLogger::GetInstance().AddListener(&m_Log);
    }
    void TearDown() override
    {
        // The listener is a member and must not be called once the fixture is gone, so it is taken
        // off the logger here. The resource is released before the loaders shut down.
        Base::CLogger::GetInstance().RemoveListener(&m_Log);
        m_Resource.Release();
        m_App.m_Manager.GetLoaderManager()->Shutdown();
    }

    // Looks a row up by the CRC of its whole extension, prefix and type together, such as
    // "ahsanimation".
    Engine::CResourceInfo* Info(const char* _szExtension)
    {
        return m_App.m_Manager.GetLoaderManager()->FindInfo(Base::CCRCString(_szExtension));
    }
    Base::CFileName Name(const char* _szFile) const { return Base::CFileName(m_Dir.Join(_szFile)); }
    void Put(const char* _szFile, const Base::CBuffer& _Content)
    {
        Base::CFile File;
        File.OpenForCreation(Name(_szFile));
        File.Write(_Content);
        File.Close();
    }
    // Loads through the entry of the requested file's extension.
    void LoadFile(const char* _szFile, const char* _szExtension,
                  Engine::ResourceCheck::Type _Level = CheckHeader,
                  const Base::CCRC32& _Master = Base::CCRC32::Null())
    {
        Engine::CResourceInfo* pInfo = Info(_szExtension);
        // The resource is made under the requested name before a file is looked for. It keeps that
        // name when another format is read in its place, and Loaded still works when nothing is
        // found.
        m_Resource = pInfo->m_pLoader->CreateResource(Name(_szFile).GetFullFileName());
        pInfo->m_pLoader->LoadFile(m_Resource, Name(_szFile), pInfo, _Level, _Master);
    }
    CTextResource* Loaded() { return Engine::CTypedResourceHandle<CTextResource>(m_Resource).Get(); }
    // The index of the first line holding the text, or the line count.
    size_t LineOf(const std::string& _strText) const
    {
        // The first match counts, and a text that never appeared gives the size of the list, which
        // is above every valid index.
        for (size_t i = 0; i < m_Log.m_Lines.size(); ++i)
        {
            if (m_Log.m_Lines[i].find(_strText) != std::string::npos)
                return i;
        }
        return m_Log.m_Lines.size();
    }
    bool Logged(const std::string& _strText) const { return LineOf(_strText) < m_Log.m_Lines.size(); }

    TestSupport::CTempDir m_Dir;
    LoaderFixtures::CTestApplication m_App;
    CLineListener m_Log;
    Engine::CResourceHandle m_Resource;
};
} // namespace

// Both files exist under the names asked for, so no search is logged. The master CRC is that of
// the 16 body bytes and matches with or without a header in front.
TEST_F(LoadFileTest, PresentFileLoadsWithoutASearch)
{
    Put("x.ahsanimation", MakeFile(*Info("ahsanimation"), kData));
    Put("x.rawtext", MakeFile(*Info("rawtext"), kData));
    LoadFile("x.ahsanimation", "ahsanimation", UseMasterFile, kDataCRC);
    EXPECT_EQ(Loaded()->m_strText, kData);
    EXPECT_EQ(Loaded()->m_uLength, kData.size());
    // Without a header the length is the file's size.
    LoadFile("x.rawtext", "rawtext", UseMasterFile, kDataCRC);
    EXPECT_EQ(Loaded()->m_strText, kData);
    EXPECT_EQ(Loaded()->m_uLength, kData.size());
    EXPECT_FALSE(Logged("Trying"));
}

// Only the binary format exists and the other one is asked for. The search goes through the rows
// that share the type "animation" and leaves out "rawtext", which shares it with none.
TEST_F(LoadFileTest, MissingFileIsReplacedByAnotherFormatOfItsType)
{
    const std::string strData = "binary animation";
    Put("x.bhsanimation", MakeFile(*Info("bhsanimation"), strData));
    LoadFile("x.ahsanimation", "ahsanimation");

    // Read by the requested entry's loader, under the requested name.
    EXPECT_EQ(Loaded()->m_strText, strData);
    EXPECT_EQ(Loaded()->GetName(), Name("x.ahsanimation").GetFullFileName());
    const std::string strRequested = Name("x.ahsanimation").GetFullFileName();
    const std::string strFound = Name("x.bhsanimation").GetFullFileName();
    // In order: the search, the candidates (the requested one too), the find.
    const size_t Search = LineOf("Trying to find another format to replace file " + strRequested +
                                 " type is 'animation'");
    const size_t TryRequested = LineOf("Trying " + strRequested);
    const size_t TryFound = LineOf("Trying " + strFound);
    const size_t Found = LineOf("A substitute for file " + strRequested + " has been found: " + strFound);
    // The order between the two candidates is left open. A text never logged gives the line count,
    // so the comparison with that count proves the find was logged, and the chain proves that the
    // search and the try of the binary file came before it.
    EXPECT_LT(Search, TryRequested);
    EXPECT_LT(Search, TryFound);
    EXPECT_LT(TryFound, Found);
    EXPECT_LT(Found, m_Log.m_Lines.size());
    // A type of its own has nothing to switch to.
    EXPECT_FALSE(Logged("Trying " + Name("x.rawtext").GetFullFileName()));
}

// The substitute's own header is in order, so only the master CRC of 99 can refuse it. The message
// names the file asked for, not the one that was read.
TEST_F(LoadFileTest, SubstituteIsCheckedAgainstTheRequestedFilesMasterRecord)
{
    TestSupport::CAssertionRecorder Reports;
    Put("x.bhsanimation", MakeFile(*Info("bhsanimation"), "binary animation"));
    try
    {
        LoadFile("x.ahsanimation", "ahsanimation", UseMasterFile, Base::CCRC32(99));
        FAIL() << "loaded";
    }
    catch (const Base::CException& Exception)
    {
        EXPECT_EQ(Exception.GetMessage(),
                  Name("x.ahsanimation").GetShownName() + " : File data is corrupted");
    }
}

// An "animation" name has another format to try and a "rawtext" name has none; both must end with
// the same kind of exception, naming the file asked for.
TEST_F(LoadFileTest, NothingToOpenThrowsTheRequestedFilesNotFound)
{
    TestSupport::CAssertionRecorder Reports;
    for (const char* szExtension : {"ahsanimation", "rawtext"})
    {
        SCOPED_TRACE(szExtension);
        const std::string strFile = std::string("gone.") + szExtension;
        try
        {
            LoadFile(strFile.c_str(), szExtension);
            FAIL() << "loaded";
        }
        catch (const Base::CFileNotFoundException& Exception)
        {
            EXPECT_EQ(Exception.GetMessage(),
                      "Cannot open file " + Name(strFile.c_str()).GetShownName() + " for read.");
        }
        EXPECT_FALSE(Loaded()->IsLoaded());
    }
}

// A name from data is missing only when a load could open nothing for it:
// not the file, not another format of its type. What the manager refuses
// anyway (a name climbing out of the data folder) is left to it to tell.
TEST_F(LoadFileTest, AFileIsMissingOnlyWhenNoFormatOfItsTypeIsThere)
{
    Put("x.bhsanimation", MakeFile(*Info("bhsanimation"), "binary animation"));
    m_App.m_Manager.SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
    // The folder holds only x.bhsanimation. So x.ahsanimation is not missing, as that file can
    // replace it, while x.rawtext is, as no other row shares its type.
    const struct
    {
        const char* m_szName;
        bool m_bMissing;
    } kCases[] = {
        {"Data/x.bhsanimation", false}, {"Data/x.ahsanimation", false}, {"Data/gone.ahsanimation", true},
        {"Data/x.rawtext", true},       {"Data/../x.bhsanimation", false},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kCases)
        EXPECT_EQ(m_App.m_Manager.IsFileMissing(Base::CFileName(Case.m_szName)), Case.m_bMissing) << Case.m_szName;
    EXPECT_EQ(Reports.GetCount(), 0u);
}

// What stops a name from outside is told before anything is made of it: the
// class is read off an empty resource that goes again at once, so asking
// leaves the manager as it was, with nothing queued and nothing reported.
TEST_F(LoadFileTest, ARequestProblemIsToldWithoutLoadingOrKeepingAnything)
{
    Put("x.bhsanimation", MakeFile(*Info("bhsanimation"), "binary animation"));
    m_App.m_Manager.SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
    const Base::CTypeID Text = Base::CTypeInfo<CTextResource>::GetID();
    const Base::CTypeID Other = Base::CTypeInfo<Engine::CResourceLoader>::GetID();
    const struct
    {
        const char* m_szName;
        // A default type ID asks for no particular class, as the second row shows.
        Base::CTypeID m_Type;
        bool m_bStreamed;
        const char* m_szProblem;
    } kCases[] = {
        {"Data/x.bhsanimation", Text, false, ""},
        {"Data/x.bhsanimation", Base::CTypeID(), true, ""},
        // Another format of its type would be read in its place, not so a stream.
        {"Data/x.ahsanimation", Text, false, ""},
        {"Data/x.ahsanimation", Text, true, "the file does not exist"},
        {"Data/gone.ahsanimation", Text, false, "the file does not exist"},
        {"Data/x.bhsanimation", Other, false, "it is a file of another kind (animation)"},
        {"Data/x.unknowntype", Text, false, "it is a file of no known type"},
        {"Data/../x.bhsanimation", Text, false, "names must stay below the data folder"},
        {"", Text, false, "it is not a valid file name"},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kCases)
    {
        const std::string strProblem =
            m_App.m_Manager.GetRequestProblem(Base::CFileName(Case.m_szName), Case.m_Type, Case.m_bStreamed);
        // Only the start is compared, so a message may go on after it. An empty start would match
        // any message, which is why the next check looks at emptiness as well.
        EXPECT_EQ(strProblem.substr(0, std::string(Case.m_szProblem).size()), Case.m_szProblem) << Case.m_szName;
        EXPECT_EQ(strProblem.empty(), *Case.m_szProblem == '\0') << Case.m_szName;
        EXPECT_EQ(m_App.m_Manager.GetResourceCount(), 0u) << Case.m_szName;
        EXPECT_FALSE(m_App.m_Manager.IsLoading()) << Case.m_szName;
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}
