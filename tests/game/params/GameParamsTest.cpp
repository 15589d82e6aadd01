/*
 * Checks the tables of named numbers and of named resource paths that the game reads from text
 * files, through the managers that answer for them. A body is written to a file, loaded into a
 * data object and wrapped in a manager; entries are then asked for by id, which is their position
 * in the file, or by name. The two tables differ on an unknown name: a parameter quietly reads 1,
 * while a path is a fatal error. Fatal errors are turned into exceptions so that their text can be
 * compared.
 */
#include "game/params/GameParamsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsLoaders.h"
#include "tests/game/params/GameDataFixture.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using Game::CGameParamsData;
using Game::CGameParamsManager;
using Game::CGameResourcePathManager;
using Game::CGameResourcePathsData;

namespace
{
class GameParamsTest : public GameDataFixture::CGameDataTest
{
protected:
    // The default name serves most tests, and the expected messages spell it out; a test that
    // needs two parameter tables at once has to name one of them itself.
    CTypedResourceHandle<CGameParamsData> LoadParams(const std::string& _strBody,
                                                     const std::string& _strName = "Data/Params.ahsgameparams")
    {
        return LoadBody<CGameParamsData>(_strName, _strBody);
    }
    CTypedResourceHandle<CGameResourcePathsData> LoadPaths(
        const std::string& _strBody, const std::string& _strName = "Data/ResourcePaths.ahsgameresourcepaths")
    {
        return LoadBody<CGameResourcePathsData>(_strName, _strBody);
    }
};

// The report of the fatal error the call makes; empty when it makes none.
template <class Call>
std::string FatalReportOf(Call&& _Call)
{
    // Lives as long as this call, so fatal errors are thrown only while the tested call runs.
    TestSupport::CFatalThrows Fatal;
    try
    {
        _Call();
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        return Thrown.m_strReport;
    }
    return "";
}

// A stands twice on purpose: ids reach both entries, 0 and 2, while the name reaches the first.
const char* const kThreeParams = "ROOT\n{\nA 2\nB 0.25\nA 7\n}\n";
} // namespace

TEST_F(GameParamsTest, TypesAreAhsTextWithHeaderAndHaveNoSaver)
{
    for (const char* szExtension : {"ahsgameparams", "ahsgameresourcepaths"})
    {
        SCOPED_TRACE(szExtension);
        const Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString(szExtension));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_TRUE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Ascii);
        EXPECT_EQ(pInfo->m_strFormat, "ahs");
        // The type is the extension without its first three letters, the "ahs" format:
        // "ahsgameparams" gives "gameparams".
        EXPECT_EQ(pInfo->m_strType, std::string(szExtension).substr(3));
        EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString(szExtension)), nullptr);
    }
}

TEST_F(GameParamsTest, IdsAreFilePositionsAndNamesFindTheFirstEntry)
{
    CGameParamsManager Params(LoadParams(kThreeParams));
    const struct
    {
        uint32_t m_Id;
        float m_fValue;
    } kIds[] = {{0, 2.0f}, {1, 0.25f}, {2, 7.0f}};
    for (const auto& Case : kIds)
        EXPECT_EQ(Params.GetParam(Case.m_Id), Case.m_fValue) << Case.m_Id;

    const struct
    {
        const char* m_szName;
        float m_fValue;
    } kNames[] = {
        {"A", 2.0f}, {"B", 0.25f},
        // Unknown names, letter case included, read 1 without a report.
        {"C", 1.0f}, {"a", 1.0f}, {"", 1.0f}, {"A ", 1.0f},
    };
    // Started after the loading, so it counts the reports of the name lookups alone.
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kNames)
        EXPECT_EQ(Params.GetParam(Base::CString(Case.m_szName)), Case.m_fValue) << '"' << Case.m_szName << '"';
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST_F(GameParamsTest, OnlyDirectChildrenOfTheRootAreEntries)
{
    // Inner and Deeper lie below Outer and take no id, so Next gets id 1 and not 3.
    CGameParamsManager Params(LoadParams("ROOT\n{\nOuter 3\n{\nInner 5\n{\nDeeper 6\n}\n}\nNext 4\n}\n"));
    ASSERT_EQ(Params.GetData()->GetCount(), 2u);
    EXPECT_EQ(Params.GetParam(0u), 3.0f);
    EXPECT_EQ(Params.GetParam(1u), 4.0f);
    // 1 is the answer for an unknown name; Inner's own value would be 5.
    EXPECT_EQ(Params.GetParam(Base::CString("Inner")), 1.0f);

    CGameResourcePathManager Paths(LoadPaths("ROOT\n{\nMenu Data\\Menu.ahsgui\n{\nSkipped Data\\X.png\n}\n}\n"));
    ASSERT_EQ(Paths.GetData()->GetCount(), 1u);
    EXPECT_EQ(Paths.GetPath(0u), Base::CFileName("Data\\Menu.ahsgui"));
}

TEST_F(GameParamsTest, ValuesReadAsTheCoreConversionReadsThem)
{
    const struct
    {
        const char* m_szText;
        float m_fValue;
    } kCases[] = {{"abc", 0.0f}, {"3.5abc", 3.5f}, {"-0.125", -0.125f}, {"1e3", 1000.0f}, {"", 0.0f}};
    std::string strBody = "ROOT\n{\n";
    // All entries share the name P, since they are read back by id. A number is read as far as it
    // goes, so "3.5abc" gives 3.5, and a word gives 0.
    for (const auto& Case : kCases)
        strBody += std::string("P ") + Case.m_szText + "\n";
    CGameParamsManager Params(LoadParams(strBody + "}\n"));
    ASSERT_EQ(Params.GetData()->GetCount(), std::size(kCases));
    // The distance of the element from the start of the table is its id. This needs Case to be a
    // reference; a copy would have an address outside the table.
    for (const auto& Case : kCases)
        EXPECT_EQ(Params.GetParam(static_cast<uint32_t>(&Case - kCases)), Case.m_fValue) << Case.m_szText;
}

TEST_F(GameParamsTest, SetAndAddChangeOnlyTheLoadedTable)
{
    CGameParamsManager Params(LoadParams(kThreeParams));
    Params.SetParam(1, 9.5f);
    // Adding always appends, even for a name already there: this B gets id 3 and D gets id 4,
    // after the three entries of the file.
    Params.AddParam("B", 11.0f);
    Params.AddParam("D", 12.0f);
    EXPECT_EQ(Params.GetParam(1u), 9.5f);
    EXPECT_EQ(Params.GetParam(3u), 11.0f);
    // The earlier B still answers the name.
    EXPECT_EQ(Params.GetParam(Base::CString("B")), 9.5f);
    EXPECT_EQ(Params.GetParam(Base::CString("D")), 12.0f);

    // The same file asked for again is the same changed table.
    CGameParamsManager Again(Manager().LoadResource(Base::CFileName("Data/Params.ahsgameparams")));
    // Id 4 does not exist in the file, so finding it proves that the added entries were not read
    // anew.
    EXPECT_EQ(Again.GetParam(4u), 12.0f);
}

TEST_F(GameParamsTest, IdsPastTheEndAreFatalNamingIdAndFile)
{
    // Given its own file name so that it does not share data with the table loaded next.
    CGameParamsManager Empty(LoadParams("ROOT\n{\n}\n", "Data/Empty.ahsgameparams"));
    CGameParamsManager Three(LoadParams(kThreeParams));
    CGameResourcePathManager Paths(LoadPaths("ROOT\n{\nMenu Data\\Menu.ahsgui\n}\n"));
    // The calls are kept as functions and run one by one inside FatalReportOf. The expected texts
    // show the file with backslashes although it was loaded with forward ones.
    const struct
    {
        const char* m_szWhat;
        std::function<void()> m_Call;
        const char* m_szExpected;
    } kCases[] = {
        {"empty table, id 0", [&] { Empty.GetParam(0u); },
         "Game parameter id 0 is past the end of Data\\Empty.ahsgameparams (0 entries)"},
        {"id at the count", [&] { Three.GetParam(3u); },
         "Game parameter id 3 is past the end of Data\\Params.ahsgameparams (3 entries)"},
        {"largest id", [&] { Three.GetParam(4294967295u); }, "Game parameter id 4294967295 is past the end"},
        {"set past the end", [&] { Three.SetParam(3, 1.0f); }, "Game parameter id 3 is past the end"},
        {"path id", [&] { Paths.GetPath(1u); },
         "Resource path id 1 is past the end of Data\\ResourcePaths.ahsgameresourcepaths (1 entries)"},
        {"path name", [&] { Paths.GetPath(Base::CString("menu")); },
         "No resource path named \"menu\" in Data\\ResourcePaths.ahsgameresourcepaths"},
    };
    for (const auto& Case : kCases)
    {
        const std::string strReport = FatalReportOf(Case.m_Call);
        EXPECT_NE(strReport.find(Case.m_szExpected), std::string::npos) << Case.m_szWhat << ": " << strReport;
    }
    // The refused SetParam neither grew the table nor changed a value.
    EXPECT_EQ(Three.GetData()->GetValues(), (std::vector<float>{2.0f, 0.25f, 7.0f}));
}

TEST_F(GameParamsTest, PathsByIdAndName)
{
    CGameResourcePathManager Paths(
        LoadPaths("ROOT\n{\nCursor Data\\Gui\\Cursor.ahsanim\nFont Data/Fonts/Main.ahsfont\nCursor Data\\Other.png\n}\n"));
    EXPECT_EQ(Paths.GetPath(0u), Base::CFileName("Data\\Gui\\Cursor.ahsanim"));
    EXPECT_EQ(Paths.GetPath(1u).GetFileName(), "Main.ahsfont");
    // Cursor stands at ids 0 and 2, and the name finds the earlier one.
    EXPECT_EQ(Paths.GetPath(Base::CString("Cursor")), Paths.GetPath(0u));
    Paths.AddPath("Splash", Base::CFileName("Data\\Splash.png"));
    EXPECT_EQ(Paths.GetPath(3u), Base::CFileName("Data\\Splash.png"));
    // Comparing addresses shows that both lookups return a reference to the same stored path and
    // not a copy.
    EXPECT_EQ(&Paths.GetPath(Base::CString("Splash")), &Paths.GetPath(3u));
}

TEST_F(GameParamsTest, ManagersWithoutTableAreFatalOnUse)
{
    // The braces matter: with parentheses this line would declare a function instead of a manager.
    // An empty handle is accepted here, and the error comes at the first use.
    CGameParamsManager Params{CTypedResourceHandle<CGameParamsData>()};
    CGameResourcePathManager Paths{CTypedResourceHandle<CGameResourcePathsData>()};
    EXPECT_NE(FatalReportOf([&] { Params.GetParam(Base::CString("A")); }).find("No game parameter table"),
              std::string::npos);
    EXPECT_NE(FatalReportOf([&] { Paths.AddPath("A", Base::CFileName("a.png")); }).find("No resource path table"),
              std::string::npos);
}

TEST_F(GameParamsTest, DamagedBodiesAreRefused)
{
    // In turn: the root block is never closed, the block of an entry takes the one closing brace,
    // and a block is closed that was never opened.
    for (const char* szBody : {"ROOT\n{\nA 1\n", "ROOT\n{\nA 1\n{\n}\n", "}\n"})
    {
        SCOPED_TRACE(szBody);
        EXPECT_THROW(LoadParams(szBody, "Data/Damaged.ahsgameparams"), Base::CException);
        CTypedResourceHandle<CGameParamsData> Data =
            Manager().GetLoadedResource("Data/Damaged.ahsgameparams");
        // The refused data may or may not still be known to the manager; when it is, it must not
        // count as loaded.
        if (Data.Get() != nullptr)
        {
            EXPECT_FALSE(Data->IsLoaded());
        }
    }
}
