/*
 * Tests the registries that find a loader, saver or importer by file extension. Counting fakes
 * raise and lower one shared number, which shows whether a registry destroyed what it owned. The
 * fixtures start the registries, the tests add, replace, detach or remove entries, and shutdown
 * has to take back the registry's own entries and report those that others left. A recorder
 * collects the assertion reports, and fatal ones can be made to throw so that a test survives
 * them. The last test compares the engine's real type tables with a list written out by hand.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/app/AhsLocalizedTextLoader.h"
#include "engine/resources/ResourceImporter.h"
#include "engine/resources/ResourceImporterManager.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceTypeTable.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/data/Ahs2DCollisionLoader.h"
#include "engine/resources/data/Ahs2DCollisionSaver.h"
#include "engine/resources/data/AhsAnimationLoader.h"
#include "engine/resources/data/AhsAnimationSaver.h"
#include "engine/resources/data/AhsCompositeControllerDataLoader.h"
#include "engine/resources/data/AhsCompositeControllerDataSaver.h"
#include "engine/resources/data/AhsFontLoader.h"
#include "engine/resources/data/AhsFontSaver.h"
#include "engine/resources/data/AhsMaterialLoader.h"
#include "engine/resources/data/AhsMaterialSaver.h"
#include "engine/resources/data/AhsRtcLoader.h"
#include "engine/resources/data/AhsSkinDataLoader.h"
#include "engine/resources/data/AhsSkinDataSaver.h"
#include "engine/resources/data/AhsSoundMixDataLoader.h"
#include "engine/resources/data/AhsSoundMixDataSaver.h"
#include "engine/resources/data/AhsTrailLoader.h"
#include "engine/resources/data/AhsVfxDataLoader.h"
#include "engine/resources/data/ScriptProjectLoader.h"
#include "engine/resources/data/ShaderLoaders.h"
#include "engine/resources/decoders/SoundLoaders.h"
#include "engine/resources/decoders/TextureLoaders.h"
#include "engine/resources/formats/BhsMasterFileLoader.h"
#include "engine/resources/formats/BhsMasterFileSaver.h"
#include "engine/swf/SwfImporter.h"
#include "tests/support/TestSupport.h"

namespace
{
// Shared by the loader, saver and importer fakes: constructors raise it, destructors lower it. The
// fixtures set it to zero in SetUp, so a remainder at the end means that something was not
// destroyed.
int s_LiveObjects = 0;
// Keys of the loaders made by the factories, in the order they are destroyed.
std::vector<uint32_t> s_DestroyedKeys;

// A loader that loads nothing; the tests look only at its lifetime. Its key is 0 when made by hand
// and the extension's hash when made by CLoaderFactory, and the destructor records it so that the
// order of destruction can be read back.
class CCountedLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CCountedLoader, Engine::CResourceLoader)
public:
    explicit CCountedLoader(uint32_t _Key = 0) : m_Key(_Key) { ++s_LiveObjects; }
    ~CCountedLoader() override
    {
        --s_LiveObjects;
        s_DestroyedKeys.push_back(m_Key);
    }
    Engine::CResourceHandle CreateResource(const Base::CString&) override { return {}; }
    void Load(const Engine::CResourceHandle&, Base::CStreamReader&, uint32_t) override {}
    uint32_t m_Key;
};

// Savers are counted but carry no key, so the tests can tell how many are alive but not in which
// order they went.
class CCountedSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CCountedSaver, Engine::CResourceSaver)
public:
    CCountedSaver() { ++s_LiveObjects; }
    ~CCountedSaver() override { --s_LiveObjects; }
    void Save(const Engine::CResourceHandle&, Base::CStreamWriter&) override {}
};

// Import gives back an empty handle; the importer tests look only at when the object is made and
// destroyed.
class CCountedImporter : public Engine::CResourceImporter
{
public:
    CCountedImporter() { ++s_LiveObjects; }
    ~CCountedImporter() override { --s_LiveObjects; }
    Engine::CResourceHandle Import(Engine::CResourceImporterOptions*) override { return {}; }
};

// Hands the extension's hash to the loader as its key, which lets the shutdown test match
// destroyed loaders to table rows. Destroy deletes through the base pointer and still reaches the
// counting destructor, since that one is an override.
class CLoaderFactory : public Engine::CResourceLoaderFactory
{
public:
    using Engine::CResourceLoaderFactory::CResourceLoaderFactory;
    Engine::CResourceLoader* Create(const Base::CCRCString& _Extension) override
    {
        return new CCountedLoader(_Extension.GetValue());
    }
    void Destroy(Engine::CResourceLoader* _pLoader) override { delete _pLoader; }
};

// The extension is ignored, so the same fake saver serves any row.
class CSaverFactory : public Engine::CResourceSaverFactory
{
public:
    using Engine::CResourceSaverFactory::CResourceSaverFactory;
    Engine::CResourceSaver* Create(const Base::CCRCString&) override { return new CCountedSaver; }
    void Destroy(Engine::CResourceSaver* _pSaver) override { delete _pSaver; }
};

class CImporterFactory : public Engine::CResourceImporterFactory
{
public:
    using Engine::CResourceImporterFactory::CResourceImporterFactory;
    Engine::CResourceImporter* Create(const Base::CCRCString&) override
    {
        return new CCountedImporter;
    }
    void Destroy(Engine::CResourceImporter* _pImporter) override { delete _pImporter; }
};

using Engine::ResourceEncoding::Ascii;
using Engine::ResourceEncoding::Binary;
// Fills the loader column of a row, as S fills the saver column. A null in either column means
// that the row has nothing for that kind of registry, which then refuses it.
constexpr auto L = &Engine::NewLoaderFactory<CLoaderFactory>;
constexpr auto S = &Engine::NewSaverFactory<CSaverFactory>;

// The order and number of rows matter: the tests expect five infos, destruction in this order, and
// png at index 4. Two rows share the type animation so that a search by type has more than one
// hit.
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"bhsproj", Ascii, "bhs", "proj", 1, false, L, nullptr},
    {"ahsmaterial", Ascii, "ahs", "material", 1, true, L, nullptr},
    {"ahsanimation", Ascii, "ahs", "animation", 1, true, L, nullptr},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, L, nullptr},
    {"png", Binary, "", "png", 1, false, L, nullptr},
};
// Both extensions also have a loader row, so a removal on one side can be checked against the
// other. bhsproj and png are left out and serve as extensions unknown to the savers.
const Engine::CResourceTypeRow kSaverRows[] = {
    {"ahsmaterial", Ascii, "ahs", "material", 1, true, nullptr, S},
    {"bhsanimation", Binary, "bhs", "animation", 1, true, nullptr, S},
};

Base::CCRCString Key(const char* _szExtension)
{
    return Base::CCRCString(_szExtension);
}

// The new info owns its loader, which has key 0, and destroys it along with itself. The caller
// passes the info on to a registry.
Engine::CResourceInfo* NewLoaderInfo(const char* _szFormat, const char* _szType)
{
    return new Engine::CResourceInfo(Ascii, _szFormat, _szType, 1, true, new CCountedLoader,
                                     nullptr);
}

class ResourceRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before Init, because Init already makes objects that count: five loaders and two
        // savers, so a test starts at 7.
        s_LiveObjects = 0;
        ASSERT_TRUE(m_Loaders.Init());
        ASSERT_TRUE(m_Savers.Init());
    }
    // Also runs after tests that have shut the registries down themselves, so a second Shutdown
    // has to do no harm. The count is checked only after both, since loaders and savers share it.
    // An entry added by hand must be removed before this point, or its object is still counted.
    void TearDown() override
    {
        m_Savers.Shutdown();
        m_Loaders.Shutdown();
        EXPECT_EQ(s_LiveObjects, 0);
    }

    Engine::CResourceLoaderManager m_Loaders{kLoaderRows};
    Engine::CResourceSaverManager m_Savers{kSaverRows};
    // Exists before SetUp runs, so it also catches reports made during Init.
    TestSupport::CAssertionRecorder m_Reports;
};

TEST_F(ResourceRegistryTest, InitRegistersTheRowsAndLookupIsByExactExtension)
{
    EXPECT_EQ(m_Loaders.GetInfoCount(), 5u);
    EXPECT_EQ(m_Savers.GetInfoCount(), 2u);
    for (const Engine::CResourceTypeRow& Row : kLoaderRows)
    {
        SCOPED_TRACE(Row.m_szExtension);
        const Engine::CResourceInfo* pInfo = m_Loaders.FindInfo(Key(Row.m_szExtension));
        ASSERT_NE(pInfo, nullptr);
        // Holds because each extension in the table is its format followed by its type: ahs and
        // material give ahsmaterial, an empty format and png give png.
        EXPECT_EQ(pInfo->m_strFormat + pInfo->m_strType, Row.m_szExtension);
        EXPECT_EQ(pInfo->m_Encoding, Row.m_Encoding);
        EXPECT_EQ(pInfo->m_bHasHeader, Row.m_bHasHeader);
        EXPECT_EQ(pInfo->m_Version, 1);
        EXPECT_NE(pInfo->m_pLoader, nullptr);
        // A loader registry leaves the saver side of its infos null; the saver registry is checked
        // for the reverse below.
        EXPECT_EQ(pInfo->m_pSaver, nullptr);
        EXPECT_TRUE(pInfo->IsValid());
    }
    const Engine::CResourceInfo* pSaverInfo = m_Savers.FindInfo(Key("ahsmaterial"));
    ASSERT_NE(pSaverInfo, nullptr);
    EXPECT_EQ(pSaverInfo->m_pLoader, nullptr);
    EXPECT_NE(pSaverInfo->m_pSaver, nullptr);
    // The object is a CCountedSaver, so this passes only if the type test also accepts a base
    // class.
    EXPECT_TRUE(pSaverInfo->m_pSaver->IsTypeOf(Engine::CResourceSaver::GetStaticType()));

    // No case folding; no extension is the empty key; unknown is null.
    for (const char* szMissing : {"PNG", "AhsMaterial", "", "xyz"})
    {
        EXPECT_EQ(m_Loaders.FindInfo(Key(szMissing)), nullptr) << szMissing;
    }
    // These two are known to the loaders only; the registries do not share their entries.
    EXPECT_EQ(m_Savers.FindInfo(Key("png")), nullptr);
    EXPECT_EQ(m_Savers.FindInfo(Key("bhsproj")), nullptr);
    // Looking up an unknown extension is an ordinary question and must leave no report.
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(ResourceRegistryTest, LookupByFileName)
{
    struct Case
    {
        const char* m_szFile;
        bool m_bKnown;
        // Expected value of the header flag after the call. It is false for unknown files too.
        bool m_bHeader;
    };
    const Case Cases[] = {
        {"Data/Materials/Tower.ahsmaterial", true, true},
        {"Data/Scripts/Game.bhsproj", true, false},
        {"Data/Textures/Sky.png", true, false},
        {"Data/Textures/Sky.PNG", false, false},
        {"Data/Textures/Sky", false, false},
        {"Data/Levels/Level1.ahslevel", false, false},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.m_szFile);
        const Base::CFileName FileName(c.m_szFile);
        EXPECT_EQ(m_Loaders.FindInfo(FileName) != nullptr, c.m_bKnown);
        EXPECT_EQ(m_Loaders.HasInfo(FileName, nullptr), c.m_bKnown);
        // Starts as the opposite of what is expected, so the check passes only if HasInfo really
        // writes the flag. For Sky.PNG it starts as true and has to come back false, although the
        // file is unknown.
        bool bHeader = !c.m_bHeader;
        EXPECT_EQ(m_Loaders.HasInfo(FileName, &bHeader), c.m_bKnown);
        EXPECT_EQ(bHeader, c.m_bHeader);
    }
    EXPECT_EQ(Engine::GetExtensionKey(Base::CFileName("Data/Textures/Sky")).GetValue(), 0u);
    EXPECT_TRUE(m_Savers.HasInfo(Base::CFileName("a.ahsmaterial"), nullptr));
    EXPECT_FALSE(m_Savers.HasInfo(Base::CFileName("a.png"), nullptr));
}

TEST_F(ResourceRegistryTest, InfosByTypeComeInKeyOrder)
{
    // Fixes what the order below depends on: 0x238EED6C is less than 0x54103F9C, so bhsanimation
    // comes first although the table lists ahsanimation before it. If the hash changed, the test
    // would stop here.
    ASSERT_EQ(Base::CCRCString("bhsanimation").GetValue(), 0x238EED6Cu);
    ASSERT_EQ(Base::CCRCString("ahsanimation").GetValue(), 0x54103F9Cu);
    Base::CArray<Engine::CResourceInfo*> Infos;
    m_Loaders.FindInfosByType("animation", Infos);
    ASSERT_EQ(Infos.GetSize(), 2u);
    EXPECT_EQ(Infos[0], m_Loaders.FindInfo(Key("bhsanimation")));
    EXPECT_EQ(Infos[1], m_Loaders.FindInfo(Key("ahsanimation")));

    // Appends to what the caller has.
    m_Loaders.FindInfosByType("material", Infos);
    // The two animation infos from the first search plus one for material.
    EXPECT_EQ(Infos.GetSize(), 3u);

    Base::CArray<Engine::CResourceInfo*> None;
    // The type is compared with its case, so the capital letter finds nothing.
    m_Loaders.FindInfosByType("Animation", None);
    EXPECT_TRUE(None.IsEmpty());
}

TEST_F(ResourceRegistryTest, AddingAnExtensionTwiceReplacesTheFirstInfo)
{
    const int LiveBefore = s_LiveObjects;
    Engine::CResourceInfo* pSecond = NewLoaderInfo("ahs", "material");
    m_Loaders.AddResourceLoaderFactory("ahsmaterial", pSecond);
    // Reports carry both the failed condition and a message, and both texts are matched. Renaming
    // the map or the parameter in the registry therefore breaks this check.
    EXPECT_TRUE(m_Reports.Contains("m_ResourceInfo.Find(_extension) == m_ResourceInfo.End()"));
    EXPECT_TRUE(m_Reports.Contains("Loader for this extension already exists!"));
    EXPECT_EQ(m_Loaders.FindInfo(Key("ahsmaterial")), pSecond);
    // The count goes from 7 to 8 with the new loader and back to 7 when the replaced info is
    // destroyed with its own.
    EXPECT_EQ(s_LiveObjects, LiveBefore);

    // Cleared so that the checks below can be met only by the saver registry's reports.
    m_Reports.Clear();
    m_Savers.AddResourceSaverFactory(
        "ahsmaterial", new Engine::CResourceInfo(Ascii, "ahs", "material", 1, true, nullptr,
                                                 new CCountedSaver));
    EXPECT_TRUE(m_Reports.Contains("Saver for this extension already exists!"));
    EXPECT_TRUE(
        m_Reports.Contains("m_ResourceSaverInfo.Find(_extension) == m_ResourceSaverInfo.End()"));
}

TEST_F(ResourceRegistryTest, RemovingAnUnknownExtensionIsFatal)
{
    // With this in place a fatal report arrives as a CFatalThrown exception, so the test can look
    // at its text and go on.
    TestSupport::CFatalThrows Fatal;
    try
    {
        m_Loaders.RemoveResourceLoaderFactory("ahszrcci");
        // Reached only if the removal returned normally; FAIL then ends the test.
        FAIL() << "not fatal";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("oIter != m_ResourceInfo.End()"), std::string::npos);
    }
    // png has a loader row but no saver row, so to this registry it is an unknown extension.
    EXPECT_THROW(m_Savers.RemoveResourceSaverFactory("png"), TestSupport::CFatalThrown);
    // The recorder gets the report as well, even though it was also thrown.
    EXPECT_TRUE(m_Reports.Contains("oIter != m_ResourceSaverInfo.End()"));
}

// A type that both loads and saves has an info in each registry.
TEST_F(ResourceRegistryTest, RemovingALoaderLeavesTheSaverOfTheSameExtension)
{
    const int LiveBefore = s_LiveObjects;
    m_Loaders.RemoveResourceLoaderFactory("ahsmaterial");
    // Exactly one object goes: the loader belonging to the info. The saver for the same extension
    // still counts.
    EXPECT_EQ(s_LiveObjects, LiveBefore - 1);
    EXPECT_EQ(m_Loaders.FindInfo(Key("ahsmaterial")), nullptr);
    ASSERT_NE(m_Savers.FindInfo(Key("ahsmaterial")), nullptr);
    EXPECT_NE(m_Savers.FindInfo(Key("ahsmaterial"))->m_pSaver, nullptr);
}

TEST_F(ResourceRegistryTest, ShutdownReportsOnceWhatOthersLeftAndKeepsIt)
{
    Engine::CResourceInfo* pForgotten = NewLoaderInfo("ahs", "zrcci");
    m_Loaders.AddResourceLoaderFactory("ahszrcci", pForgotten);
    m_Loaders.Shutdown();
    // The five rows are removed without a word; only the entry added from outside is reported, and
    // it stays in the registry below.
    ASSERT_EQ(m_Reports.GetCount(), 1u);
    EXPECT_TRUE(m_Reports.Contains("m_ResourceInfo.IsEmpty()"));
    EXPECT_TRUE(m_Reports.Contains(
        "someone called AddResourceLoaderFactory without calling RemoveResourceLoaderFactory"));
    EXPECT_EQ(m_Loaders.GetInfoCount(), 1u);
    EXPECT_EQ(m_Loaders.FindInfo(Key("ahszrcci")), pForgotten);

    // Shutdown leaves this entry to whoever added it. Without the removal, TearDown would find it
    // again and its loader would still be counted.
    m_Loaders.RemoveResourceLoaderFactory("ahszrcci");
    m_Reports.Clear();
}

TEST_F(ResourceRegistryTest, ShutdownRemovesTheRowsInTableOrder)
{
    // The list is shared by the whole program and the loaders of earlier tests have added to it,
    // so it has to be emptied first.
    s_DestroyedKeys.clear();
    m_Loaders.Shutdown();
    std::vector<uint32_t> Expected;
    // The loaders' keys are the hashes of their extensions, so the expected list comes straight
    // from the table: bhsproj first, png last.
    for (const Engine::CResourceTypeRow& Row : kLoaderRows)
        Expected.push_back(Base::CCRCString(Row.m_szExtension).GetValue());
    EXPECT_EQ(s_DestroyedKeys, Expected);
    EXPECT_EQ(m_Loaders.GetInfoCount(), 0u);
}

TEST_F(ResourceRegistryTest, ShutdownSkipsEngineEntriesAlreadyGone)
{
    // Two ways for a row's entry to be gone before shutdown: png is removed and destroyed, bhsproj
    // is only detached. Shutdown has to pass over both without a report.
    m_Loaders.RemoveResourceLoaderFactory("png");
    // Fetched before the detach, because afterwards the registry can no longer find it.
    Engine::CResourceInfo* pDetached = m_Loaders.FindInfo(Key("bhsproj"));
    // The result is the number of entries taken out, 1 and then 0, so detaching an unknown
    // extension is not fatal as removing one is. The info is not destroyed, so the test has to
    // delete it, or its loader would still be counted in TearDown.
    EXPECT_EQ(m_Loaders.DetachInfo("bhsproj"), 1u);
    EXPECT_EQ(m_Loaders.DetachInfo("bhsproj"), 0u);
    EXPECT_EQ(m_Loaders.FindInfo(Key("bhsproj")), nullptr);
    delete pDetached;

    m_Savers.Shutdown();
    m_Loaders.Shutdown();
    EXPECT_EQ(m_Reports.GetCount(), 0u);
    EXPECT_EQ(m_Loaders.GetInfoCount(), 0u);
    EXPECT_EQ(m_Savers.GetInfoCount(), 0u);
}

// The public registration any library uses, on both registries: a row makes
// one entry with its own loader or saver, and only that row removes it.
TEST_F(ResourceRegistryTest, RowsRegisterAndUnregisterInEitherRegistry)
{
    // Both factory columns are filled, so the same rows can go into either registry.
    const Engine::CResourceTypeRow kRows[] = {
        {"ahsdeck", Ascii, "ahs", "deck", 2, true, L, S},
        {"bhsdeck", Binary, "bhs", "deck", 2, true, L, S},
    };
    struct Case
    {
        const char* m_szName;
        Engine::CResourceTypeRegistry* m_pRegistry;
        // The number of infos made by Init from the test tables, to which the registry must return
        // after the rows are taken out.
        size_t m_EngineCount;
    };
    for (const Case& c : {Case{"loaders", &m_Loaders, 5u}, Case{"savers", &m_Savers, 2u}})
    {
        SCOPED_TRACE(c.m_szName);
        const int LiveBefore = s_LiveObjects;
        ASSERT_TRUE(c.m_pRegistry->Register(kRows));
        // Two rows add two objects and not four, since a registry uses only the factory of its own
        // kind.
        EXPECT_EQ(s_LiveObjects, LiveBefore + 2);
        const Engine::CResourceInfo* pInfo = c.m_pRegistry->FindInfo(Base::CFileName("Data/Decks/Start.bhsdeck"));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_Version, 2);
        EXPECT_EQ(pInfo->m_Encoding, Binary);
        // Exactly one of the two pointers is set, and the registry's kind decides which.
        EXPECT_EQ(pInfo->m_pLoader != nullptr,
                  c.m_pRegistry->GetKind() == Engine::CResourceTypeRegistry::Kind::Loader);
        EXPECT_EQ(pInfo->m_pSaver != nullptr,
                  c.m_pRegistry->GetKind() == Engine::CResourceTypeRegistry::Kind::Saver);
        EXPECT_TRUE(c.m_pRegistry->Unregister(kRows[0]));
        EXPECT_TRUE(c.m_pRegistry->Unregister(kRows[1]));
        EXPECT_EQ(s_LiveObjects, LiveBefore);
        EXPECT_EQ(c.m_pRegistry->GetInfoCount(), c.m_EngineCount);
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(ResourceRegistryTest, RowsTheRegistryCannotTakeAreReportedAndSkipped)
{
    // Only the first row lacks a loader; the second has both factories. One call thus shows a
    // refused row and an accepted one, with false as the result for the whole table.
    const Engine::CResourceTypeRow kSaverOnly[] = {
        {"ahsdeck", Ascii, "ahs", "deck", 1, true, nullptr, S},
        {"ahsslot", Ascii, "ahs", "slot", 1, true, L, S},
    };
    EXPECT_FALSE(m_Loaders.Register(kSaverOnly));
    EXPECT_TRUE(m_Reports.Contains("The row has no factory for this registry (ahsdeck)"));
    EXPECT_EQ(m_Loaders.FindInfo(Key("ahsdeck")), nullptr);
    // The rest of the table still registers.
    EXPECT_NE(m_Loaders.FindInfo(Key("ahsslot")), nullptr);

    // An engine row registered again keeps the engine's entry, which
    // Shutdown still removes; a hand-added info is not a row's to remove.
    m_Reports.Clear();
    const Engine::CResourceInfo* pEngine = m_Loaders.FindInfo(Key("png"));
    // Index 4 is png. A row that meets an existing entry leaves it alone, whereas
    // AddResourceLoaderFactory replaces the old info.
    EXPECT_FALSE(m_Loaders.Register(kLoaderRows[4]));
    EXPECT_TRUE(m_Reports.Contains("Loader for this extension already exists! (png)"));
    EXPECT_EQ(m_Loaders.FindInfo(Key("png")), pEngine);
    m_Loaders.AddResourceLoaderFactory("ahsdeck", NewLoaderInfo("ahs", "deck"));
    m_Reports.Clear();
    // The extension matches, but the info now in the registry was added by hand, so the row may
    // not remove it.
    EXPECT_FALSE(m_Loaders.Unregister(kSaverOnly[0]));
    EXPECT_TRUE(m_Reports.Contains("This extension was registered by someone else (ahsdeck)"));
    // What was added by hand goes by the matching call, and the ahsslot row by Unregister.
    m_Loaders.RemoveResourceLoaderFactory("ahsdeck");
    EXPECT_TRUE(m_Loaders.Unregister(kSaverOnly[1]));
}

TEST(ResourceInfoTest, Validity)
{
    struct Case
    {
        const char* m_szType;
        uint16_t m_Version;
        bool m_bLoader;
        bool m_bValid;
    };
    // The first case is valid and each of the others breaks one condition: empty type, version 0,
    // neither loader nor saver.
    const Case Cases[] = {
        {"material", 1, true, true},
        {"", 1, true, false},
        {"material", 0, true, false},
        {"material", 1, false, false},
    };
    for (const Case& c : Cases)
    {
        // Lives for one pass of the loop and destroys its loader at the end of it.
        Engine::CResourceInfo Info(Ascii, "ahs", c.m_szType, c.m_Version, true,
                                   c.m_bLoader ? new CCountedLoader : nullptr, nullptr);
        EXPECT_EQ(Info.IsValid(), c.m_bValid) << c.m_szType << " " << c.m_Version;
    }
    // Three of the four cases made a loader, and all three have to be gone. There is no fixture
    // here to reset the counter, so this also relies on the tests run before it leaving the count
    // at zero.
    EXPECT_EQ(s_LiveObjects, 0);
}

// The manager brings its own factories, swf among them. There is no TearDown, so each test has to
// call Shutdown itself.
class ResourceImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_LiveObjects = 0;
        ASSERT_TRUE(m_Importers.Init());
    }

    Engine::CResourceImporterManager m_Importers;
    TestSupport::CAssertionRecorder m_Reports;
};

TEST_F(ResourceImporterTest, OneImporterPerExtensionUntilItsFactoryGoes)
{
    Engine::CResourceImporterOptions Options;
    Options.m_FileName = Base::CFileName("Data/Anims/Tower.swf");
    Engine::CResourceImporter* pFirst = m_Importers.GetImporter(Options);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->IsTypeOf(Engine::CSwfImporter::GetStaticType()));
    Options.m_FileName = Base::CFileName("Data/Anims/Cow.swf");
    // Importers are kept by extension and not by file, so Cow.swf gets the same object as
    // Tower.swf and the count stays at 1. Callers share it.
    EXPECT_EQ(m_Importers.GetImporter(Options), pFirst);
    EXPECT_EQ(m_Importers.GetImporterCount(), 1u);

    // Takes the importer made by the factory along with it. A pointer such as pFirst must not be
    // used after this.
    m_Importers.RemoveResourceImporterFactory("swf");
    EXPECT_EQ(m_Importers.GetImporterCount(), 0u);

    TestSupport::CFatalThrows Fatal;
    try
    {
        m_Importers.GetImporter("swf");
        FAIL() << "not fatal";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("factoryIter != m_ResourceImporterFactories.End()"),
                  std::string::npos);
        EXPECT_NE(Thrown.m_strReport.find("No ImporterFactory found for file with this extension"),
                  std::string::npos);
    }
    // Removing the same factory a second time is fatal, as it is for loaders and savers.
    EXPECT_THROW(m_Importers.RemoveResourceImporterFactory("swf"), TestSupport::CFatalThrown);
    EXPECT_TRUE(m_Reports.Contains("oIter != m_ResourceImporterFactories.End()"));
    m_Importers.Shutdown();
}

TEST_F(ResourceImporterTest, ShutdownDestroysImportersAndReportsLeftFactories)
{
    m_Importers.AddResourceImporterFactory("fla", new CImporterFactory("fla"));
    m_Importers.GetImporter("fla");
    m_Importers.GetImporter("swf");
    // Two importers are alive, but only the one for fla is a counting fake; the one for swf is the
    // engine's own class.
    EXPECT_EQ(s_LiveObjects, 1);

    m_Importers.AddResourceImporterFactory("fla", new CImporterFactory("fla"));
    EXPECT_TRUE(m_Reports.Contains("Importer for this extension already exists!"));
    // fla and swf; the second factory for fla adds no entry of its own.
    EXPECT_EQ(m_Importers.GetFactoryCount(), 2u);

    m_Reports.Clear();
    m_Importers.Shutdown();
    EXPECT_EQ(s_LiveObjects, 0);
    EXPECT_EQ(m_Importers.GetImporterCount(), 0u);
    // The manager takes back its own swf factory, so only the fla factory added by this test is
    // left to report.
    ASSERT_EQ(m_Reports.GetCount(), 1u);
    EXPECT_TRUE(m_Reports.Contains("m_ResourceImporterFactories.IsEmpty()"));
    EXPECT_TRUE(m_Reports.Contains("someone called AddResourceImporterFactory without calling "
                                   "RemoveResourceImporterFactory"));
    EXPECT_EQ(m_Importers.GetFactoryCount(), 1u);
    // Factories stay registered through Shutdown until whoever added them removes them, and
    // removal still works afterwards.
    m_Importers.RemoveResourceImporterFactory("fla");
}
} // namespace

namespace
{
// One row of the engine's type table as the registries must hold it.
struct SEngineType
{
    const char* m_szExtension;
    Engine::ResourceEncoding::Type m_Encoding;
    const char* m_szFormat;
    const char* m_szType;
    uint16_t m_Version;
    bool m_bHasHeader;
    // Exact type of the object that the row's factory has to make; a class derived from it would
    // not match.
    Base::CTypeID m_Class;
};

// _Made is the type of the loader or saver found in the info. A failed ASSERT_NE returns only from
// this function, so the caller's loop goes on with the next row.
void ExpectRegistered(const Engine::CResourceInfo* _pInfo, const SEngineType& _Expected, Base::CTypeID _Made)
{
    ASSERT_NE(_pInfo, nullptr);
    EXPECT_EQ(_pInfo->m_strFormat, _Expected.m_szFormat);
    EXPECT_EQ(_pInfo->m_strType, _Expected.m_szType);
    EXPECT_EQ(_pInfo->m_Version, _Expected.m_Version);
    EXPECT_EQ(_pInfo->m_Encoding, _Expected.m_Encoding);
    EXPECT_EQ(_pInfo->m_bHasHeader, _Expected.m_bHasHeader);
    EXPECT_TRUE(_Made == _Expected.m_Class);
}
} // namespace

TEST(EngineTypeTableTest, EveryLoaderAndSaverRowIsRegisteredInOrderWithItsClassAndVersion)
{
    using namespace Engine;
    using ResourceEncoding::Ascii;
    using ResourceEncoding::Binary;
    // Written out separately from the engine's tables, so a row added, moved or changed there has
    // to be changed here too. Rows with an empty format have no header; bhsproj is the one row
    // that has a format and still no header.
    const SEngineType kLoaders[] = {
        {"bhsproj", Ascii, "bhs", "proj", 1, false, CScriptProjectLoader::GetStaticType()},
        {"ahsmaterial", Ascii, "ahs", "material", 1, true, CAhsMaterialLoader::GetStaticType()},
        {"ahsskin", Ascii, "ahs", "skin", 1, true, CAhsSkinDataLoader::GetStaticType()},
        {"ahsanimation", Ascii, "ahs", "animation", 1, true, CAhsAnimationLoader::GetStaticType()},
        {"bhsanimation", Binary, "bhs", "animation", 1, true, CBhsAnimationLoader::GetStaticType()},
        {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true,
         CAhsCompositeControllerDataLoader::GetStaticType()},
        {"ahs2dcollision", Ascii, "ahs", "2dcollision", 1, true, CAhs2DCollisionLoader::GetStaticType()},
        {"ahsfont", Ascii, "ahs", "font", 1, true, CAhsFontLoader::GetStaticType()},
        {"pssource", Ascii, "", "pssource", 1, false, CPixelShaderSourceLoader::GetStaticType()},
        {"psobject", Binary, "", "psobject", 1, false, CPixelShaderObjectLoader::GetStaticType()},
        {"vssource", Ascii, "", "vssource", 1, false, CVertexShaderSourceLoader::GetStaticType()},
        {"vsobject", Binary, "", "vsobject", 1, false, CVertexShaderObjectLoader::GetStaticType()},
        {"ahssoundmixdata", Ascii, "ahs", "soundmixdata", 1, true, CAhsSoundMixDataLoader::GetStaticType()},
        {"ahslocalizedtexts", Ascii, "ahs", "localizedtexts", 1, true, CAhsLocalizedTextLoader::GetStaticType()},
        {"ahsvfx", Ascii, "ahs", "vfx", 1, true, CAhsVfxDataLoader::GetStaticType()},
        {"ahsrtc", Ascii, "ahs", "rtc", 1, true, CAhsRtcLoader::GetStaticType()},
        {"ahstrail", Ascii, "ahs", "trail", 1, true, CAhsTrailLoader::GetStaticType()},
        {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true, CBhsMasterFileLoader::GetStaticType()},
        {"wav", Binary, "", "wav", 1, false, CWaveLoader::GetStaticType()},
        {"ogg", Binary, "", "ogg", 1, false, COggLoader::GetStaticType()},
        {"bmp", Binary, "", "bmp", 1, false, CBmpLoader::GetStaticType()},
        {"dds", Binary, "", "dds", 1, false, CDdsLoader::GetStaticType()},
        {"jpg", Binary, "", "jpg", 1, false, CJpgLoader::GetStaticType()},
        {"png", Binary, "", "png", 1, false, CPngLoader::GetStaticType()},
        {"tga", Binary, "", "tga", 1, false, CTgaLoader::GetStaticType()},
    };
    // Every extension here also has a loader row with the same encoding, format, type, version and
    // header flag; only the class differs.
    const SEngineType kSavers[] = {
        {"ahsmaterial", Ascii, "ahs", "material", 1, true, CAhsMaterialSaver::GetStaticType()},
        {"ahsskin", Ascii, "ahs", "skin", 1, true, CAhsSkinDataSaver::GetStaticType()},
        {"ahsanimation", Ascii, "ahs", "animation", 1, true, CAhsAnimationSaver::GetStaticType()},
        {"bhsanimation", Binary, "bhs", "animation", 1, true, CBhsAnimationSaver::GetStaticType()},
        {"ahscompositecontroller", Ascii, "ahs", "compositecontroller", 1, true,
         CAhsCompositeControllerDataSaver::GetStaticType()},
        {"ahs2dcollision", Ascii, "ahs", "2dcollision", 1, true, CAhs2DCollisionSaver::GetStaticType()},
        {"ahsfont", Ascii, "ahs", "font", 1, true, CAhsFontSaver::GetStaticType()},
        {"ahssoundmixdata", Ascii, "ahs", "soundmixdata", 1, true, CAhsSoundMixDataSaver::GetStaticType()},
        {"bhsmasterfile", Binary, "bhs", "masterfile", 1, true, CBhsMasterFileSaver::GetStaticType()},
    };
    // The tables list the rows in the order they are registered (and removed).
    auto Extensions = [](auto&& _Rows) {
        // Takes the engine's rows as well as the local arrays, as both have an extension member.
        // Copying into strings makes the comparison go by text and not by pointer, and it covers
        // length and order at once.
        std::vector<std::string> Names;
        for (const auto& Row : _Rows)
            Names.emplace_back(Row.m_szExtension);
        return Names;
    };
    EXPECT_EQ(Extensions(GetEngineLoaderTypes()), Extensions(kLoaders));
    EXPECT_EQ(Extensions(GetEngineSaverTypes()), Extensions(kSavers));

    // Created before the registries, so that reports from Init, the lookups and Shutdown all reach
    // the last check.
    TestSupport::CAssertionRecorder Reports;
    // Made without a table of rows, unlike in the fixture above, so the registries fill themselves
    // from the engine's own.
    CResourceLoaderManager Loaders;
    CResourceSaverManager Savers;
    ASSERT_TRUE(Loaders.Init());
    ASSERT_TRUE(Savers.Init());
    EXPECT_EQ(Loaders.GetInfoCount(), std::size(kLoaders));
    EXPECT_EQ(Savers.GetInfoCount(), std::size(kSavers));
    for (const SEngineType& Row : kLoaders)
    {
        SCOPED_TRACE(Row.m_szExtension);
        const CResourceInfo* pInfo = Loaders.FindInfo(Base::CCRCString(Row.m_szExtension));
        // The arguments are evaluated before ExpectRegistered can check anything, so info and
        // loader are tested for null here. A missing loader becomes a null type ID, which then
        // fails the class comparison.
        ExpectRegistered(pInfo, Row, pInfo != nullptr && pInfo->m_pLoader != nullptr ? pInfo->m_pLoader->GetType()
                                                                                     : Base::CTypeID(nullptr));
    }
    for (const SEngineType& Row : kSavers)
    {
        SCOPED_TRACE(Row.m_szExtension);
        const CResourceInfo* pInfo = Savers.FindInfo(Base::CCRCString(Row.m_szExtension));
        ExpectRegistered(pInfo, Row, pInfo != nullptr && pInfo->m_pSaver != nullptr ? pInfo->m_pSaver->GetType()
                                                                                    : Base::CTypeID(nullptr));
    }
    Savers.Shutdown();
    Loaders.Shutdown();
    // Zero reports means that no row met an existing entry and none was left behind at shutdown.
    EXPECT_EQ(Reports.GetCount(), 0u);
}
