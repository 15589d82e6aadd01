// The game's data files through the real resource manager: tile flags and
// grid geometry, wave order, maps, levels, barns, ships and level infos
// loaded, saved and loaded again, the map sample byte for byte, damaged
// files refused with the file and key named, and the registration rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/PngWriter.h"
#include "base/StreamWriter.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/GameHarness.h"
#include "tests/support/HostApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/td/data/TemplateStandIn.h"
#include "td/player/tools/PlayerSkill.h"
#include "td/data/DataFileTypes.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/AhsTemplateLoaders.h"
#include "td/data/templates/FamilyTemplates.h"

namespace
{
using TemplateStandIn::kLoaderOf;
// Rows that give the level tests loaders for cow, alien and tower templates, taken from
// TemplateStandIn. Each row gives extension, encoding, format, type, version, whether the file has
// a header, loader and saver. Format and type joined make the extension, so "ahs" and
// "cowtemplate" give "ahscowtemplate". The saver is null: these tests write levels, maps, barns
// and ships, but no templates.
const Engine::CResourceTypeRow kTemplateRows[] = {
    {"ahscowtemplate", Engine::ResourceEncoding::Ascii, "ahs", "cowtemplate", 1, true, kLoaderOf<TD::CCowTemplate>,
     nullptr},
    {"ahsalientemplate", Engine::ResourceEncoding::Ascii, "ahs", "alientemplate", 1, true,
     kLoaderOf<TD::CCreepTemplate>, nullptr},
    {"ahstowertemplate", Engine::ResourceEncoding::Ascii, "ahs", "towertemplate", 1, true,
     kLoaderOf<TD::CTowerTemplate>, nullptr},
};

// A 2 x 1 map with its main entrance on the left tile.
const char* const kMapBody = "BackgroundSize 1024 768\r\nPosition 100 50\r\nLogicSize 2 1\r\nSize 154 77\r\n"
                             "Background \r\nTiles\r\n{\r\nTiles0\r\n{\r\nTileFlag Path|MainEntrance\r\n}\r\n"
                             "Tiles1\r\n{\r\nTileFlag Buildable\r\n}\r\n}\r\nSplines\r\n{\r\n"
                             "FromMainEntrance 138.5 88.5,215.5 88.5\r\nToMainEntrance 215.5 88.5,138.5 88.5\r\n"
                             "FromSecondaryEntrances\r\n}\r\n";

// Every ahs body sits in the root block.
std::string Rooted(const std::string& _strBody)
{
    // The closing brace follows the body directly, so a body must be empty or end with its own
    // line break. "Size 1 2\r\n" becomes ROOT, {, Size 1 2 and }, each on its own line; without
    // the break the brace would end up on the last key's line.
    return "ROOT\r\n{\r\n" + _strBody + "}\r\n";
}

// The fixture behind most tests here. It puts the data file rows and kTemplateRows on the resource
// manager of a temporary data folder and writes one small map and four template files, so a level
// text only has to name "Data/Field.ahsmap" and "Data/Cow.ahscowtemplate" to load.
class CDataFilesTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    // The base set-up comes first because Manager() and the folder behind WriteResource come from
    // it. The rows go in before a test loads anything, and each registration is asserted so that a
    // refused one stops the test here rather than in some later load.
    void SetUp() override
    {
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetDataFileLoaderRows()));
        ASSERT_TRUE(Manager().GetSaverManager()->Register(TD::GetDataFileSaverRows()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(kTemplateRows));
        // An empty body is enough for the templates, since the loaders in kTemplateRows are the
        // ones that read them. The map is a real one because its loader is under test and levels
        // look up entrances in it.
        WriteResource("Data/Cow.ahscowtemplate", "");
        WriteResource("Data/Grunt.ahsalientemplate", "");
        WriteResource("Data/Mook.ahsalientemplate", "");
        WriteResource("Data/Tower.ahstowertemplate", "");
        WriteResource("Data/Field.ahsmap", Rooted(kMapBody));
    }
    // Takes the rows away in the reverse of the order in SetUp, before the base gives up the
    // manager. EXPECT is used instead of ASSERT so that one failed removal still lets the others
    // and the base tear-down run. Each removal must succeed, so a test that unregisters rows
    // itself has to put them back.
    void TearDown() override
    {
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(kTemplateRows));
        EXPECT_TRUE(Manager().GetSaverManager()->Unregister(TD::GetDataFileSaverRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // Writes the text as a resource file and loads it under the same name. A body that already
    // starts with "ROOT" goes in unwrapped, which lets the output of SaveBody be fed straight
    // back; any other body is wrapped by Rooted first.
    template <class T>
    Engine::CTypedResourceHandle<T> Load(const std::string& _strName, const std::string& _strBody)
    {
        WriteResource(_strName, _strBody.starts_with("ROOT") ? _strBody : Rooted(_strBody));
        return Manager().LoadResource(Base::CFileName(_strName));
    }

    // The body the saver writes, without the header.
    std::string SaveBody(const Engine::CResourceHandle& _Resource, const char* _szExtension)
    {
        Base::CBuffer Body;
        {
            // The inner scope ends the writer's life before the buffer is read, so whatever the
            // writer still does when it is destroyed is done by the time the text is copied out.
            Base::CStreamWriter Writer(&Body);
            // The extension must have a saver row: FindInfo gives null for one that has none, as
            // it does for "ahslevelinfo", and the result is used here unchecked.
            Manager().GetSaverManager()->FindInfo(Base::CCRCString(_szExtension))->m_pSaver->Save(_Resource, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    }
};

// Fixes the text form of the flags: names joined by "|", matched exactly, each standing for one
// bit. The reader skips what it does not know, and the writer lists names from the lowest bit up.
TEST(TileFlagTest, TextFormBothWays)
{
    struct SCase
    {
        const char* m_szText;
        uint32_t m_uValue;
    };
    // Path is 2 and Pasture 16, so both give 18. A name counts only when it matches to the letter:
    // "path" gives 0, and in "Path |Pasture" the blank belongs to the first name, which leaves 16
    // alone. Tower is 16384 and Buildable 1, and None adds nothing, hence 16385.
    const SCase kRead[] = {{"Path|Pasture", 18}, {"Path|Unknown", 2}, {"path", 0}, {"", 0},
                           {"Path |Pasture", 16}, {"Tower|Buildable|None", 16385}};
    for (const SCase& Case : kRead)
        EXPECT_EQ(TD::TileFlagsFromString(Case.m_szText).GetValue(), Case.m_uValue) << Case.m_szText;
    // The names come out in the order of their bits: 7 is 1 + 2 + 4, written as Buildable, Path,
    // MainEntrance. No flag at all is the empty text, which reads back as 0.
    const SCase kWrite[] = {{"Path|Pasture", 18}, {"", 0}, {"Buildable|Path|MainEntrance", 7}};
    for (const SCase& Case : kWrite)
        EXPECT_EQ(TD::TileFlagsToString(Case.m_uValue), Case.m_szText) << Case.m_uValue;
    // Steps of 997 give 33 values from 0 to 31904, and between them they set each of the fifteen
    // bits below 32768 at least once. A bit without a name would be lost in the text and fail the
    // comparison.
    for (uint32_t uValue = 0; uValue < 32768; uValue += 997)
        EXPECT_EQ(TD::TileFlagsFromString(TD::TileFlagsToString(uValue)).GetValue(), uValue);
    TD::CTile Tile;
    // HasFlag asks whether all the bits of its argument are set. The empty set is therefore
    // contained even in a fresh tile, while a tile with Path alone (2) does not have Path|Pasture
    // (18).
    EXPECT_TRUE(Tile.HasFlag(TD::CTileFlag::None()));
    Tile.AddFlag(TD::CTileFlag::Path());
    EXPECT_FALSE(Tile.HasFlag(TD::TileFlagsFromString("Path|Pasture")));
}

TEST(MapDataTest, TileCoordinatesWithAndWithoutClamping)
{
    // Eight rows and ten columns on 770 by 616 make tiles of 77 by 77, starting at (100, 50). The
    // cases below are worked out from these numbers.
    TD::CMapData Map;
    Map.SetDimensions(8, 10);
    Map.SetPosition(CFloat2(100.0f, 50.0f));
    Map.SetSize(CFloat2(770.0f, 616.0f));
    struct SCase
    {
        CFloat2 m_Point;
        bool m_bClamp;
        TD::STileCoord m_Expected;
    };
    // Coordinates are column first, then row: (254, 128) is 154 and 78 into the grid, so column 2,
    // row 1. A point just left of the grid gives column 255 unclamped, which is -1 in eight bits,
    // and 0 clamped. Clamping at the far side stops at the counts, {10, 8}, one past the last tile
    // {9, 7}; code that uses such a coordinate as a tile has to allow for that.
    const SCase kCases[] = {
        {CFloat2(99.99f, 60.0f), false, {255, 0}},   {CFloat2(99.99f, 60.0f), true, {0, 0}},
        {CFloat2(100.0f, 50.0f), false, {0, 0}},     {CFloat2(254.0f, 128.0f), false, {2, 1}},
        {CFloat2(2000.0f, 2000.0f), true, {10, 8}},  {CFloat2(870.0f, 666.0f), false, {10, 8}},
        {CFloat2(869.0f, 665.0f), true, {9, 7}},
    };
    for (const SCase& Case : kCases)
        EXPECT_EQ(Map.GetTileCoord(Case.m_Point, Case.m_bClamp), Case.m_Expected)
            << Case.m_Point.x << "," << Case.m_Point.y << " clamp " << Case.m_bClamp;
    // Tiles are numbered row by row: row 1 times 10 columns plus column 2 is 12.
    EXPECT_EQ(Map.GetTileIndex(CFloat2(254.0f, 128.0f)), 12u);
    // A grid can be given its dimensions once. The second call is reported and leaves the first
    // size in place, so tiles already laid out cannot be renumbered by accident.
    TestSupport::CAssertionRecorder Reports;
    Map.SetDimensions(2, 2);
    EXPECT_TRUE(Reports.Contains("Cannot set dimension on already dimensionned map"));
    EXPECT_EQ(Map.GetRowCount(), 8);
}

// A fresh map may be given its dimensions whatever became of its one tile:
// never made, still there, or made and destroyed again (which empties the
// matrix). None of them is misuse, and the grid comes out empty.
TEST(MapDataTest, DimensionsSetOnAOneByOneMapWhateverItsTile)
{
    // The destroy step needs a tile to destroy, so m_bDestroy is set only together with m_bCreate.
    // Tile (0, 0) exists as a slot before SetDimensions because a fresh map is one by one.
    const struct
    {
        const char* m_szName;
        bool m_bCreate;
        bool m_bDestroy;
    } kCases[] = {{"no tile", false, false}, {"its tile", true, false}, {"tile made and destroyed", true, true}};
    for (const auto& Case : kCases)
    {
        TD::CMapData Map;
        if (Case.m_bCreate)
        {
            ASSERT_NE(Map.CreateTile(0, 0), nullptr) << Case.m_szName;
        }
        if (Case.m_bDestroy)
            Map.DestroyTile(0, 0);
        // The recorder starts after the tile has been made and destroyed, so the list checked at
        // the end holds only what SetDimensions and the calls after it report.
        TestSupport::CAssertionRecorder Reports;
        Map.SetDimensions(3, 4);
        EXPECT_EQ(Map.GetRowCount(), 3) << Case.m_szName;
        EXPECT_EQ(Map.GetColumnCount(), 4) << Case.m_szName;
        // The old single tile must not turn up in the new grid, even when it was still there.
        // Creating a tile in the last slot, row 2 and column 3, then shows that the matrix really
        // has room for three by four.
        EXPECT_EQ(Map.GetTile(0, 0), nullptr) << Case.m_szName;
        EXPECT_NE(Map.CreateTile(2, 3), nullptr) << Case.m_szName;
        EXPECT_EQ(Reports.GetReports(), std::vector<std::string>()) << Case.m_szName;
    }
}

// Misuse of the map data is reported (and changes nothing) in the words its
// checks have always used: log readers look for them.
TEST(MapDataTest, MisuseIsReportedInTheChecksOwnWords)
{
    // The map is set up so that each kind of misuse has something to run into: slot (1, 2) is
    // taken, slot (0, 0) is empty, and entrance ID 1 is in use. The ID is the tile's number, row 0
    // times 3 columns plus column 1.
    TD::CMapData Map;
    Map.SetDimensions(2, 3);
    Map.CreateTile(1, 2);
    TD::CMapEntrance Valid;
    Valid.Set(0, 1, 3);
    Map.SetMainEntrance(Valid, Maths::CLinearSpline());
    struct SCase
    {
        const char* m_szExpression;
        std::function<void()> m_Misuse;
    };
    // Row 2 and column 3 are each one past the end of a 2 by 3 grid. Valid already belongs to the
    // main entrance, so adding it as a secondary one meets its ID among the splines. The last case
    // takes an unknown flag name, which is reported with the bare expression "0" and still answers
    // None.
    const SCase kCases[] = {
        {"_row < m_RowCount && _column < m_ColumnCount", [&] { Map.CreateTile(2, 0); }},
        {"_row < m_RowCount && _column < m_ColumnCount", [&] { Map.DestroyTile(0, 3); }},
        {"m_TileMatrix[index] == NULL", [&] { Map.CreateTile(1, 2); }},
        {"m_TileMatrix[index] != NULL", [&] { Map.DestroyTile(0, 0); }},
        {"_secondaryEntrance.IsValid()", [&] { Map.AddSecondaryEntrance(TD::CMapEntrance(), Maths::CLinearSpline()); }},
        {"m_Splines.Find(_secondaryEntrance.GetID()) == m_Splines.End()",
         [&] { Map.AddSecondaryEntrance(Valid, Maths::CLinearSpline()); }},
        {"_mainEntrance.IsValid()", [&] { Map.SetMainEntrance(TD::CMapEntrance(), Maths::CLinearSpline()); }},
        {"0", [] { EXPECT_EQ(TD::TileFlagFromName("Meadow").GetValue(), TD::CTileFlag::None().GetValue()); }},
    };
    for (const SCase& Case : kCases)
    {
        // A recorder for each case, so that the first report read below belongs to this misuse and
        // not to the one before.
        TestSupport::CAssertionRecorder Reports;
        Case.m_Misuse();
        // This has to be an ASSERT: the next check reads the first report, which an empty list
        // does not have.
        ASSERT_FALSE(Reports.GetReports().empty()) << Case.m_szExpression;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the report begins with the expression followed by " failed".
        EXPECT_EQ(Reports.GetReports()[0].rfind(std::string(Case.m_szExpression) + " failed", 0), 0u)
            << Reports.GetReports()[0];
    }
    // The refused calls left the grid alone: the occupied slot still has its tile and the empty
    // one got none.
    EXPECT_NE(Map.GetTile(1, 2), nullptr);
    EXPECT_EQ(Map.GetTile(0, 0), nullptr);
}

// Three paths cross at (4, 0), so which one is returned there shows the order of preference and
// not a difference in distance. The number handed back is the way along the path from its first
// point, not the gap between point and path.
TEST(MapDataTest, FindClosestSplinePrefersReturnPathThenLowestEntrance)
{
    TD::CMapData Map;
    Map.SetDimensions(1, 3);
    Maths::CLinearSpline Return, Main, Secondary;
    Return.AddWaypoint(CFloat2(0, 0));
    Return.AddWaypoint(CFloat2(10, 0));
    Main.AddWaypoint(CFloat2(4, -5));
    Main.AddWaypoint(CFloat2(4, 5));
    Secondary.AddWaypoint(CFloat2(0, 0));
    Secondary.AddWaypoint(CFloat2(8, 0));
    TD::CMapEntrance MainEntrance, SecondEntrance;
    // In a grid of three columns the entrance on column 2 gets ID 2 and the one on column 1 gets
    // ID 1. The main entrance has the higher ID on purpose, so that "lowest ID first" and "main
    // first" would give different answers.
    MainEntrance.Set(0, 2, 3);
    SecondEntrance.Set(0, 1, 3);
    Map.SetMainEntrance(MainEntrance, Main);
    Map.AddSecondaryEntrance(SecondEntrance, Secondary);
    Map.SetWaypoints(Return);
    float fDistance = 0.0f;
    // The last argument lets the return path take part, and it wins the tie. The point lies 4
    // along it, from (0, 0) to (4, 0).
    EXPECT_EQ(Map.FindClosestSpline(CFloat2(4, 0), &fDistance, true), &Map.GetWaypoints());
    EXPECT_FLOAT_EQ(fDistance, 4.0f);
    // Entrance 1 (secondary) before entrance 2 (main).
    EXPECT_EQ(Map.FindClosestSpline(CFloat2(4, 0), &fDistance, false), Map.GetSecondaryEntranceSpline(0));
    // At (4, 3) the other two paths are 3 away and the main one runs right through the point. It
    // starts at (4, -5), so the way along it is 8.
    EXPECT_EQ(Map.FindClosestSpline(CFloat2(4, 3), &fDistance, true), Map.GetMainEntranceSpline());
    EXPECT_FLOAT_EQ(fDistance, 8.0f);
    // Too far from each path there is no answer: null, with -1 as the distance. A caller must
    // check for either before using the number, which is written even then.
    EXPECT_EQ(Map.FindClosestSpline(CFloat2(50, 50), &fDistance, true), nullptr);
    EXPECT_EQ(fDistance, -1.0f);
    // GetEntrance counts places and does not take an ID: ID 1 is the secondary entrance, yet place
    // 1 holds the main one.
    EXPECT_EQ(&Map.GetEntrance(1), &Map.GetMainEntrance());
}

// A row or a column more or fewer at the end: every other tile keeps its row
// and column, new slots are empty, tiles in a dropped row or column go (and
// no longer count), and the grid never goes below one row or column.
TEST(MapDataTest, RowsAndColumnsAddedAndRemovedAtTheEnd)
{
    // The four edits a grid allows once it has its dimensions. They work at the end only, which is
    // why no tile ever has to change its row or column.
    enum class Edit
    {
        AddRow,
        AddColumn,
        RemoveRow,
        RemoveColumn,
    };
    const struct
    {
        const char* m_szWhat;
        uint8_t m_uRows;
        uint8_t m_uColumns;
        Edit m_Edit;
        uint8_t m_uNewRows;
        uint8_t m_uNewColumns;
        // Empty when the edit is refused with that assertion.
        const char* m_szRefusal;
    } kCases[] = {
        {"row added", 2, 3, Edit::AddRow, 3, 3, ""},
        {"column added", 2, 3, Edit::AddColumn, 2, 4, ""},
        {"row removed", 2, 3, Edit::RemoveRow, 1, 3, ""},
        {"column removed", 2, 3, Edit::RemoveColumn, 2, 2, ""},
        {"last row kept", 1, 3, Edit::RemoveRow, 1, 3, "m_RowCount > 1"},
        {"last column kept", 3, 1, Edit::RemoveColumn, 3, 1, "m_ColumnCount > 1"},
        {"no row past 255", 255, 1, Edit::AddRow, 255, 1, "m_RowCount < 255"},
        {"no column past 255", 1, 255, Edit::AddColumn, 1, 255, "m_ColumnCount < 255"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        TD::CMapData Map;
        Map.SetDimensions(Case.m_uRows, Case.m_uColumns);
        // Keeps the address of each tile by row and column. Comparing addresses afterwards shows
        // that the edit moved the very same tiles into the new grid instead of making fresh ones.
        std::vector<std::vector<TD::CTile*>> Tiles(Case.m_uRows);
        for (uint8_t uRow = 0; uRow < Case.m_uRows; ++uRow)
            for (uint8_t uColumn = 0; uColumn < Case.m_uColumns; ++uColumn)
                Tiles[uRow].push_back(Map.CreateTile(uRow, uColumn));
        TestSupport::CAssertionRecorder Reports;
        switch (Case.m_Edit)
        {
        case Edit::AddRow:
            Map.AddRow();
            break;
        case Edit::AddColumn:
            Map.AddColumn();
            break;
        case Edit::RemoveRow:
            Map.RemoveRow();
            break;
        case Edit::RemoveColumn:
            Map.RemoveColumn();
            break;
        }
        // An allowed edit reports nothing and a refused one reports exactly once. An empty
        // m_szRefusal, whose first character is the terminator, marks the allowed ones.
        EXPECT_EQ(Reports.GetCount(), *Case.m_szRefusal == 0 ? 0u : 1u);
        EXPECT_TRUE(*Case.m_szRefusal == 0 || Reports.Contains(Case.m_szRefusal));
        ASSERT_EQ(Map.GetRowCount(), Case.m_uNewRows);
        ASSERT_EQ(Map.GetColumnCount(), Case.m_uNewColumns);
        uint32_t uKept = 0;
        for (uint8_t uRow = 0; uRow < Case.m_uNewRows; ++uRow)
            for (uint8_t uColumn = 0; uColumn < Case.m_uNewColumns; ++uColumn)
            {
                // A slot keeps its tile when it lies within both the old and the new size. With a
                // row added to 2 by 3, the slots of row 2 are new and must be null; with a row
                // removed, the three slots of row 0 are what is left.
                const bool bOld = uRow < Case.m_uRows && uColumn < Case.m_uColumns;
                EXPECT_EQ(Map.GetTile(uRow, uColumn), bOld ? Tiles[uRow][uColumn] : nullptr)
                    << int(uRow) << "," << int(uColumn);
                uKept += bOld ? 1 : 0;
            }
        // The tile count follows the tiles that survived, not the slots. Adding a row to 2 by 3
        // leaves 6 tiles for 9 slots, so the map is no longer complete; removing one leaves 3 for
        // 3, and it still is.
        EXPECT_EQ(Map.GetTileCount(), uKept);
        EXPECT_EQ(Map.IsComplete(), uKept == uint32_t(Case.m_uNewRows) * Case.m_uNewColumns);
    }
}

// Each of the four numbers alone; the grid's geometry follows.
TEST(MapDataTest, PositionAndSizeSetOneNumberAtATime)
{
    // The setters are called in mixed pairs, X of the position with Y of the size and then the
    // other way round. A setter that overwrote its neighbour, or the wrong pair, would show in the
    // full values compared after each step.
    TD::CMapData Map;
    Map.SetDimensions(2, 2);
    Map.SetPosition(CFloat2(10.0f, 20.0f));
    Map.SetSize(CFloat2(154.0f, 154.0f));
    Map.SetPositionX(100.0f);
    Map.SetSizeY(308.0f);
    EXPECT_EQ(Map.GetPosition(), CFloat2(100.0f, 20.0f));
    EXPECT_EQ(Map.GetSize(), CFloat2(154.0f, 308.0f));
    Map.SetPositionY(50.0f);
    Map.SetSizeX(77.0f);
    EXPECT_EQ(Map.GetPosition(), CFloat2(100.0f, 50.0f));
    EXPECT_EQ(Map.GetSize(), CFloat2(77.0f, 308.0f));
    // Two columns on 77 make tiles 38.5 wide, and two rows on 308 make them 154 high. The centre
    // of tile (1, 1) is one and a half tiles in, which is 57.75 and 231 from the position.
    EXPECT_EQ(Map.GetTileCenter(1, 1), CFloat2(100.0f + 57.75f, 50.0f + 231.0f));
}

// A tool applied to a tile is used on that tile, through its tile overload.
TEST(MapDataTest, ATileHandsItselfToTheToolAppliedToIt)
{
    // A tool that does nothing but note the tiles it is used on. The using line is needed because
    // overriding one UseOn would otherwise hide the base's other overloads in this class.
    struct CTileTool : TD::CPlayerSkill
    {
        CTileTool() : TD::CPlayerSkill(nullptr) {}
        using TD::CPlayerSkill::UseOn;
        void UseOn(TD::CTile* _pTile) override { m_UsedOn.push_back(_pTile); }
        std::vector<TD::CTile*> m_UsedOn;
    } Tool;
    TD::CMapData Map;
    Map.SetDimensions(1, 2);
    TD::CTile* pTile = Map.CreateTile(0, 1);
    // As the tools apply themselves: through the base of every tool.
    TD::CPlayerSkill* pTool = &Tool;
    // ApplyTool sees only the base type, so the note lands in m_UsedOn only if the call goes
    // through the virtual overload that takes a tile.
    pTile->ApplyTool(pTool);
    EXPECT_EQ(Tool.m_UsedOn, std::vector<TD::CTile*>{pTile});
}

// Keys in time order, ties by entrance with the main one last; a key equal
// to one already there in both goes before it, which the creep each key
// sends shows. Sorting again keeps that order.
TEST_F(CDataFilesTest, WaveKeysSortByTimeThenEntranceANewEqualKeyFirst)
{
    struct SCase
    {
        float m_fTime;
        uint32_t m_uEntrance;
        const char* m_szCreep;
    };
    // The entrance 0xFFFFFFFF stands for the main one, and as the largest unsigned number it sorts
    // last by itself. Added in this order, B goes before A by time, C after A and D before it by
    // entrance, and E, equal to B in both, goes in front of B. That gives E, B, D, A, C.
    const SCase kAdded[] = {{5.0f, 2, "A"}, {1.0f, 3, "B"}, {5.0f, 0xFFFFFFFFu, "C"}, {5.0f, 1, "D"}, {1.0f, 3, "E"}};
    const SCase kExpected[] = {
        {1.0f, 3, "E"}, {1.0f, 3, "B"}, {5.0f, 1, "D"}, {5.0f, 2, "A"}, {5.0f, 0xFFFFFFFFu, "C"}};
    // Named as the level loader names the files it reads.
    auto Creep = [this](const char* _szName) {
        // The full file name has backslashes, "Data\A.ahsalientemplate", as in the names the level
        // loader gives. Asking by the same name gives the same resource, which is what lets
        // ExpectOrder compare addresses for the wave read from a file too.
        return Manager().GetNamedResource<TD::CCreepTemplate>(
            Base::CFileName((std::string("Data/") + _szName + ".ahsalientemplate").c_str()).GetFullFileName());
    };
    TD::CCreepWaveInfo Wave;
    for (const SCase& Added : kAdded)
    {
        TD::CCreepWaveInfo::CKey Key;
        Key.m_fTime = Added.m_fTime;
        Key.m_uEntranceID = Added.m_uEntrance;
        Key.m_CreepTemplate = Creep(Added.m_szCreep);
        Wave.AddKey(Key);
    }
    // The ASSERT inside returns from this lambda alone, which therefore has to return nothing. The
    // test itself carries on after a wrong count.
    auto ExpectOrder = [&](const TD::CCreepWaveInfo& _Wave) {
        ASSERT_EQ(_Wave.GetKeyCount(), std::size(kExpected));
        for (uint32_t i = 0; i < _Wave.GetKeyCount(); ++i)
        {
            EXPECT_EQ(_Wave.GetKey(i).m_fTime, kExpected[i].m_fTime) << i;
            EXPECT_EQ(_Wave.GetKey(i).m_uEntranceID, kExpected[i].m_uEntrance) << i;
            EXPECT_EQ(_Wave.GetKey(i).m_CreepTemplate.Get(), Creep(kExpected[i].m_szCreep).Get()) << i;
        }
    };
    ExpectOrder(Wave);
    Wave.SortKeys();
    ExpectOrder(Wave);

    // Added in one go, to a wave that holds some already, or read from a
    // level file: the same order.
    TD::CCreepWaveInfo Batched;
    // The same five keys again, this time two added singly and three in one call. AddKeys must
    // give the order that adding them one after the other would, including E in front of the equal
    // B that was already there.
    std::vector<TD::CCreepWaveInfo::CKey> Keys;
    for (const SCase& Added : kAdded)
    {
        Keys.emplace_back();
        Keys.back().m_fTime = Added.m_fTime;
        Keys.back().m_uEntranceID = Added.m_uEntrance;
        Keys.back().m_CreepTemplate = Creep(Added.m_szCreep);
    }
    Batched.AddKey(Keys[0]);
    Batched.AddKey(Keys[1]);
    Batched.AddKeys(std::vector<TD::CCreepWaveInfo::CKey>(Keys.begin() + 2, Keys.end()));
    ExpectOrder(Batched);
    // A map whose four secondary entrances the keys may name.
    std::string strMap = "BackgroundSize 1024 768\r\nPosition 0 0\r\nLogicSize 5 1\r\nSize 385 77\r\nBackground \r\n"
                         "Tiles\r\n{\r\nT\r\n{\r\nTileFlag Path|MainEntrance\r\n}\r\n";
    std::string strPaths;
    for (int i = 1; i <= 4; ++i)
    {
        strMap += "T\r\n{\r\nTileFlag Path|SecondaryEntrance\r\n}\r\n";
        strPaths += "P " + std::to_string(i) + "\r\n{\r\nWaypoints 100 38,30 38\r\n}\r\n";
    }
    strMap += "}\r\nSplines\r\n{\r\nFromMainEntrance 38 38,100 38\r\nToMainEntrance 100 38,38 38\r\n"
              "FromSecondaryEntrances\r\n{\r\n" + strPaths + "}\r\n}\r\n";
    WriteResource("Data/Gates.ahsmap", Rooted(strMap));
    std::string strLevel = "Map Data/Gates.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\nAlienTemplates\r\n{\r\n";
    // Each creep gets a template file and is listed under its place in kAdded. The wave below then
    // uses that same number as TemplateID, so the creep behind a key can be told after sorting.
    for (size_t i = 0; i < std::size(kAdded); ++i)
    {
        WriteResource(std::string("Data/") + kAdded[i].m_szCreep + ".ahsalientemplate", "");
        strLevel += std::to_string(i) + " Data/" + kAdded[i].m_szCreep + ".ahsalientemplate\r\n";
    }
    strLevel += "}\r\nWaves\r\n{\r\nW\r\n{\r\n";
    // The main entrance is written out as 4294967295, which the loader reads the same as -1. The
    // keys stand in the file in the order they were added, so the order expected afterwards is the
    // loader's work.
    for (size_t i = 0; i < std::size(kAdded); ++i)
        strLevel += "K\r\n{\r\nTime " + std::to_string(kAdded[i].m_fTime) + "\r\nEntranceID " +
                    std::to_string(kAdded[i].m_uEntrance) + "\r\nTemplateID " + std::to_string(i) + "\r\n}\r\n";
    strLevel += "}\r\n}\r\n";
    Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/Order.ahslevel", strLevel);
    ASSERT_NE(Level.Get(), nullptr);
    ASSERT_TRUE(Level->IsLoaded());
    ASSERT_EQ(Level->GetWaveCount(), 1u);
    ExpectOrder(Level->GetWave(0));
}

// A copy of a wave is its own: changing either leaves the other. A key
// removed lets the later ones move down; an index past the keys is reported
// and removes nothing.
TEST(CreepWaveInfoTest, CopiesAndRemovedKeys)
{
    TD::CCreepWaveInfo Wave;
    for (float fTime : {1.0f, 2.0f, 3.0f})
    {
        TD::CCreepWaveInfo::CKey Key;
        Key.m_fTime = fTime;
        Wave.AddKey(Key);
    }
    TD::CCreepWaveInfo Copy(Wave);
    // Removing index 0 from times 1, 2 and 3 leaves 2 and 3 at indices 0 and 1. Code that removes
    // several keys by index has to go from the back or count again after each one.
    Copy.RemoveKey(0);
    ASSERT_EQ(Copy.GetKeyCount(), 2u);
    EXPECT_EQ(Copy.GetKey(0).m_fTime, 2.0f);
    EXPECT_EQ(Copy.GetKey(1).m_fTime, 3.0f);
    EXPECT_EQ(Wave.GetKeyCount(), 3u);
    TD::CLevelData Level;
    // The level keeps a copy of the wave it is given, so clearing the wave afterwards does not
    // empty the level's.
    Level.AddWave(Wave);
    Wave.ClearKeys();
    EXPECT_EQ(Level.GetWave(0).GetKeyCount(), 3u);
    TestSupport::CAssertionRecorder Reports;
    // Index 2 is one past the two keys that are left: the smallest index that must be refused.
    Copy.RemoveKey(2);
    EXPECT_TRUE(Reports.Contains("_index < size"));
    EXPECT_EQ(Copy.GetKeyCount(), 2u);
}

// A new level data: deck of 4, no cogs, one assault, every flag off, both
// difficulty blocks neutral. The assault count resizes the waves (to none
// at 0); a wave without keys is reported and set all the same.
TEST(LevelDataTest, FreshValuesAssaultCountAndEmptyWave)
{
    // A fresh level says one assault while holding no waves, so the assault count must not be used
    // as a bound for GetWave. The two agree once SetAssaultCount has been called.
    TD::CLevelData Level;
    EXPECT_EQ(Level.GetDeckSize(), 4u);
    EXPECT_EQ(Level.GetStartingCogsCount(), 0u);
    EXPECT_EQ(Level.GetAssaultCount(), 1u);
    EXPECT_EQ(Level.GetWaveCount(), 0u);
    EXPECT_FALSE(Level.GetZapperAvailability() || Level.IsCowBellAvailable() || Level.IsBuildTowerAvailable() ||
                 Level.IsScrapperAvailable() || Level.IsFrostEnabled());
    // Neutral means a ratio of 1 and a cap of 0. A mode block missing from a level file leaves
    // these values in place, as the load test below shows for VeteranMode.
    for (const TD::SDifficultySettings* pBlock : {&Level.GetEasySettings(), &Level.GetVeteranSettings()})
    {
        EXPECT_EQ(pBlock->m_fLifeRatio, 1.0f);
        EXPECT_EQ(pBlock->m_fLifeCap, 0.0f);
        EXPECT_EQ(pBlock->m_fSpeedCap, 0.0f);
        EXPECT_EQ(pBlock->m_fSpeedRatio, 1.0f);
        EXPECT_EQ(pBlock->m_fZapperPowerRatio, 1.0f);
    }
    TD::CCreepWaveInfo Wave;
    Wave.AddKey(TD::CCreepWaveInfo::CKey());
    Level.AddWave(Wave);
    // Growing from one wave to three keeps the first with its key and appends two empty ones.
    Level.SetAssaultCount(3);
    EXPECT_EQ(Level.GetAssaultCount(), 3u);
    ASSERT_EQ(Level.GetWaveCount(), 3u);
    EXPECT_EQ(Level.GetWave(0).GetKeyCount(), 1u);
    EXPECT_EQ(Level.GetWave(2).GetKeyCount(), 0u);
    TestSupport::CAssertionRecorder Reports;
    // The check only reports: the empty wave still replaces the one with a key, which the count of
    // 0 shows. A null map handle is reported in the same way a little further down.
    Level.SetWave(0, TD::CCreepWaveInfo());
    EXPECT_TRUE(Reports.Contains("_waveInfo.GetKeyCount()"));
    EXPECT_EQ(Level.GetWave(0).GetKeyCount(), 0u);
    Level.SetMapData(Engine::CTypedResourceHandle<TD::CMapData>());
    EXPECT_TRUE(Reports.Contains("_pMapData.IsValidHandle()"));
    Level.SetAssaultCount(0);
    EXPECT_EQ(Level.GetWaveCount(), 0u);
}

// Removing an element takes the first equal one only, and nothing when none
// is equal.
TEST_F(CDataFilesTest, RemovingAnAvailableElementTakesTheFirstEqualOne)
{
    // None of these three files exists. GetNamedResource hands out a resource by name without
    // reading it, and names are all this test needs.
    const auto A = Manager().GetNamedResource<TD::CTowerTemplate>("Data/A.ahstowertemplate");
    const auto B = Manager().GetNamedResource<TD::CTowerTemplate>("Data/B.ahstowertemplate");
    const auto C = Manager().GetNamedResource<TD::CTowerTemplate>("Data/C.ahstowertemplate");
    TD::CLevelData Level;
    // A is put in twice, around B, so that removing it can show which of the two goes: A, B, A
    // turns into B, A.
    for (const auto* pElement : {&A, &B, &A})
        Level.AddAvailableElement(*pElement);
    auto Names = [&Level] {
        std::vector<Base::CString> Result;
        for (const auto& Element : Level.GetAvailableElements())
            Result.push_back(Element->GetName());
        return Result;
    };
    // C was never added. Its removal must leave the list as it was rather than take the last or
    // the first element.
    Level.RemoveAvailableElement(C);
    EXPECT_EQ(Names(), (std::vector<Base::CString>{A->GetName(), B->GetName(), A->GetName()}));
    Level.RemoveAvailableElement(A);
    EXPECT_EQ(Names(), (std::vector<Base::CString>{B->GetName(), A->GetName()}));
    Level.ClearAvailableElements();
    EXPECT_TRUE(Level.GetAvailableElements().IsEmpty());
}

TEST_F(CDataFilesTest, MapSampleRoundTripsByteForByte)
{
    Engine::CTypedResourceHandle<TD::CMapData> Map = Manager().LoadResource(Base::CFileName("Data/Field.ahsmap"));
    ASSERT_NE(Map.Get(), nullptr);
    ASSERT_TRUE(Map->IsLoaded());
    EXPECT_EQ(Map->GetMainEntrance().GetID(), 0u);
    // The entrance sits at the centre of its tile. Tiles are 77 by 77 from (100, 50), so tile 0
    // has its centre at (138.5, 88.5), the point where the path from the main entrance starts in
    // kMapBody.
    EXPECT_EQ(Map->GetMainEntrance().m_Position, CFloat2(138.5f, 88.5f));
    EXPECT_EQ(Map->GetTile(0, 1)->GetFlags(), 1u);
    // The body leaves the background empty, so a named one is set to have the saver write it. The
    // resource keeps the name exactly as given here, which is why the sample has forward slashes
    // in this one line.
    Map->SetBackground(Manager().GetNamedResource<Engine::CMaterial>("Data/Materials/Field.ahsmaterial"));
    // The exact bytes the saver writes: one tab for each level, CR LF at each end of line, and a
    // blank after a key even when no value follows, as in "ROOT " and "Tiles ". A map without
    // secondary entrances gets the bare key, with no empty block after it.
    const std::string kSample = "ROOT \r\n{\r\n\tBackgroundSize 1024 768\r\n\tPosition 100 50\r\n\tLogicSize 2 1\r\n"
                                "\tSize 154 77\r\n\tBackground Data/Materials/Field.ahsmaterial\r\n\tTiles \r\n\t{\r\n"
                                "\t\tTiles0 \r\n\t\t{\r\n\t\t\tTileFlag Path|MainEntrance\r\n\t\t}\r\n"
                                "\t\tTiles1 \r\n\t\t{\r\n\t\t\tTileFlag Buildable\r\n\t\t}\r\n\t}\r\n"
                                "\tSplines \r\n\t{\r\n\t\tFromMainEntrance 138.5 88.5,215.5 88.5\r\n"
                                "\t\tToMainEntrance 215.5 88.5,138.5 88.5\r\n\t\tFromSecondaryEntrances \r\n\t}\r\n}\r\n";
    EXPECT_EQ(SaveBody(Map, "ahsmap"), kSample);
}

// The largest grid with an entrance on every tile: saved and read back, in
// a time that grows with the entrances, not with their square (the saver
// once walked the entrances from the first to reach each one).
TEST_F(CDataFilesTest, AnEntranceOnEveryTileOfTheLargestGridSavesAndLoadsBack)
{
    Engine::CTypedResourceHandle<TD::CMapData> Map = Manager().GetNamedResource<TD::CMapData>("Data/Crowded.ahsmap");
    ASSERT_NE(Map.Get(), nullptr);
    // 255 rows of 255 columns are 65025 tiles, each one unit square given the size set below. The
    // path can then be shared by all entrances, as the test looks at counts and IDs and not at
    // where the paths lead.
    Map->SetDimensions(255, 255);
    Map->SetSize(CFloat2(255.0f, 255.0f));
    // Two points, because the loader refuses a path that has only one.
    Maths::CLinearSpline Path;
    Path.AddWaypoint(CFloat2(0.5f, 0.5f));
    Path.AddWaypoint(CFloat2(1.5f, 0.5f));
    Map->SetWaypoints(Path);
    for (uint8_t uRow = 0; uRow < 255; ++uRow)
        for (uint8_t uColumn = 0; uColumn < 255; ++uColumn)
        {
            TD::CTile* pTile = Map->CreateTile(uRow, uColumn);
            ASSERT_NE(pTile, nullptr);
            // Tile (0, 0) with ID 0 is the main entrance and the others are secondary, with IDs 1
            // to 65024. Adding them in this order gives each a higher ID than the one before.
            const bool bMain = uRow == 0 && uColumn == 0;
            pTile->AddFlag(bMain ? TD::CTileFlag::MainEntrance() : TD::CTileFlag::SecondaryEntrance());
            TD::CMapEntrance Entrance;
            // An entrance built by hand gets its tile from the caller. Set then fills in row,
            // column and ID, the latter from the column count passed as the last argument: row 1,
            // column 0 gives 255.
            Entrance.m_pTile = pTile;
            Entrance.Set(uRow, uColumn, 255);
            if (bMain)
                Map->SetMainEntrance(Entrance, Path);
            else
                Map->AddSecondaryEntrance(Entrance, Path);
        }
    const std::string strBody = SaveBody(Map, "ahsmap");
    Engine::CTypedResourceHandle<TD::CMapData> Read = Load<TD::CMapData>("Data/CrowdedAgain.ahsmap", strBody);
    ASSERT_NE(Read.Get(), nullptr);
    // There is one secondary entrance fewer than there are tiles, so 65024. Their places start at
    // 0 and their IDs at 1, which puts ID 65024 at place 65023.
    ASSERT_EQ(Read->GetSecondaryEntranceCount(), 255u * 255u - 1u);
    EXPECT_EQ(Read->GetSecondaryEntrance(0).GetID(), 1u);
    EXPECT_EQ(Read->GetSecondaryEntrance(255u * 255u - 2u).GetID(), 255u * 255u - 1u);
    ASSERT_NE(Read->GetSecondaryEntranceSpline(255u * 255u - 2u), nullptr);
    EXPECT_EQ(Read->GetSecondaryEntranceSpline(255u * 255u - 2u)->GetWaypointCount(), 2u);
}

TEST_F(CDataFilesTest, LevelLoadsSavesAndLoadsAgain)
{
    // A level that strays from what the saver writes in several ways: odd letter case, templates
    // listed out of order and one of them twice, keys not in time order, the main entrance named
    // both as -1 and as 4294967295, and a wave without keys.
    const std::string kLevel =
        "Map Data/Field.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\nFrostEnabled tRuE\r\nDeckSize 6\r\n"
        "TowerTemplate Data/Tower.ahstowertemplate\r\nAvailableElements\r\n{\r\nData/Tower.ahstowertemplate\r\n}\r\n"
        "AlienTemplates\r\n{\r\n1 Data/Mook.ahsalientemplate\r\n0 Data/Grunt.ahsalientemplate\r\n"
        "2 Data/Grunt.ahsalientemplate\r\n}\r\n"
        "Waves\r\n{\r\nW\r\n{\r\nK\r\n{\r\nTime 2.5\r\nEntranceID -1\r\nTemplateID 1\r\n}\r\n"
        "K\r\n{\r\nTime 1\r\nEntranceID 4294967295\r\nTemplateID 0\r\n}\r\n}\r\nEmpty\r\n{\r\n}\r\n}\r\n"
        "Skills\r\n{\r\nUseZapper true\r\nBuildTower 1\r\n}\r\nEasyMode\r\n{\r\nLifeRatio 0.5\r\n}\r\n";
    Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/One.ahslevel", kLevel);
    ASSERT_NE(Level.Get(), nullptr);
    ASSERT_TRUE(Level->IsLoaded());
    // A flag is true for the word "true" in any letter case and for nothing else tried here:
    // "tRuE" turns frost on, while "BuildTower 1" leaves the tower off.
    EXPECT_TRUE(Level->IsFrostEnabled());
    EXPECT_EQ(Level->GetDeckSize(), 6u);
    EXPECT_TRUE(Level->GetZapperAvailability());
    EXPECT_FALSE(Level->IsBuildTowerAvailable());
    EXPECT_FLOAT_EQ(Level->GetEasySettings().m_fLifeRatio, 0.5f);
    // EasyMode gave only LifeRatio, and the file has no VeteranMode at all. Values that are not
    // given stay neutral, and one mode's numbers do not reach the other.
    EXPECT_FLOAT_EQ(Level->GetVeteranSettings().m_fLifeRatio, 1.0f);
    // The block "Empty" counts as a wave although it holds no keys, so there are two. Dropping it
    // would shift the numbers of the waves after it.
    ASSERT_EQ(Level->GetWaveCount(), 2u);
    ASSERT_EQ(Level->GetWave(0).GetKeyCount(), 2u);
    EXPECT_EQ(Level->GetWave(0).GetKey(0).m_uEntranceID, 0xFFFFFFFFu);
    // "0" is found by name, whatever its place in the block.
    EXPECT_EQ(Level->GetWave(0).GetKey(0).m_CreepTemplate.GetResource()->GetName(), "Data\\Grunt.ahsalientemplate");
    EXPECT_EQ(Level->GetAvailableElements().GetSize(), 1u);

    const std::string strSaved = SaveBody(Level, "ahslevel");
    // The saver writes each setting, also those the file left out, under its own block names
    // "Composition" and "Key". Templates are numbered afresh: Grunt stood under 0 and 2 and is
    // written once as 0, Mook as 1, and the keys refer to those numbers. File names come out with
    // backslashes, and the wave without keys is a bare "Composition".
    const std::string strGolden =
        "ROOT \r\n{\r\n\tMap Data\\Field.ahsmap\r\n\tVeteranMode \r\n\t{\r\n\t\tLifeRatio 1\r\n\t\tLifeCap 0\r\n"
        "\t\tSpeedRatio 1\r\n\t\tSpeedCap 0\r\n\t\tZapperPowerRatio 1\r\n\t}\r\n\tEasyMode \r\n\t{\r\n"
        "\t\tLifeRatio 0.5\r\n\t\tLifeCap 0\r\n\t\tSpeedRatio 1\r\n\t\tSpeedCap 0\r\n\t\tZapperPowerRatio 1\r\n\t}\r\n"
        "\tDeckSize 6\r\n\tStartingCogsCount 0\r\n\tSkills \r\n\t{\r\n\t\tBuildTower false\r\n"
        "\t\tUseCowBell false\r\n\t\tUseScrapper false\r\n\t\tUseZapper true\r\n\t}\r\n"
        "\tCowTemplate Data\\Cow.ahscowtemplate\r\n\tTowerTemplate Data\\Tower.ahstowertemplate\r\n"
        "\tFrostEnabled true\r\n\tScriptProjectFileName \r\n\tAvailableElements \r\n\t{\r\n"
        "\t\tData\\Tower.ahstowertemplate \r\n\t}\r\n\tAlienTemplates \r\n\t{\r\n"
        "\t\t0 Data\\Grunt.ahsalientemplate\r\n\t\t1 Data\\Mook.ahsalientemplate\r\n\t}\r\n\tWaves \r\n\t{\r\n\t\tComposition \r\n\t\t{\r\n"
        "\t\t\tKey \r\n\t\t\t{\r\n\t\t\t\tTime 1\r\n\t\t\t\tEntranceID 4294967295\r\n\t\t\t\tTemplateID 0\r\n"
        "\t\t\t}\r\n\t\t\tKey \r\n\t\t\t{\r\n\t\t\t\tTime 2.5\r\n\t\t\t\tEntranceID 4294967295\r\n"
        "\t\t\t\tTemplateID 1\r\n\t\t\t}\r\n\t\t}\r\n\t\tComposition \r\n\t}\r\n}\r\n";
    EXPECT_EQ(strSaved, strGolden);

    // Saving what was just read from a saved file must change nothing, so the saver's form is
    // stable from the first pass on. Both levels also share one map, since they name the same
    // file.
    Engine::CTypedResourceHandle<TD::CLevelData> Again = Load<TD::CLevelData>("Data/Two.ahslevel", strSaved);
    ASSERT_NE(Again.Get(), nullptr);
    EXPECT_EQ(SaveBody(Again, "ahslevel"), strSaved);
    EXPECT_EQ(Again->GetMapData(), Level->GetMapData());
}

TEST_F(CDataFilesTest, EarlierBlockShadowsTopLevelKey)
{
    // A key is searched for through the blocks in the order of the file, not at the top level
    // first. The 9 inside Skills comes before the 5 below it and wins, so the place of a block in
    // a level file can change what a key means.
    Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>(
        "Data/Shadow.ahslevel", "Map Data/Field.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\n"
                                "Skills\r\n{\r\nDeckSize 9\r\n}\r\nDeckSize 5\r\n");
    ASSERT_NE(Level.Get(), nullptr);
    EXPECT_EQ(Level->GetDeckSize(), 9u);
}

// A barn or ship identifier names, through the game's texts, the file of the
// current language: without texts the named "Barn" stays; with them the
// localized file takes its place, also where no "Barn" was given. Saving
// writes the file in use and the identifier.
TEST_F(CDataFilesTest, LocalizedBarnAndShipTakeThePlaceOfTheNamedFiles)
{
    for (const char* szName : {"Data/A.ahsbarn", "Data/Local.ahsbarn"})
        WriteResource(szName, Rooted("Size 300 200\r\n"));
    for (const char* szName : {"Data/A.ahsship", "Data/Local.ahsship"})
        WriteResource(szName, Rooted("Size 300 200\r\n"));
    // The level names a barn and both identifiers, but no ship. That covers the two ways a
    // localized file can come in: in place of a named one, and where none was named.
    const std::string strLevel =
        "Map Data/Field.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\nBarn Data/A.ahsbarn\r\n"
        "BarnIdentifier BARN\r\nShipIdentifier SHIP\r\n";
    {
        // No texts: the identifiers are kept, the files stay as named.
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/Plain.ahslevel", strLevel);
        ASSERT_NE(Level.Get(), nullptr);
        ASSERT_NE(Level->GetBarnData().Get(), nullptr);
        EXPECT_EQ(Level->GetBarnData()->GetFileName(), Base::CFileName("Data/A.ahsbarn"));
        EXPECT_EQ(Level->GetShipData().Get(), nullptr);
        EXPECT_EQ(Level->GetBarnIdentifier(), "BARN");
        EXPECT_EQ(Level->GetShipIdentifier(), "SHIP");
        const std::string strSaved = SaveBody(Level, "ahslevel");
        EXPECT_NE(strSaved.find("\tBarn Data\\A.ahsbarn\r\n"), std::string::npos) << strSaved;
        EXPECT_NE(strSaved.find("\tBarnIdentifier BARN\r\n"), std::string::npos) << strSaved;
        EXPECT_NE(strSaved.find("\tShipIdentifier SHIP\r\n"), std::string::npos) << strSaved;
        // The blank after "Ship" matters: without it the search would also hit the ShipIdentifier
        // line, which is there.
        EXPECT_EQ(strSaved.find("\tShip "), std::string::npos) << strSaved;
    }
    // The newest application is the one the loader asks for its texts.
    struct CLocalizedApplication : TestSupport::CHostApplication
    {
        CLocalizedApplication() { m_pLocalizer = std::make_unique<Engine::CLocalizer>(); }
    } Application;
    // The texts are a named resource filled by hand and marked as loaded, so no file is read for
    // them. Entries are kept by language and identifier, and the localizer has to be set to the
    // same language for them to be found.
    Engine::CTypedResourceHandle<Engine::CLocalizedTexts> Texts =
        Manager().GetNamedResource<Engine::CLocalizedTexts>("Data/Texts.ahslocalizedtexts");
    Texts->AddLocalizedResource({Engine::Language::English, "BARN", Base::CFileName("Data/Local.ahsbarn")});
    Texts->AddLocalizedResource({Engine::Language::English, "SHIP", Base::CFileName("Data/Local.ahsship")});
    Texts->SetLoaded();
    Application.GetLocalizer()->SetTexts(Texts);
    Application.GetLocalizer()->SetLanguage(Engine::Language::English);
    {
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/Local.ahslevel", strLevel);
        ASSERT_NE(Level.Get(), nullptr);
        ASSERT_NE(Level->GetBarnData().Get(), nullptr);
        ASSERT_NE(Level->GetShipData().Get(), nullptr);
        EXPECT_EQ(Level->GetBarnData()->GetFileName(), Base::CFileName("Data/Local.ahsbarn"));
        EXPECT_EQ(Level->GetShipData()->GetFileName(), Base::CFileName("Data/Local.ahsship"));
        const std::string strSaved = SaveBody(Level, "ahslevel");
        // The file in use is what is saved under Barn and Ship, so the name "Data/A.ahsbarn" is
        // gone from the saved level. The identifiers go along with it, which lets a later load in
        // another language choose again.
        for (const char* szLine : {"\tBarn Data\\Local.ahsbarn\r\n", "\tBarnIdentifier BARN\r\n",
                                   "\tShip Data\\Local.ahsship\r\n", "\tShipIdentifier SHIP\r\n"})
            EXPECT_NE(strSaved.find(szLine), std::string::npos) << szLine << strSaved;
    }
    {
        // An identifier the texts name no file for (in this language) is
        // the file's slip: the named barn stays, the game goes on.
        TestSupport::CFatalThrows Fatal;
        std::string strUnknown = strLevel;
        // 19 is the length of "BarnIdentifier BARN". Only the barn's identifier becomes unknown;
        // the ship's still leads to its localized file, so the two are looked up independently.
        strUnknown.replace(strUnknown.find("BarnIdentifier BARN"), 19, "BarnIdentifier BYRE");
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/Unknown.ahslevel", strUnknown);
        ASSERT_NE(Level.Get(), nullptr);
        ASSERT_NE(Level->GetBarnData().Get(), nullptr);
        EXPECT_EQ(Level->GetBarnData()->GetFileName(), Base::CFileName("Data/A.ahsbarn"));
        EXPECT_EQ(Level->GetBarnIdentifier(), "BYRE");
        ASSERT_NE(Level->GetShipData().Get(), nullptr);
        EXPECT_EQ(Level->GetShipData()->GetFileName(), Base::CFileName("Data/Local.ahsship"));
    }
}

TEST_F(CDataFilesTest, BarnShipAndLevelInfo)
{
    const std::string kScene = "Size 300 200\r\n";
    // Barns and ships are two types with one text format. The same scene text is loaded as each,
    // and further down the text saved from the barn is read as a ship and saved again without a
    // change.
    Engine::CTypedResourceHandle<TD::CBarnData> Barn = Load<TD::CBarnData>("Data/A.ahsbarn", kScene);
    Engine::CTypedResourceHandle<TD::CShipData> Ship = Load<TD::CShipData>("Data/A.ahsship", kScene);
    ASSERT_NE(Barn.Get(), nullptr);
    ASSERT_NE(Ship.Get(), nullptr);
    EXPECT_EQ(Barn->m_Size, Ship->m_Size);
    EXPECT_EQ(Barn->m_Size, CFloat2(300.0f, 200.0f));
    // A scene without a cut-scene still gets its Rtc key, with nothing after it, and that empty
    // value loads again as no cut-scene.
    const std::string strGolden = "ROOT \r\n{\r\n\tRtc \r\n\tSize 300 200\r\n}\r\n";
    EXPECT_EQ(SaveBody(Barn, "ahsbarn"), strGolden);
    Engine::CTypedResourceHandle<TD::CShipData> Again = Load<TD::CShipData>("Data/B.ahsship", strGolden);
    EXPECT_EQ(SaveBody(Again, "ahsship"), strGolden);

    // Fields not given stay unset, which LevelUnlocked shows. StepFileName is kept as a file name
    // only: "Data/One.ahslevel" is never written in this test, and the info loads all the same.
    Engine::CTypedResourceHandle<TD::CTDLevelInfoData> Info = Load<TD::CTDLevelInfoData>(
        "Data/A.ahslevelinfo", "StepFileName Data/One.ahslevel\r\nCowCount 12\r\nCategory Farm\r\n");
    ASSERT_NE(Info.Get(), nullptr);
    EXPECT_EQ(Info->m_uCowCount, 12u);
    EXPECT_EQ(Info->m_strCategory, "Farm");
    EXPECT_FALSE(Info->m_LevelUnlocked.IsValid());
    EXPECT_EQ(Info->m_StepFileName.GetFullFileName(), "Data\\One.ahslevel");
    // There is no saver row for level infos, so FindInfo gives null. That is why they are not put
    // through SaveBody here.
    EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString("ahslevelinfo")), nullptr);
}

// The saver writes the cut-scene's own resource name, so the saved scene
// requests the very same cut-scene again, whichever of the two classes reads it.
TEST_F(CDataFilesTest, SceneCutSceneSurvivesSaveAndReload)
{
    // A cut-scene played on a skin of one white square.
    {
        // One white pixel, four bytes of RGBA at 8 bits a channel. It goes to "Cut/White.png"
        // inside the test folder, which resource names reach as "Data/Cut/White.png", and is
        // written directly because an image has no resource header.
        const uint8_t kPixels[] = {255, 255, 255, 255};
        Base::CBuffer Png;
        ASSERT_TRUE(Base::CPngWriter::Encode(kPixels, 1, 1, 8, Base::CPngWriter::ColorType::RGBA, Png));
        std::filesystem::create_directories(std::filesystem::path(m_Dir.GetPath()) / "Cut");
        std::ofstream(std::filesystem::path(m_Dir.GetPath()) / "Cut" / "White.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(Png.GetData()), static_cast<std::streamsize>(Png.GetSize()));
    }
    WriteResource("Data/Cut/White.ahsmaterial", Rooted("Diffuse Data/Cut/White.png\r\nUV 0 0 1 1\r\n"));
    // The smallest skin that draws something: a square of 12 by 12 from four vertices and two
    // triangles, so six indices, with all four vertices bound to the joint "Body". The counts at
    // the top have to agree with the lists below them.
    WriteResource("Data/Cut/Actor.ahsskin",
                  Rooted("FaceCount 2\r\nVertexCount 4\r\nJoints Body,Body,Body,Body\r\nSkeleton\r\n{\r\n"
                         "ROOT 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\r\n{\r\nBody 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\r\n}\r\n}\r\n"
                         "Indices 0,1,2,1,3,2\r\nVertices 0 0 0;0 0 1;0 0;4294967295;1,12 0 0;0 0 1;1 0;4294967295;1,"
                         "0 12 0;0 0 1;0 1;4294967295;1,12 12 0;0 0 1;1 1;4294967295;1\r\n"
                         "UsesVertexColor true\r\nUsesUVs true\r\nUsesNormals false\r\nDiffuse Data/Cut/White.ahsmaterial\r\n"));
    WriteResource("Data/Cut/Intro.ahsrtc",
                  Rooted("CompositeController Data/Cut/Actor.ahsskin\r\nScenes\r\n{\r\nOne\r\n{\r\nAnimation \r\n}\r\n}\r\n"));
    // The scene gives no Size, so that key may be left out. The barn's cut-scene pulls in the
    // skin, its material and the image, so the files above must be in place by now.
    Engine::CTypedResourceHandle<TD::CBarnData> Barn =
        Load<TD::CBarnData>("Data/A.ahsbarn", "Rtc Data/Cut/Intro.ahsrtc\r\n");
    ASSERT_NE(Barn.Get(), nullptr);
    ASSERT_NE(Barn->m_Rtc.Get(), nullptr);
    const std::string strSaved = SaveBody(Barn, "ahsbarn");
    EXPECT_NE(strSaved.find("\tRtc Data\\Cut\\Intro.ahsrtc\r\n"), std::string::npos) << strSaved;
    Engine::CTypedResourceHandle<TD::CShipData> Ship = Load<TD::CShipData>("Data/B.ahsship", strSaved);
    ASSERT_NE(Ship.Get(), nullptr);
    // The same address, not just an equal one: the saved name leads the ship's loader back to the
    // resource the barn still holds.
    EXPECT_EQ(Ship->m_Rtc.Get(), Barn->m_Rtc.Get());
    EXPECT_EQ(SaveBody(Ship, "ahsship"), strSaved);
}

// One damaged file and the key its refusal must quote. The pointers are not owned: they lead to
// literals or into the string arrays below, which live until the program ends.
struct SBadCase
{
    const char* m_szName;
    const char* m_szFile;
    const char* m_szBody;
    const char* m_szKey;
};

// GoogleTest looks this up by the parameter's type and shows the result next to the test's number.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const SBadCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CBadDataFileTest : public CDataFilesTest, public testing::WithParamInterface<SBadCase>
{
};

// The two keys no level can do without. With nothing added it already loads, so a bad level built
// on it is refused for the part appended and for nothing else.
const std::string kLevelHead = "Map Data/Field.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\n";

std::string Map(const std::string& _strLogicSize, const std::string& _strTiles, const std::string& _strPath)
{
    // A map text with three parts left open: the grid's size, the tile list and the path from the
    // main entrance. The other values stay acceptable, so that a refusal can be pinned on the part
    // passed in.
    return "BackgroundSize 1 1\r\nPosition 0 0\r\nLogicSize " + _strLogicSize +
           "\r\nSize 154 77\r\nBackground \r\nTiles\r\n{\r\n" + _strTiles + "}\r\nSplines\r\n{\r\nFromMainEntrance " +
           _strPath + "\r\nToMainEntrance 1 1,2 2\r\nFromSecondaryEntrances\r\n}\r\n";
}

// Two tile entries, one with a block and one bare. They match "LogicSize 2 1"; with "1 1" there is
// one too many and with "3 1" one too few.
const std::string kTwoTiles = "T\r\n{\r\nF MainEntrance\r\n}\r\nT\r\n";
// Cases are picked by number in the list of parameters below, so a new text belongs at the end.
// Text 0 asks for template 1 where only 0 is listed. Text 1 names entrance 0, which is the main
// entrance's tile and no secondary one; the main entrance is written as -1. Several others sit
// just past a limit: DeckSize 0 and 33 around 1 to 32, and StartingCogsCount 9999 just after 9998.
const std::string kBadLevels[] = {
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 1\r\nEntranceID -1\r\nTemplateID 1\r\n}\r\n}\r\n}\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 1\r\nEntranceID 0\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    "Map Data/Field.ahsmap\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time nan\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time -2\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    "Map Data/Field.ahsmap\r\nCowTemplate Data/Grunt.ahsalientemplate\r\n",
    "Map Data/Cow.ahscowtemplate\r\nCowTemplate Data/Cow.ahscowtemplate\r\n",
    kLevelHead + "Barn Data/Field.ahsmap\r\n",
    "Map Data/Bad.ahsmap\r\nCowTemplate Data/Cow.ahscowtemplate\r\n",
    kLevelHead + "DeckSize -1\r\n",
    kLevelHead + "DeckSize 0\r\n",
    kLevelHead + "DeckSize 33\r\n",
    kLevelHead + "StartingCogsCount -30\r\n",
    kLevelHead + "StartingCogsCount 9999\r\n",
    kLevelHead + "StartingCogsCount 99999999999\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 1e30\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 1\r\nEntranceID -2\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    kLevelHead + "EasyMode\r\n{\r\nLifeRatio nan\r\n}\r\n",
    kLevelHead + "VeteranMode\r\n{\r\nSpeedCap -1\r\n}\r\n",
    kLevelHead + "DeckSize 4 slots\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 2s\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n",
    kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                 "Time 1\r\nEntranceID -1\r\nTemplateID 0e1\r\n}\r\n}\r\n}\r\n",
    // A mode whose aliens are born dead or stand still: its field could never end.
    kLevelHead + "VeteranMode\r\n{\r\nLifeRatio 0\r\n}\r\n",
    kLevelHead + "EasyMode\r\n{\r\nSpeedRatio 0.0001\r\n}\r\n",
};
// The first three have a bad grid size: a zero, a count past 255 and a single number. Then come
// tile lists that do not fit the grid, and paths with an empty point, one point only, half a
// point, or a coordinate that is huge or infinite. Picked by number below, like the levels; the
// first also serves as the broken map that a level names.
const std::string kBadMaps[] = {
    Map("0 1", kTwoTiles, "1 1,2 2"),  Map("256 1", kTwoTiles, "1 1,2 2"),  Map("2", kTwoTiles, "1 1,2 2"),
    Map("1 1", kTwoTiles, "1 1,2 2"),  Map("3 1", kTwoTiles, "1 1,2 2"),    Map("2 1", kTwoTiles, "1 1,,2 2"),
    Map("2 1", kTwoTiles, "1 1"),      Map("2 1", kTwoTiles, "1"),
    Map("2 1", kTwoTiles, "1 1,1e9 2"), Map("2 1", kTwoTiles, "1 1,inf 2"),
};
// The grid of the valid map with one value replaced.
std::string MapWith(const std::string& _strFrom, const std::string& _strTo)
{
    // Swaps the first place where the text occurs in the valid map. It has to occur: a search that
    // finds nothing would make replace throw while these arrays are being built, before a test
    // runs.
    std::string strMap = kMapBody;
    strMap.replace(strMap.find(_strFrom), _strFrom.size(), _strTo);
    return strMap;
}
// One value changed in a map that otherwise loads, so what is refused is that value. Numbers must
// be finite, sizes positive, and a vector is split at single blanks: "100  50" with two of them is
// refused. The fence goes in after the grid's own Position and Size, so the grid still finds its
// own numbers first.
const std::string kBadMapValues[] = {
    MapWith("Position 100 50", "Position nan 50"),
    MapWith("BackgroundSize 1024 768", "BackgroundSize 1024 1e38"),
    MapWith("Size 154 77", "Size 0 77"),
    MapWith("Size 154 77", "Size 154 -77"),
    MapWith("FromSecondaryEntrances\r\n", "FromSecondaryEntrances\r\n{\r\nE -1\r\n{\r\nWaypoints 1 1,2 2\r\n}\r\n}\r\n"),
    MapWith("Background \r\n", "Background \r\nFence\r\n{\r\nPosition 0 0\r\nSize -5 5\r\nMaterial x\r\n}\r\n"),
    MapWith("Position 100 50", "Position 100  50"),
    MapWith("LogicSize 2 1", "LogicSize 2x 1"),
};

// The number after each array name is a place in that array, and the expected key has to belong to
// the text at that place. Inserting a text in the middle shifts the ones after it onto the wrong
// keys. For "BrokenMap" the key is the level's "Map", not the key that is wrong inside the map.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, CBadDataFileTest,
    testing::Values(SBadCase{"TemplateOutOfRange", "Data/L.ahslevel", kBadLevels[0].c_str(), "TemplateID"},
                    SBadCase{"EntranceOutOfRange", "Data/L.ahslevel", kBadLevels[1].c_str(), "EntranceID"},
                    SBadCase{"MissingCowTemplate", "Data/L.ahslevel", kBadLevels[2].c_str(), "CowTemplate"},
                    SBadCase{"NaNTime", "Data/L.ahslevel", kBadLevels[3].c_str(), "Time"},
                    SBadCase{"NegativeTime", "Data/L.ahslevel", kBadLevels[4].c_str(), "Time"},
                    SBadCase{"WrongTemplateType", "Data/L.ahslevel", kBadLevels[5].c_str(), "CowTemplate"},
                    SBadCase{"WrongMapType", "Data/L.ahslevel", kBadLevels[6].c_str(), "Map"},
                    SBadCase{"WrongBarnType", "Data/L.ahslevel", kBadLevels[7].c_str(), "Barn"},
                    SBadCase{"BrokenMap", "Data/L.ahslevel", kBadLevels[8].c_str(), "Map"},
                    SBadCase{"LogicSizeZero", "Data/M.ahsmap", kBadMaps[0].c_str(), "LogicSize"},
                    SBadCase{"LogicSizeOver255", "Data/M.ahsmap", kBadMaps[1].c_str(), "LogicSize"},
                    SBadCase{"LogicSizeOnePiece", "Data/M.ahsmap", kBadMaps[2].c_str(), "LogicSize"},
                    SBadCase{"TooManyTiles", "Data/M.ahsmap", kBadMaps[3].c_str(), "Tiles"},
                    SBadCase{"TooFewTiles", "Data/M.ahsmap", kBadMaps[4].c_str(), "Tiles"},
                    SBadCase{"EmptyPoint", "Data/M.ahsmap", kBadMaps[5].c_str(), "FromMainEntrance"},
                    SBadCase{"OnePointPath", "Data/M.ahsmap", kBadMaps[6].c_str(), "FromMainEntrance"},
                    SBadCase{"SingleNumberPoint", "Data/M.ahsmap", kBadMaps[7].c_str(), "FromMainEntrance"},
                    SBadCase{"NegativeDeckSize", "Data/L.ahslevel", kBadLevels[9].c_str(), "DeckSize"},
                    SBadCase{"NoDeckSlot", "Data/L.ahslevel", kBadLevels[10].c_str(), "DeckSize"},
                    SBadCase{"DeckSizeTooLarge", "Data/L.ahslevel", kBadLevels[11].c_str(), "DeckSize"},
                    SBadCase{"NegativeCogs", "Data/L.ahslevel", kBadLevels[12].c_str(), "StartingCogsCount"},
                    SBadCase{"CogsAtTheLimit", "Data/L.ahslevel", kBadLevels[13].c_str(), "StartingCogsCount"},
                    SBadCase{"CogsPast32Bits", "Data/L.ahslevel", kBadLevels[14].c_str(), "StartingCogsCount"},
                    SBadCase{"HugeTime", "Data/L.ahslevel", kBadLevels[15].c_str(), "Time"},
                    SBadCase{"NegativeEntrance", "Data/L.ahslevel", kBadLevels[16].c_str(), "EntranceID"},
                    SBadCase{"NaNRatio", "Data/L.ahslevel", kBadLevels[17].c_str(), "LifeRatio"},
                    SBadCase{"NegativeCap", "Data/L.ahslevel", kBadLevels[18].c_str(), "SpeedCap"},
                    SBadCase{"HugePathPoint", "Data/M.ahsmap", kBadMaps[8].c_str(), "FromMainEntrance"},
                    SBadCase{"InfinitePathPoint", "Data/M.ahsmap", kBadMaps[9].c_str(), "FromMainEntrance"},
                    SBadCase{"NaNPosition", "Data/M.ahsmap", kBadMapValues[0].c_str(), "Position"},
                    SBadCase{"HugeBackground", "Data/M.ahsmap", kBadMapValues[1].c_str(), "BackgroundSize"},
                    SBadCase{"ZeroWideGrid", "Data/M.ahsmap", kBadMapValues[2].c_str(), "Size"},
                    SBadCase{"NegativeGridHeight", "Data/M.ahsmap", kBadMapValues[3].c_str(), "Size"},
                    SBadCase{"NegativeEntranceOfPath", "Data/M.ahsmap", kBadMapValues[4].c_str(),
                             "FromSecondaryEntrances"},
                    SBadCase{"NegativeFence", "Data/M.ahsmap", kBadMapValues[5].c_str(), "Size"},
                    SBadCase{"NegativeSceneSize", "Data/S.ahsbarn", "Size -300 200\r\n", "Size"},
                    SBadCase{"NegativeCowCount", "Data/I.ahslevelinfo", "CowCount -1\r\n", "CowCount"},
                    // Values that are not entirely a number.
                    SBadCase{"CowCountWithoutDigits", "Data/I.ahslevelinfo", "CowCount x\r\n", "CowCount"},
                    SBadCase{"CowCountPastItsDigits", "Data/I.ahslevelinfo", "CowCount 12 cows\r\n", "CowCount"},
                    SBadCase{"DeckSizeWithAWord", "Data/L.ahslevel", kBadLevels[19].c_str(), "DeckSize"},
                    SBadCase{"TimeWithAUnit", "Data/L.ahslevel", kBadLevels[20].c_str(), "Time"},
                    SBadCase{"TemplateIDWithAnExponent", "Data/L.ahslevel", kBadLevels[21].c_str(), "TemplateID"},
                    SBadCase{"TwoBlanksInAVector", "Data/M.ahsmap", kBadMapValues[6].c_str(), "Position"},
                    SBadCase{"LogicSizeWithALetter", "Data/M.ahsmap", kBadMapValues[7].c_str(), "LogicSize"},
                    SBadCase{"WordInASceneSize", "Data/S.ahsship", "Size wide 200\r\n", "Size"},
                    SBadCase{"BornDeadAliens", "Data/L.ahslevel", kBadLevels[22].c_str(), "LifeRatio"},
                    SBadCase{"StandingAliens", "Data/L.ahslevel", kBadLevels[23].c_str(), "SpeedRatio"}));

TEST_P(CBadDataFileTest, RefusedNamingFileAndKey)
{
    // Written for each case but named by one only, the level whose map is broken. The refusal must
    // then name the level and its "Map" key, although the damage sits in the map file.
    WriteResource("Data/Bad.ahsmap", Rooted(kBadMaps[0]));
    WriteResource(GetParam().m_szFile, Rooted(GetParam().m_szBody));
    TestSupport::CAssertionRecorder Reports;
    try
    {
        Manager().LoadResource(Base::CFileName(GetParam().m_szFile));
        // Reached only when no exception came, which means the damaged file was accepted.
        ADD_FAILURE() << "loaded";
    }
    catch (const Base::CException& Refused)
    {
        std::string strFile = GetParam().m_szFile;
        // Messages give names with backslashes. The files here have a single slash, so replacing
        // the first is enough: "Data/L.ahslevel" is looked for as "Data\L.ahslevel".
        strFile.replace(strFile.find('/'), 1, "\\");
        EXPECT_NE(Refused.GetMessage().find(strFile), std::string::npos) << Refused.GetMessage();
        // The key is looked for with its quotes, so that "Map" is not found in a file name or
        // within a longer key.
        EXPECT_NE(Refused.GetMessage().find(std::string("\"") + GetParam().m_szKey + "\""), std::string::npos)
            << Refused.GetMessage();
    }
    // The game goes on: a good level still loads afterwards.
    Engine::CTypedResourceHandle<TD::CLevelData> Good = Load<TD::CLevelData>("Data/Good.ahslevel", kLevelHead);
    EXPECT_NE(Good.Get(), nullptr);
}

// Every key the formats require, taken out of a file that loads: the file is
// refused in the one message that names it and the key.
TEST_F(CDataFilesTest, EachRequiredKeyMissingIsRefusedNamingIt)
{
    // A single valid wave, whose key holds the three values a creep key requires. Each is cut out
    // in turn below.
    const std::string kWave = "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n"
                              "{\r\nTime 1\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n";
    const std::string kFence = "Fence\r\n{\r\nPosition 1 1\r\nSize 2 2\r\nMaterial Data/Fence.ahsmaterial\r\n}\r\n";
    struct SCase
    {
        const char* m_szExtension;
        std::string m_strBody;
        // Taken out of the body.
        std::string m_strCut;
        const char* m_szKey;
    };
    // Each case is a whole body and the lines to take out of it. The grid's Position and Size are
    // cut from the map without a fence, because a search that goes into blocks would find the
    // fence's numbers instead. The case for Waypoints first puts a secondary path into the map; 24
    // there is the length of "FromSecondaryEntrances" with its line break.
    const SCase kCases[] = {
        {"ahslevel", kLevelHead + kWave, "Map Data/Field.ahsmap\r\n", "Map"},
        {"ahslevel", kLevelHead + kWave, "Time 1\r\n", "Time"},
        {"ahslevel", kLevelHead + kWave, "EntranceID -1\r\n", "EntranceID"},
        {"ahslevel", kLevelHead + kWave, "TemplateID 0\r\n", "TemplateID"},
        {"ahsmap", kMapBody, "BackgroundSize 1024 768\r\n", "BackgroundSize"},
        {"ahsmap", kMapBody, "Position 100 50\r\n", "Position"},
        {"ahsmap", kMapBody, "LogicSize 2 1\r\n", "LogicSize"},
        {"ahsmap", kMapBody, "Size 154 77\r\n", "Size"},
        {"ahsmap", kMapBody, "Background \r\n", "Background"},
        {"ahsmap", kMapBody,
         "Splines\r\n{\r\nFromMainEntrance 138.5 88.5,215.5 88.5\r\nToMainEntrance 215.5 88.5,138.5 88.5\r\n"
         "FromSecondaryEntrances\r\n}\r\n",
         "Splines"},
        {"ahsmap", kMapBody, "FromMainEntrance 138.5 88.5,215.5 88.5\r\n", "FromMainEntrance"},
        {"ahsmap", kMapBody, "ToMainEntrance 215.5 88.5,138.5 88.5\r\n", "ToMainEntrance"},
        {"ahsmap", kMapBody, "FromSecondaryEntrances\r\n", "FromSecondaryEntrances"},
        {"ahsmap",
         std::string(kMapBody).replace(std::string(kMapBody).find("FromSecondaryEntrances\r\n"), 24,
                                       "FromSecondaryEntrances\r\n{\r\nP 1\r\n{\r\nWaypoints 1 1,2 2\r\n}\r\n}\r\n"),
         "Waypoints 1 1,2 2\r\n", "Waypoints"},
        {"ahsmap", kMapBody,
         "Tiles\r\n{\r\nTiles0\r\n{\r\nTileFlag Path|MainEntrance\r\n}\r\nTiles1\r\n{\r\nTileFlag Buildable\r\n}\r\n}\r\n",
         "Tiles"},
        // The fence's keys are looked for in the fence alone.
        {"ahsmap", kMapBody + kFence, "Position 1 1\r\n", "Position"},
        {"ahsmap", kMapBody + kFence, "Size 2 2\r\n", "Size"},
        {"ahsmap", kMapBody + kFence, "Material Data/Fence.ahsmaterial\r\n", "Material"},
    };
    {
        // The bodies with a fence must load whole before anything is cut, and the fence names a
        // material. So a real image of one pixel and a material that uses it are written here.
        const uint8_t kPixels[] = {255, 255, 255, 255};
        Base::CBuffer Png;
        ASSERT_TRUE(Base::CPngWriter::Encode(kPixels, 1, 1, 8, Base::CPngWriter::ColorType::RGBA, Png));
        std::ofstream(std::filesystem::path(m_Dir.GetPath()) / "Fence.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(Png.GetData()), static_cast<std::streamsize>(Png.GetSize()));
    }
    WriteResource("Data/Fence.ahsmaterial", Rooted("Diffuse Data/Fence.png\r\nUV 0 0 1 1\r\n"));
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const SCase& Case = kCases[i];
        SCOPED_TRACE(Case.m_strCut);
        // The case's number goes into the file names, as in "Data/Whole3.ahslevel", so that no
        // case is handed a resource that an earlier one loaded under the same name.
        const std::string strIndex = std::to_string(i) + "." + Case.m_szExtension;
        std::string strBody = Case.m_strBody;
        const size_t Cut = strBody.rfind(Case.m_strCut);
        // A cut text that does not occur would make the erase below throw, so a slip in the table
        // is stopped here, with the text shown by the trace.
        ASSERT_NE(Cut, std::string::npos);
        // The body loads whole.
        WriteResource("Data/Whole" + strIndex, Rooted(strBody));
        // Shows first that the body is valid as it stands. Without this step a body broken in some
        // other way could be refused below and look like a missing key.
        try
        {
            Manager().LoadResource(Base::CFileName(("Data/Whole" + strIndex).c_str()));
        }
        catch (const Base::CException& Refused)
        {
            ADD_FAILURE() << Refused.GetMessage();
        }
        strBody.erase(Cut, Case.m_strCut.size());
        WriteResource("Data/Cut" + strIndex, Rooted(strBody));
        TestSupport::CAssertionRecorder Reports;
        try
        {
            Manager().LoadResource(Base::CFileName(("Data/Cut" + strIndex).c_str()));
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Refused)
        {
            // The whole message is compared, not a part of it: for the second case it is
            // Data\Cut1.ahslevel: "Time" is required and missing.
            EXPECT_EQ(Refused.GetMessage(),
                      "Data\\Cut" + strIndex + ": \"" + Case.m_szKey + "\" is required and missing");
        }
    }
}

// Each key's span is kept whole: the numbers at both of its ends load.
TEST_F(CDataFilesTest, NumbersAtTheEndsOfTheirSpansLoad)
{
    // The counterpart to the refused numbers above: DeckSize 1 and 32 load where 0 and 33 do not,
    // and 9998 cogs load where 9999 do not. Together they fix each limit from both sides.
    const struct
    {
        const char* m_szValues;
        uint32_t m_uDeckSize;
        uint32_t m_uCogs;
        const char* m_szName;
    } kCases[] = {
        {"DeckSize 1\r\nStartingCogsCount 0\r\nEasyMode\r\n{\r\nLifeRatio 0.1\r\n}\r\n", 1, 0, "Data/Least.ahslevel"},
        {"DeckSize 32\r\nStartingCogsCount 9998\r\nEasyMode\r\n{\r\nLifeRatio 100\r\n}\r\n", 32, 9998, "Data/Most.ahslevel"},
    };
    for (const auto& Case : kCases)
    {
        Engine::CTypedResourceHandle<TD::CLevelData> Level =
            Load<TD::CLevelData>(Case.m_szName, kLevelHead + Case.m_szValues);
        ASSERT_NE(Level.Get(), nullptr);
        EXPECT_EQ(Level->GetDeckSize(), Case.m_uDeckSize);
        EXPECT_EQ(Level->GetStartingCogsCount(), Case.m_uCogs);
    }
}

// What the player is shown of a refused file (the message in the box and on
// stderr): the file, and the line where the text is damaged.
TEST_F(CDataFilesTest, DamagedTextIsRefusedNamingTheFileAndTheLine)
{
    const Engine::CResourceTypeRow* pGearRow = nullptr;
    // Only the row for gears is wanted, as the rows from kTemplateRows already hold the cow, alien
    // and tower extensions. The pointer leads into the rows handed out by GetTemplateLoaderRows,
    // which have to outlive the loop.
    for (const Engine::CResourceTypeRow& Row : TD::GetTemplateLoaderRows())
        pGearRow = std::string(Row.m_szExtension) == "ahsgeartemplate" ? &Row : pGearRow;
    ASSERT_NE(pGearRow, nullptr);
    ASSERT_TRUE(Manager().GetLoaderManager()->Register(*pGearRow));
    const struct
    {
        const char* m_szFile;
        // Written whole, without a header, when null.
        const char* m_szBody;
        const char* m_szMessage;
    } kCases[] = {
        {"Data/Open.ahslevel", "ROOT\r\n{\r\nMap Data/Field.ahsmap\r\nWaves\r\n{\r\nW\r\n{\r\n}\r\n",
         "The ahs text is damaged: a \"}\" is missing for the block \"Waves\" opened on line 5 in "},
        {"Data/Open.ahsgeartemplate", "ROOT\n{\nClassName Cog\nAnimations\n{\n",
         "The ahs text is damaged: a \"}\" is missing for the block \"Animations\" opened on line 5 in "},
        {"Data/Stray.ahsmap", "ROOT\r\n{\r\n}\r\n}\r\n",
         "The ahs text is damaged: the \"}\" on line 4 has no \"{\" in "},
        {"Data/Empty.ahslevel", nullptr, "Invalid file signature in "},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        // A file with no bytes at all cannot come from WriteResource, which puts a header in
        // front. It is created directly in the test folder, with the five characters of "Data/"
        // skipped since that folder is what "Data" stands for.
        if (Case.m_szBody != nullptr)
            WriteResource(Case.m_szFile, Case.m_szBody);
        else
            std::ofstream(std::filesystem::path(m_Dir.GetPath()) / (Case.m_szFile + 5), std::ios::binary);
        TestSupport::CAssertionRecorder Reports;
        // Stays empty when nothing is thrown, and an empty text fails the check of its beginning,
        // so a file that loads by mistake is caught without a further line.
        std::string strMessage;
        try
        {
            Manager().LoadResource(Base::CFileName(Case.m_szFile));
        }
        catch (const Base::CException& Refused)
        {
            strMessage = Refused.GetMessage();
        }
        const std::string strFile = Base::CFileName(Case.m_szFile).GetFileName();
        EXPECT_EQ(strMessage.rfind(Case.m_szMessage, 0), 0u) << strMessage;
        EXPECT_TRUE(strMessage.ends_with(strFile)) << strMessage;
        // The log has it as the player is shown it.
        EXPECT_TRUE(Reports.Contains(strMessage)) << strMessage;
    }
    EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(*pGearRow));
}

// A text whose top node is not "ROOT" still loads, as the format has it; the
// report is all its author gets, so it names the file and what stands there.
TEST_F(CDataFilesTest, AWrongTopNodeIsReportedNamingTheFile)
{
    const struct
    {
        const char* m_szFile;
        const char* m_szBody;
        const char* m_szReport;
    } kCases[] = {
        {"Data/Marked.ahsship", "\xEF\xBB\xBFROOT\r\n{\r\nSize 1 2\r\n}\r\n",
         "Wrong format: the text starts with a byte-order mark before \"ROOT\" in Data/Marked.ahsship"},
        {"Data/Based.ahsship", "\r\nBASE\r\n{\r\nSize 1 2\r\n}\r\n",
         "Wrong format: the top-level node \"BASE\" on line 2 is not \"ROOT\" in Data/Based.ahsship"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        TestSupport::CAssertionRecorder Reports;
        WriteResource(Case.m_szFile, Case.m_szBody);
        Engine::CTypedResourceHandle<TD::CShipData> Ship = Manager().LoadResource(Base::CFileName(Case.m_szFile));
        ASSERT_NE(Ship.Get(), nullptr);
        // The keys under the wrong top node are read as usual, and the single report is all that
        // sets this load apart from a good one.
        EXPECT_EQ(Ship->m_Size, CFloat2(1.0f, 2.0f));
        ASSERT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Reports.GetReports()[0];
    }
}

// A level info refused for one damaged key is left as created, not with the
// keys read before it: otherwise the story line would offer its field with no
// cow count (every win a perfect one) and without the level it unlocks.
TEST_F(CDataFilesTest, ARefusedLevelInfoIsLeftAsCreated)
{
    // Queued loading hands out the resource before its file is read, so the test can look at it
    // after the refusal. Loaded at once, the call would throw and leave nothing to look at.
    Manager().SetDeferredLoading(true);
    // Four good keys stand before the damaged CowCount and one after it. A loader that filled the
    // fields as it went would leave the first four set.
    WriteResource("Data/Levels/Broken.ahslevelinfo",
                  Rooted("NameIdentifier LEVEL_NAME\r\nStepFileName Data/Levels/L.ahslevel\r\nMenuRtc Data/Menu.rtc\r\n"
                         "WinRtcIdentifier WON\r\nCowCount 12 cows\r\nLevelUnlocked Data/Levels/C.ahslevel\r\n"));
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CTDLevelInfoData> Info(
        Manager().LoadResource(Base::CFileName("Data/Levels/Broken.ahslevelinfo")));
    // At most ten rounds, so a queue that never empties shows up as a failed check below and not
    // as a test that hangs.
    for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
        Manager().Update(0.0f);
    // Switched back before the first ASSERT, which would leave the test at once and with it the
    // manager in queued mode.
    Manager().SetDeferredLoading(false);
    ASSERT_NE(Info.Get(), nullptr);
    EXPECT_TRUE(Info->IsLoadFailed());
    EXPECT_EQ(Info->m_strNameIdentifier, "");
    EXPECT_FALSE(Info->m_StepFileName.IsValid());
    EXPECT_FALSE(Info->m_MenuRtc.IsValid());
    EXPECT_EQ(Info->m_strWinRtcIdentifier, "");
    EXPECT_EQ(Info->m_uCowCount, 0u);
    EXPECT_FALSE(Info->m_LevelUnlocked.IsValid());
}

TEST_F(CDataFilesTest, LevelAndMapLoadDeferredAndAtOnce)
{
    const std::string kLevel = kLevelHead + "Ship Data/A.ahsship\r\n";
    WriteResource("Data/A.ahsship", Rooted("Size 1 2\r\n"));
    // The same level text under two names, since the second round must read its file anew and not
    // be handed the level of the first.
    for (bool bDeferred : {false, true})
    {
        Manager().SetDeferredLoading(bDeferred);
        const std::string strName = bDeferred ? "Data/Deferred.ahslevel" : "Data/AtOnce.ahslevel";
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>(strName, kLevel);
        // Runs the queue in the second round. Loaded at once, the level is complete when Load
        // returns.
        for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
            Manager().Update(0.0f);
        ASSERT_NE(Level.Get(), nullptr);
        EXPECT_TRUE(Level->IsLoaded()) << bDeferred;
        EXPECT_TRUE(Level->GetMapData()->IsLoaded()) << bDeferred;
        EXPECT_TRUE(Level->GetShipData()->IsLoaded()) << bDeferred;
        EXPECT_EQ(Level->GetShipData()->m_Size, CFloat2(1.0f, 2.0f));
    }
    Manager().SetDeferredLoading(false);
}

// A file that names a missing one is refused where the name was read, saying
// which file and key named it: queued, the missing file's own failure would
// only say that it cannot be opened.
TEST_F(CDataFilesTest, AMissingFileIsToldByTheFileAndKeyThatNameIt)
{
    // The story file is a type of the progression loaders, which the fixture does not register.
    // The last line of the test takes them away again.
    ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetProgressionLoaderTypes()));
    // Each body names exactly one file that does not exist, in a list, in a single key and in a
    // list of steps. For the lists the key to be named is the block, since the entries have no key
    // that identifies them.
    const struct
    {
        const char* m_szFile;
        std::string m_strBody;
        const char* m_szKey;
    } kCases[] = {
        {"Data/Levels/L.ahslevel",
         kLevelHead + "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n1 Data/Missing.ahsalientemplate\r\n}\r\n",
         "AlienTemplates"},
        {"Data/Levels/C.ahslevel", "Map Data/Field.ahsmap\r\nCowTemplate Data/Missing.ahscowtemplate\r\n",
         "CowTemplate"},
        {"Data/Levels/Story.ahsprogression",
         "Steps\r\n{\r\nStep Data/Levels/One.ahslevelinfo\r\nStep Data/Missing.ahslevelinfo\r\n}\r\n", "Steps"},
    };
    // The first step's info exists, so that the second step is the only one that can fail. Its
    // StepFileName is kept as a name and loads nothing.
    WriteResource("Data/Levels/One.ahslevelinfo", Rooted("StepFileName Data/Levels/L.ahslevel\r\n"));
    for (bool bDeferred : {false, true})
    {
        Manager().SetDeferredLoading(bDeferred);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(std::string(Case.m_szFile) + (bDeferred ? " queued" : " at once"));
            WriteResource(Case.m_szFile, Rooted(Case.m_strBody));
            TestSupport::CAssertionRecorder Reports;
            TestSupport::CLogRecorder Log;
            std::string strMessage;
            try
            {
                // The handle ends with the try block, so it does not keep the refused resource
                // alive for the check further down.
                Engine::CResourceHandle Handle = Manager().LoadResource(Base::CFileName(Case.m_szFile));
                for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
                    Manager().Update(0.0f);
            }
            catch (const Base::CException& Refused)
            {
                strMessage = Refused.GetMessage();
            }
            // Queued, the failure is told once in the log, where it ran.
            for (const std::string& strLine : Log.m_Lines)
                if (strMessage.empty() && strLine.find("Load of ") != std::string::npos)
                    strMessage = strLine;
            EXPECT_NE(strMessage.find(Base::CFileName(Case.m_szFile).GetFullFileName()), std::string::npos)
                << strMessage;
            EXPECT_NE(strMessage.find(std::string("\"") + Case.m_szKey + "\" names "), std::string::npos)
                << strMessage;
            EXPECT_NE(strMessage.find("Missing."), std::string::npos) << strMessage;
            const Engine::CResourceHandle Refused = Manager().GetLoadedResource(Case.m_szFile);
            // Either outcome is right: the refused resource has gone from the manager, or it is
            // still known there but not loaded.
            EXPECT_TRUE(!Refused.IsValidHandle() || !Refused.GetResource()->IsLoaded());
        }
        // What the refused files had queued goes with them.
        while (Manager().IsLoading())
            Manager().Update(0.0f);
    }
    Manager().SetDeferredLoading(false);
    EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetProgressionLoaderTypes()));
}

TEST_F(CDataFilesTest, RegistrationRowsLeaveNoneOnRemoval)
{
    const char* const kLoaders[] = {"ahslevel", "ahsmap", "ahsbarn", "ahsship", "ahslevelinfo"};
    for (const char* szExtension : kLoaders)
        EXPECT_NE(Manager().GetLoaderManager()->FindInfo(Base::CCRCString(szExtension)), nullptr) << szExtension;
    // Savers first and then loaders, as in TearDown. Afterwards neither manager may know any of
    // the five extensions.
    EXPECT_TRUE(Manager().GetSaverManager()->Unregister(TD::GetDataFileSaverRows()));
    EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows()));
    for (const char* szExtension : kLoaders)
    {
        EXPECT_EQ(Manager().GetLoaderManager()->FindInfo(Base::CCRCString(szExtension)), nullptr) << szExtension;
        EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString(szExtension)), nullptr) << szExtension;
    }
    // Put back because TearDown removes the same rows and expects that to succeed.
    ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetDataFileLoaderRows()));
    ASSERT_TRUE(Manager().GetSaverManager()->Register(TD::GetDataFileSaverRows()));
}
TEST_F(CDataFilesTest, ReferencesRunInRequestOrderAtOnceAndBeforeTheLevelWhenQueued)
{
    const std::string kLevel = kLevelHead + "TowerTemplate Data/Tower.ahstowertemplate\r\n"
                                            "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n"
                                            "1 Data/Mook.ahsalientemplate\r\n}\r\n";
    // The order in which the level loader asks for its templates: cow, tower, then the aliens as
    // listed. The map is absent because only the loaders from TemplateStandIn write to this list.
    const std::vector<std::string> kRequestOrder = {"Data\\Cow.ahscowtemplate", "Data\\Tower.ahstowertemplate",
                                                    "Data\\Grunt.ahsalientemplate", "Data\\Mook.ahsalientemplate"};
    // The list is shared by all tests that use these loaders, so it is cleared before each load
    // that is to be compared.
    TemplateStandIn::Loads().clear();
    {
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/AtOnce.ahslevel", kLevel);
        ASSERT_NE(Level.Get(), nullptr);
        EXPECT_EQ(TemplateStandIn::Loads(), kRequestOrder);
    }
    TemplateStandIn::Loads().clear();
    Manager().SetDeferredLoading(true);
    {
        Engine::CTypedResourceHandle<TD::CLevelData> Level = Load<TD::CLevelData>("Data/Queued.ahslevel", kLevel);
        for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
        {
            // As long as something is queued the level itself is not done: what it refers to is
            // loaded first, and the level is marked as loaded with the last update.
            EXPECT_FALSE(Level->IsLoaded());
            Manager().Update(0.0f);
        }
        EXPECT_TRUE(Level->IsLoaded());
        // Each request goes to the front of the queue: the last one runs first.
        EXPECT_EQ(TemplateStandIn::Loads(), std::vector<std::string>(kRequestOrder.rbegin(), kRequestOrder.rend()));
    }
    Manager().SetDeferredLoading(false);
}

TEST_F(CDataFilesTest, LevelsNamingThemselvesOrEachOtherLoadOnceWithTheCycleReport)
{
    const std::string kExtra = "AdditionalResource\r\n{\r\nResource ";
    // Written before the loop, so that loading A finds it: A names B, and B names A again. The
    // level "Self" is the shortest form of the same circle.
    WriteResource("Data/B.ahslevel", Rooted(kLevelHead + kExtra + "Data/A.ahslevel\r\n}\r\n"));
    for (const char* szName : {"Data/Self.ahslevel", "Data/A.ahslevel"})
    {
        // The target is the level itself in the first round and B in the second. The level must
        // come out loaded, with the circle reported and not followed without end.
        const std::string strTarget = std::string(szName) == "Data/Self.ahslevel" ? szName : "Data/B.ahslevel";
        TestSupport::CAssertionRecorder Reports;
        Engine::CTypedResourceHandle<TD::CLevelData> Level =
            Load<TD::CLevelData>(szName, kLevelHead + kExtra + strTarget + "\r\n}\r\n");
        ASSERT_NE(Level.Get(), nullptr) << szName;
        EXPECT_TRUE(Level->IsLoaded()) << szName;
        EXPECT_TRUE(Reports.Contains("Resource loading cycle")) << szName;
    }
}

TEST(GameDataRegistration, TheStartedGameKnowsEveryDataFileType)
{
    // Runs the real start of the game, in contrast to the fixtures above, which register the rows
    // by hand. A type left out of the game's own registration would be noticed only here.
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // The save is the one binary type of version 2; level infos are never saved.
    for (const char* szExtension :
         {"ahslevel", "ahsmap", "ahsbarn", "ahsship", "ahscowtemplate", "ahsalientemplate", "ahsgeartemplate",
          "ahstowertemplate", "ahsobjecttemplate", "ahsobstacletemplate", "ahsbarneytemplate", "ahsgravetemplate",
          "ahszappertemplate", "ahstowerprojectile", "ahscratetemplate", "ahsactortemplate", "bhstyxsave",
          "ahslevelinfo"})
    {
        const std::string strExtension = szExtension;
        // The save differs from the others in both version and encoding, so one flag decides what
        // is expected of either.
        const bool bSave = strExtension == "bhstyxsave";
        const Engine::CResourceInfo* pLoader = Manager.GetLoaderManager()->FindInfo(Base::CCRCString(szExtension));
        ASSERT_NE(pLoader, nullptr) << szExtension;
        EXPECT_NE(pLoader->m_pLoader, nullptr) << szExtension;
        EXPECT_TRUE(pLoader->m_bHasHeader) << szExtension;
        EXPECT_EQ(pLoader->m_Version, bSave ? 2 : 1) << szExtension;
        EXPECT_EQ(pLoader->m_Encoding == Engine::ResourceEncoding::Binary, bSave) << szExtension;
        // An extension is the format and the type joined, as in "ahs" and "level". A row with a
        // slip in either part would be found by its extension and still describe another type.
        EXPECT_EQ(pLoader->m_strFormat + pLoader->m_strType, strExtension) << szExtension;
        const Engine::CResourceInfo* pSaver = Manager.GetSaverManager()->FindInfo(Base::CCRCString(szExtension));
        // Demands a saver for each type but the level info, and none for that one, in a single
        // comparison. An ASSERT, because what follows depends on it.
        ASSERT_EQ(pSaver != nullptr, strExtension != "ahslevelinfo") << szExtension;
        if (pSaver != nullptr)
        {
            EXPECT_NE(pSaver->m_pSaver, nullptr) << szExtension;
            // Loader and saver must agree on version and encoding, as what the one writes is what
            // the other has to read.
            EXPECT_EQ(pSaver->m_Version, pLoader->m_Version) << szExtension;
            EXPECT_EQ(pSaver->m_Encoding, pLoader->m_Encoding) << szExtension;
        }
    }
    EXPECT_EQ(Harness.Finish(), 0);
}
// A map with a fence, in the started game whose data hold a real material:
// the fence's rectangle and material load, and the saver writes the block
// after the grid's own keys, which a second load reads the same. Lookups
// descend into blocks, so a fence written before the grid's "Position" and
// "Size" gives the grid the fence's numbers.
TEST(MapFileFence, ReadWrittenAfterTheGridAndFoundFirstWhenBefore)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Engine::CResourceInfo* pInfo = Manager.GetLoaderManager()->FindInfo(Base::CCRCString("ahsmap"));
    ASSERT_NE(pInfo, nullptr);
    // Builds a complete file in memory, with the header that the loader row asks for, and loads it
    // from a stream, so the game's data folder stays untouched. Queued loading is off during the
    // call, so that the map is complete on return, and is on again afterwards.
    auto LoadMap = [&](const std::string& _strName, const std::string& _strBody) {
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        // The reader is given a buffer it may change, and File is const, hence the copy. It has to
        // outlive the reader, which works on it.
        Base::CBuffer Copy(File);
        Base::CStreamReader Reader(&Copy);
        Manager.SetDeferredLoading(false);
        Engine::CTypedResourceHandle<TD::CMapData> Map(Manager.LoadResourceFromStream(
            _strName, Base::CFileName(_strName.c_str()), Reader, Base::CCRCString("ahsmap"), uint32_t(File.GetSize())));
        Manager.SetDeferredLoading(true);
        return Map;
    };
    // The counterpart of LoadMap, giving the body without the header. LoadMap adds a header
    // itself, so the text can be passed straight back to it.
    auto Save = [&](const Engine::CResourceHandle& _Map) {
        Base::CBuffer Body;
        {
            Base::CStreamWriter Writer(&Body);
            Manager.GetSaverManager()->FindInfo(Base::CCRCString("ahsmap"))->m_pSaver->Save(_Map, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    };
    // The fence reaches 10 beyond the grid on each side: the grid covers 100 to 254 by 50 to 127,
    // and the fence 90 to 264 by 40 to 137. No number is shared, so it is plain whose values were
    // read.
    const std::string strFence = "Fence\r\n{\r\nPosition 90 40\r\nSize 174 97\r\n"
                                 "Material Data/Materials/Maps/Stonefield.ahsmaterial\r\n}\r\n";
    const std::string strMap(kMapBody);
    // The place of the tile block, where the fence is put in: after the grid's Position and Size,
    // which are then found before the fence's own.
    const size_t Tiles = strMap.find("Tiles\r\n");

    {
        const Engine::CTypedResourceHandle<TD::CMapData> After =
            LoadMap("Data/FenceAfter.ahsmap", Rooted(strMap.substr(0, Tiles) + strFence + strMap.substr(Tiles)));
        ASSERT_NE(After.Get(), nullptr);
        ASSERT_TRUE(After->IsLoaded());
        EXPECT_EQ(After->GetPosition(), CFloat2(100.0f, 50.0f));
        EXPECT_EQ(After->GetSize(), CFloat2(154.0f, 77.0f));
        EXPECT_EQ(After->m_FenceRect.m_Min, CFloat2(90.0f, 40.0f));
        // The file gives position and size, the map keeps two corners: 90 + 174 is 264 and 40 + 97
        // is 137.
        EXPECT_EQ(After->m_FenceRect.m_Max, CFloat2(264.0f, 137.0f));
        ASSERT_NE(After->m_FenceMaterial.Get(), nullptr);
        EXPECT_TRUE(After->m_FenceMaterial->IsLoaded());
        const std::string strSaved = Save(After);
        const size_t FenceAt =
            strSaved.find("\tFence \r\n\t{\r\n\t\tPosition 90 40\r\n\t\tSize 174 97\r\n\t\tMaterial ");
        EXPECT_NE(FenceAt, std::string::npos) << strSaved;
        // The block has to be written between the background and the tiles. Further up, ahead of
        // the grid's keys, it would give the grid its own numbers on the next load, as the case
        // below shows.
        EXPECT_LT(strSaved.find("\tBackground "), FenceAt);
        EXPECT_GT(strSaved.find("\tTiles "), FenceAt);
        const Engine::CTypedResourceHandle<TD::CMapData> Again = LoadMap("Data/FenceAgain.ahsmap", strSaved);
        ASSERT_NE(Again.Get(), nullptr);
        EXPECT_EQ(Save(Again), strSaved);

        // The same fence, now ahead of the grid's Position. The grid takes over 90 40 and 174 97,
        // while the fence reads its own block and stays right.
        const Engine::CTypedResourceHandle<TD::CMapData> Before =
            LoadMap("Data/FenceBefore.ahsmap",
                    Rooted("BackgroundSize 1024 768\r\n" + strFence + strMap.substr(strMap.find("Position"))));
        ASSERT_NE(Before.Get(), nullptr);
        ASSERT_TRUE(Before->IsLoaded());
        EXPECT_EQ(Before->GetPosition(), CFloat2(90.0f, 40.0f));
        EXPECT_EQ(Before->GetSize(), CFloat2(174.0f, 97.0f));
        EXPECT_EQ(Before->m_FenceRect.m_Min, CFloat2(90.0f, 40.0f));
    }
    EXPECT_EQ(Harness.Finish(), 0);
}

// With the real template files: a level, its map and its templates load
// together, deferred and at once, and the level holds them as templates.
class CLevelWithTemplatesTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    // Registers the game's own template loaders in place of kTemplateRows, so these template files
    // need real content with the keys their loaders read. No savers are registered, as nothing is
    // written back here.
    void SetUp() override
    {
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetDataFileLoaderRows()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetTemplateLoaderRows()));
        WriteResource("Data/Field.ahsmap", Rooted(kMapBody));
        WriteResource("Data/Daisy.ahscowtemplate", Rooted("ClassName Cow\r\nSpeed 2\r\n"));
        WriteResource("Data/Grunt.ahsalientemplate", Rooted("ClassName Grunt\r\nSpeed 0.5\r\nHitPoints 120\r\nThreat 2\r\n"));
        WriteResource("Data/Cannon.ahstowertemplate",
                      Rooted("ClassName CannonTower\r\nCoolDownDuration 2.5\r\nCost 30\r\nImpactPower 1\r\n"
                             "Range 2\r\nDamageRange 1.5\r\nOverclockDuration 4\r\nShootingDelay 0.75\r\n"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetTemplateLoaderRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }
};

TEST_F(CLevelWithTemplatesTest, LoadTogetherDeferredAndAtOnce)
{
    WriteResource("Data/Level.ahslevel",
                  Rooted("Map Data/Field.ahsmap\r\nCowTemplate Data/Daisy.ahscowtemplate\r\n"
                         "AvailableElements\r\n{\r\nData/Cannon.ahstowertemplate\r\n}\r\n"
                         "AlienTemplates\r\n{\r\n0 Data/Grunt.ahsalientemplate\r\n}\r\nWaves\r\n{\r\nW\r\n{\r\nK\r\n{\r\n"
                         "Time 1\r\nEntranceID -1\r\nTemplateID 0\r\n}\r\n}\r\n}\r\n"));
    for (bool bDeferred : {false, true})
    {
        Manager().SetDeferredLoading(bDeferred);
        // Declared inside the loop, so the level of the first round is let go before the second
        // one asks for the same file again.
        Engine::CTypedResourceHandle<TD::CLevelData> Level;
        try
        {
            Level = Manager().LoadResource(Base::CFileName("Data/Level.ahslevel"));
        }
        catch (const Base::CException& Refused)
        {
            // FAIL leaves the test with the refusal's message, which says which file and key were
            // wrong. An exception that got away would end the test with less to go on.
            FAIL() << Refused.GetMessage();
        }
        for (int i = 0; i < 10 && Manager().IsLoading(); ++i)
            Manager().Update(0.0f);
        ASSERT_NE(Level.Get(), nullptr) << bDeferred;
        ASSERT_TRUE(Level->IsLoaded()) << bDeferred;
        // Taking each template through its own handle type and checking that it is there shows
        // that the level holds a template of the right kind. The creep is reached through the
        // wave's key, so the link from TemplateID 0 to its file is covered as well.
        Engine::CTypedResourceHandle<TD::CCowTemplate> Cow(Level->GetCowTemplate());
        ASSERT_NE(Cow.Get(), nullptr);
        EXPECT_TRUE(Cow->IsLoaded());
        Engine::CTypedResourceHandle<TD::CCreepTemplate> Creep(Level->GetWave(0).GetKey(0).m_CreepTemplate);
        ASSERT_NE(Creep.Get(), nullptr);
        EXPECT_TRUE(Creep->IsLoaded());
        Engine::CTypedResourceHandle<TD::CTowerTemplate> Tower(Level->GetAvailableElements()[0]);
        ASSERT_NE(Tower.Get(), nullptr);
        EXPECT_TRUE(Level->GetMapData()->IsLoaded());
    }
    Manager().SetDeferredLoading(false);
}
} // namespace
