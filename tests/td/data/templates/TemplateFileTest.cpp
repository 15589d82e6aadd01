/*
 * Checks the text files of the actor templates through the real loaders and savers: each test
 * writes a file into a temporary data folder, loads it through the resource manager and looks at
 * the fields, the log or the text saved again. The fixture registers the modifier and template
 * types and writes the files that templates refer to before a test body runs. Complete sample
 * files and their expected saved texts come from the fixtures and golden folders, while defaults,
 * units and errors use short bodies written in place. Some tests also switch the manager to
 * deferred loading or put a text table in place.
 */
#include "td/data/templates/AhsTemplateLoaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/app/Localizer.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/resources/ResourceInfo.h"
#include "game/modifiers/AhsModifierLoader.h"
#include "game/modifiers/ModifierData.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/HostApplication.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;

namespace
{
// A file that cannot be opened is a test failure that names the path, and the caller goes on with
// an empty text. Binary mode keeps line ends as they are in the file.
std::string ReadText(const std::filesystem::path& _Path)
{
    std::ifstream File(_Path, std::ios::binary);
    EXPECT_TRUE(File.good()) << _Path;
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// Holds "fixtures" with the input files and "golden" with the texts expected from the saver.
std::filesystem::path Folder()
{
    return std::filesystem::path(OSTRAVEL_TEST_FIXTURES) / "data" / "templates";
}

// The saver writes CR LF; the reviewed texts are kept with plain line ends.
std::string WithoutCarriageReturns(std::string _strText)
{
    std::erase(_strText, '\r');
    return _strText;
}

// A mono 16-bit PCM Wave file of a few silent samples.
std::string MakeWave()
{
    // Puts the lowest byte first, as Wave files need, whatever the byte order of the machine:
    // 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto Le32 = [](uint32_t _u) {
        return std::string{static_cast<char>(_u), static_cast<char>(_u >> 8), static_cast<char>(_u >> 16),
                           static_cast<char>(_u >> 24)};
    };
    auto Le16 = [](uint16_t _u) { return std::string{static_cast<char>(_u), static_cast<char>(_u >> 8)}; };
    // Sixteen bytes are eight samples of 16 bits.
    const std::string strSamples(16, '\0');
    // The first size counts everything after itself: 4 bytes for "WAVE", 24 for the format block,
    // 8 for the data block's header, then the samples. That is 36 + 16 = 52 here. The byte rate is
    // 22050 samples of 2 bytes, 44100.
    return "RIFF" + Le32(36 + static_cast<uint32_t>(strSamples.size())) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) +
           Le32(22050) + Le32(44100) + Le16(2) + Le16(16) + "data" + Le32(static_cast<uint32_t>(strSamples.size())) +
           strSamples;
}

// Runs every test on a data folder of its own with the template and modifier types registered.
// Load() writes a file and then loads it by name, so the whole path through the manager is used.
// Save() calls the saver directly and gives the body without a file header, ready to be passed to
// Load() again.
class TemplateFileTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        ResourceDataFixtures::CDataFolderTest::SetUp();
        // Templates can name modifier files, so the modifier loaders have to be registered as
        // well.
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetModifierLoaderTypes()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetTemplateLoaderRows()));
        ASSERT_TRUE(Manager().GetSaverManager()->Register(TD::GetTemplateSaverRows()));
        // This only puts files in place. They are loaded when a template that names them is.
        WriteDependencies();
    }
    void TearDown() override
    {
        // The types are taken out in reverse order of SetUp, before the base fixture is torn down.
        EXPECT_TRUE(Manager().GetSaverManager()->Unregister(TD::GetTemplateSaverRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetTemplateLoaderRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetModifierLoaderTypes()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // Writes the bytes just as given, for the image and sound files that are not in the text
    // format.
    void WriteRaw(const std::string& _strName, const std::string& _strBytes)
    {
        // Drops the leading "Data/", since the test's folder stands for the data folder itself:
        // "Data/Sounds/Moo.wav" lands in Sounds/Moo.wav below it. The name therefore has to begin
        // with those five characters.
        const std::filesystem::path Path = std::filesystem::path(m_Dir.GetPath()) / _strName.substr(5);
        // Opening a file for writing does not create its folders.
        std::filesystem::create_directories(Path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(Path, std::ios::binary).write(_strBytes.data(), static_cast<std::streamsize>(_strBytes.size()));
    }

    // The files the fixtures name, of every type a template refers to.
    void WriteDependencies()
    {
        // Borrows a real image from the program's own Data folder. The path climbs four levels:
        // two from data/templates to the fixtures folder and two more above that.
        WriteRaw("Data/Textures/Cow.png", ReadText(Folder() / ".." / ".." / ".." / ".." / "Data" / "Fonts" / "Sans.png"));
        WriteResource("Data/Materials/Cow.ahsmaterial", "ROOT\n{\nDiffuse Data/Textures/Cow.png\nUV 0 0 1 1\n}\n");
        WriteResource("Data/Materials/Hurt.ahsmaterial", "ROOT\n{\nDiffuse Data/Textures/Cow.png\nUV 0 0 0.5 0.5\n}\n");
        // The smallest useful skin, one triangle: one face needs three indices, and each of the
        // three vertices has an entry in Joints that names a joint of the skeleton.
        WriteResource("Data/Skins/Cow.ahsskin",
                      "ROOT\n{\nFaceCount 1\nVertexCount 3\nJoints Body/Head,Body/Head,Body/Head\nSkeleton\n{\n"
                      "Body 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n{\nBody/Head 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}\n"
                      "Indices 0,1,2\n"
                      "Vertices 0 0 0;0 0 1;0 0;4294967295;1,16 0 0;0 0 1;1 0;4294967295;1,0 16 0;0 0 1;0 1;"
                      "4294967295;1\nDiffuse Data/Materials/Cow.ahsmaterial\n}\n");
        // Walk and Idle are separate files with different lengths, so a template can hold two
        // distinct animations.
        WriteResource("Data/Anims/Walk.ahsanimation", "ROOT\n{\nLength 1\n}\n");
        WriteResource("Data/Anims/Idle.ahsanimation", "ROOT\n{\nLength 2\n}\n");
        WriteResource("Data/Shapes/Cow.ahs2dcollision", "ROOT\n{\nDisk\n{\nCenter 0 0\nRadius 4\n}\n}\n");
        WriteResource("Data/Effects/Spark.ahstrail", "ROOT\n{\nSampleLifeTime 0.5\nMaxSampleCount 10\nSampleSize 8 8\n}\n");
        WriteResource("Data/Effects/Boom.ahsvfx", "ROOT\n{\nAnimation Data/Anims/Walk.ahsanimation\n}\n");
        WriteResource("Data/Modifiers/Slow.ahsmodifier", "ROOT\n{\nType SpeedDebuff\nDuration 2\n}\n");
        WriteRaw("Data/Sounds/Moo.wav", MakeWave());
        // An actor template of the plain type. The bad input cases use it where a tower expects a
        // projectile.
        WriteResource("Data/Templates/Wave.ahsactortemplate",
                      "ROOT\n{\nClassName ShockWave\nSkin Data/Skins/Cow.ahsskin\n}\n");
        // These are copied from the fixtures as they stand. Grunt, Cog and Drill also serve the
        // bad input cases, as files that load well but belong to the wrong family for the key
        // naming them.
        for (const char* szName : {"Grunt.ahsalientemplate", "Cog.ahsgeartemplate", "Drill.ahsobjecttemplate",
                                   "Ball.ahstowerprojectile"})
            WriteResource(std::string("Data/Templates/") + szName, ReadText(Folder() / "fixtures" / szName));
    }

    // Writes the file first and then loads it under the same name. With deferred loading on, the
    // handle can come back before the resource is filled, and the caller has to update the manager
    // until IsLoading() is false.
    template <class T>
    CTypedResourceHandle<T> Load(const std::string& _strName, const std::string& _strBody)
    {
        WriteResource(_strName, _strBody);
        return Manager().LoadResource(Base::CFileName(_strName));
    }

    // The body the extension's saver writes.
    std::string Save(const Engine::CResourceHandle& _Resource)
    {
        // The saver is found by the resource's file name, so this works for resources loaded from
        // a file with a registered extension.
        const Engine::IResource* pResource = _Resource.GetResource();
        const Engine::CResourceInfo* pInfo =
            pResource != nullptr ? Manager().GetSaverManager()->FindInfo(pResource->GetFileName()) : nullptr;
        EXPECT_NE(pInfo, nullptr);
        // EXPECT_NE records the failure but does not stop the function, so the null pointer has to
        // be caught here.
        if (pInfo == nullptr)
            return "";
        Base::CBuffer Body;
        {
            // The writer goes out of scope before Body is read, so nothing it does at its end
            // comes too late.
            Base::CStreamWriter Writer(&Body);
            pInfo->m_pSaver->Save(_Resource, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    }

    // The message of the load error the file gives, empty when it loads.
    std::string LoadError(const std::string& _strName, const std::string& _strBody)
    {
        // Records the assertion reports raised while this function runs. The caller looks only at
        // the exception's message.
        TestSupport::CAssertionRecorder Reports;
        WriteResource(_strName, _strBody);
        try
        {
            // The returned handle is dropped at once, so this function keeps no hold on the
            // resource whether it loads or not.
            Manager().LoadResource(Base::CFileName(_strName));
        }
        catch (const Base::CException& Error)
        {
            // Only Base::CException counts as a load error. An exception of another type leaves
            // this function and fails the test.
            return Error.GetMessage();
        }
        return "";
    }
};

// One sample file for each of the twelve template extensions. The same names are used below both
// fixtures and golden, so a new entry needs a file in each.
const char* const kFamilies[] = {
    "Shield.ahsactortemplate", "Cannon.ahstowertemplate", "Ball.ahstowerprojectile", "Grunt.ahsalientemplate",
    "Daisy.ahscowtemplate",    "Cog.ahsgeartemplate",     "Drill.ahsobjecttemplate", "Rock.ahsobstacletemplate",
    "Tomb.ahsgravetemplate",   "Barney.ahsbarneytemplate", "Box.ahscratetemplate",   "Zap.ahszappertemplate",
};
} // namespace

TEST_F(TemplateFileTest, EveryTypeIsAhsTextWithHeaderAndHasLoaderAndSaver)
{
    const struct
    {
        const char* m_szExtension;
        // The type is the extension without its leading "ahs", which is the format. The rows stand
        // in the order of the registration tables, because they are compared index by index.
        const char* m_szType;
    } kRows[] = {
        {"ahscowtemplate", "cowtemplate"},       {"ahsalientemplate", "alientemplate"},
        {"ahsgeartemplate", "geartemplate"},     {"ahstowertemplate", "towertemplate"},
        {"ahsobjecttemplate", "objecttemplate"}, {"ahsobstacletemplate", "obstacletemplate"},
        {"ahsbarneytemplate", "barneytemplate"}, {"ahsgravetemplate", "gravetemplate"},
        {"ahszappertemplate", "zappertemplate"}, {"ahstowerprojectile", "towerprojectile"},
        {"ahscratetemplate", "cratetemplate"},   {"ahsactortemplate", "actortemplate"},
    };
    // The sizes are asserted before the loop, which uses one index for all three tables.
    ASSERT_EQ(TD::GetTemplateLoaderRows().size(), std::size(kRows));
    ASSERT_EQ(TD::GetTemplateSaverRows().size(), std::size(kRows));
    for (size_t i = 0; i < std::size(kRows); ++i)
    {
        SCOPED_TRACE(kRows[i].m_szExtension);
        EXPECT_STREQ(TD::GetTemplateLoaderRows()[i].m_szExtension, kRows[i].m_szExtension);
        EXPECT_STREQ(TD::GetTemplateSaverRows()[i].m_szExtension, kRows[i].m_szExtension);
        // The casts give both managers their common base type, which the braced list needs to have
        // a single element type.
        for (Engine::CResourceTypeRegistry* pRegistry :
             {static_cast<Engine::CResourceTypeRegistry*>(Manager().GetLoaderManager()),
              static_cast<Engine::CResourceTypeRegistry*>(Manager().GetSaverManager())})
        {
            // Looked up by extension in the live registry, so this also shows that the
            // registration in SetUp took effect.
            const Engine::CResourceInfo* pInfo = pRegistry->FindInfo(Base::CCRCString(kRows[i].m_szExtension));
            ASSERT_NE(pInfo, nullptr);
            EXPECT_TRUE(pInfo->m_bHasHeader);
            EXPECT_EQ(pInfo->m_strFormat, "ahs");
            EXPECT_EQ(pInfo->m_strType, kRows[i].m_szType);
        }
    }
}

// Load, save and load again give the same text; the first save is the
// reviewed text beside the fixture.
TEST_F(TemplateFileTest, EveryTypeRoundTripsAndSavesItsReviewedText)
{
    // Only the presence of the variable counts: any value, even 0, rewrites the golden files.
    const bool bUpdate = std::getenv("OSTRAVEL_UPDATE_GOLDEN") != nullptr;
    for (const char* szName : kFamilies)
    {
        SCOPED_TRACE(szName);
        const std::string strName = std::string("Data/Templates/") + szName;
        // Loaded as the general resource type, since the list runs over twelve different template
        // classes.
        Engine::CResourceHandle First = Load<Engine::IResource>(strName, ReadText(Folder() / "fixtures" / szName));
        ASSERT_TRUE(First.IsValidHandle());
        ASSERT_TRUE(First.GetResource()->IsLoaded());
        const std::string strSaved = Save(First);
        const std::filesystem::path Golden = Folder() / "golden" / (std::string(szName) + ".txt");
        // The golden file is rewritten before it is compared, so an updating run compares the
        // saver's text with itself. The changed files then have to be read by a person.
        if (bUpdate)
            std::ofstream(Golden, std::ios::binary) << WithoutCarriageReturns(strSaved);
        EXPECT_EQ(WithoutCarriageReturns(strSaved), ReadText(Golden));

        // The copy gets another path, so it is a resource of its own and not the one already
        // loaded.
        const std::string strCopy = std::string("Data/Copies/") + szName;
        Engine::CResourceHandle Second = Load<Engine::IResource>(strCopy, strSaved);
        ASSERT_TRUE(Second.IsValidHandle());
        // Compared with carriage returns included. If the saver lost a field or the loader read it
        // differently, the second text would not match the first.
        EXPECT_EQ(Save(Second), strSaved);
    }
}

TEST_F(TemplateFileTest, FixturesFillEveryField)
{
    auto Tower = Load<TD::CTowerTemplate>("Data/Templates/Cannon.ahstowertemplate",
                                          ReadText(Folder() / "fixtures" / "Cannon.ahstowertemplate"));
    ASSERT_NE(Tower.Get(), nullptr);
    EXPECT_EQ(Tower->GetClassName(), "CannonTower");
    EXPECT_EQ(Tower->GetParams().m_iImpactPower, -3);
    EXPECT_EQ(Tower->GetParams().m_iAOEPower, 1);
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fDownDuration, 10.0f);
    EXPECT_EQ(Tower->GetCost(), 30u);
    EXPECT_FALSE(Tower->IsBuiltOnEmptyTile());
    // The tile kinds a file lists are joined into one set of bits, so the expected value is the
    // flags combined with a bitwise or.
    EXPECT_EQ(Tower->GetCanBeBuiltOn(), TD::CTileFlag::Buildable().GetValue() | TD::CTileFlag::Tower().GetValue());
    EXPECT_EQ(Tower->GetCannotBeBuiltOn(), TD::CTileFlag::Path().GetValue() | TD::CTileFlag::Pasture().GetValue());
    // Entry names are free, and the same file twice gives two entries.
    ASSERT_EQ(Tower->GetModifiersToPlace().size(), 2u);
    // Both entries give the same modifier, which shows that a repeated file is not dropped from
    // the list.
    EXPECT_EQ(Tower->GetModifiersToPlace()[0], Tower->GetModifiersToPlace()[1]);
    EXPECT_EQ(Tower->m_strDamageIdentifier, "CANNON_DAMAGE");
    EXPECT_TRUE(Tower->GetDeckPreview().IsValidHandle());
    EXPECT_TRUE(Tower->GetGeneratedObjectTemplate().IsValidHandle());
    ASSERT_TRUE(Tower->GetFiredObjectTemplate().IsValidHandle());
    // Without the key a projectile has size 1 by 1, so 0.5 shows that the projectile's own file
    // was read through the tower.
    EXPECT_FLOAT_EQ(Tower->GetFiredObjectTemplate()->GetSize().x, 0.5f);

    auto Shield = Load<TD::CTDActorTemplate>("Data/Templates/Shield.ahsactortemplate",
                                             ReadText(Folder() / "fixtures" / "Shield.ahsactortemplate"));
    ASSERT_NE(Shield.Get(), nullptr);
    // A later animation of the same name replaces the earlier one.
    ASSERT_EQ(Shield->GetAnimations().size(), 2u);
    // "Walk" ends up with the same animation as "Idle", because its later entry took the place of
    // the first.
    EXPECT_EQ(Shield->GetAnimation("Walk"), Shield->GetAnimation("Idle"));
    EXPECT_FALSE(Shield->GetAnimation("Run").IsValidHandle());
    // Counted again after asking for "Run": looking up an unknown name must not add an entry.
    EXPECT_EQ(Shield->GetAnimations().size(), 2u);
    // Sounds by the entry's value; "Loop" true in any case, digits are false;
    // an entry without "FileName" is skipped.
    bool bLoop = false;
    // The flag starts as false, so true can only come from the lookup. The next lookup has to set
    // it back to false.
    EXPECT_TRUE(Shield->GetSound("Moo", &bLoop).IsValidHandle());
    EXPECT_TRUE(bLoop);
    EXPECT_TRUE(Shield->GetSound("Bell", &bLoop).IsValidHandle());
    EXPECT_FALSE(bLoop);
    // Set to true by hand, so that the check below shows a failed lookup leaving the caller's flag
    // alone.
    bLoop = true;
    EXPECT_FALSE(Shield->GetSound("Skipped", &bLoop).IsValidHandle());
    EXPECT_TRUE(bLoop);
    EXPECT_EQ(Shield->GetSounds().size(), 2u);
    // No text table runs here: the texts are kept as read.
    EXPECT_TRUE(Shield->GetTextIndices().empty());
    // Both texts of the file wait here, because this test sets up no localizer for them to go to.
    EXPECT_EQ(Shield->GetPendingTexts().GetSize(), 2u);
    ASSERT_TRUE(Shield->GetAdditionalResource().IsValidHandle());
    // Named after the name the template was requested under.
    EXPECT_EQ(Shield->GetAdditionalResource()->GetName(), Shield->GetName() + "ExtraData");
    EXPECT_EQ(Shield->GetAdditionalResource()->GetResources().GetSize(), 2u);

    auto Grave = Load<TD::CGraveTemplate>("Data/Templates/Tomb.ahsgravetemplate",
                                          ReadText(Folder() / "fixtures" / "Tomb.ahsgravetemplate"));
    ASSERT_NE(Grave.Get(), nullptr);
    EXPECT_FLOAT_EQ(Grave->GetDestructionTime(), 3.0f);
    EXPECT_EQ(Grave->m_uSquadCount, 3u);
    // The handle is valid only if the alien's file could be found and belongs to the expected
    // family.
    EXPECT_TRUE(Grave->m_AlienTemplate.IsValidHandle());
    auto Crate = Load<TD::CCrateTemplate>("Data/Templates/Box.ahscratetemplate",
                                          ReadText(Folder() / "fixtures" / "Box.ahscratetemplate"));
    ASSERT_NE(Crate.Get(), nullptr);
    EXPECT_TRUE(Crate->m_ObjectTemplate.IsValidHandle());
    auto Obstacle = Load<TD::CObstacleTemplate>("Data/Templates/Rock.ahsobstacletemplate",
                                                ReadText(Folder() / "fixtures" / "Rock.ahsobstacletemplate"));
    ASSERT_NE(Obstacle.Get(), nullptr);
    // Only the name of the destructing object is kept; nothing is loaded for it.
    EXPECT_EQ(Obstacle->GetDestructingObject(), Base::CFileName("Data/Templates/Drill.ahsobjecttemplate"));
    // Asks only for what is already loaded, without starting a load itself.
    EXPECT_FALSE(Manager().GetLoadedResource("Data/Templates/Drill.ahsobjecttemplate").IsValidHandle());
}

// The units of the files: one tile is 77 pixels, speeds in tiles per second.
TEST_F(TemplateFileTest, WorkedValues)
{
    // These bodies have no ROOT block yet. The loop below wraps each of them.
    const std::string strCommon = "ClassName X\nSkin Data/Skins/Cow.ahsskin\n";
    // Shared by the two tower cases. It holds all the keys a tower needs, so that only the value
    // under test matters.
    const std::string strTower = strCommon + "ImpactPower 1\nRange 2.5\nDamageRange 1.5\nOverclockDuration 1\n"
                                             "ShootingDelay 1\n";
    const struct
    {
        const char* m_szWhat;
        const char* m_szName;
        std::string m_strBody;
        // Reads the one field under test from the loaded template, so cases of different classes
        // can share a loop.
        std::function<float(const Engine::CResourceHandle&)> m_Value;
        float m_fExpected;
        // The line the saver must write for that field, without its leading tab and line end.
        const char* m_szSaved;
    } kCases[] = {
        {"tower range keeps whole tiles", "Data/W/T1.ahstowertemplate", strTower,
         [](const Engine::CResourceHandle& _H) {
             // The file says 2.5, but the field holds whole tiles: the value becomes 2, and saving
             // gives "Range 2", not 2.5.
             return static_cast<float>(CTypedResourceHandle<TD::CTowerTemplate>(_H)->GetParams().m_uRange);
         },
         2.0f, "Range 2"},
        {"damage range in pixels", "Data/W/T2.ahstowertemplate", strTower,
         [](const Engine::CResourceHandle& _H) {
             // Unlike the range, this is turned into pixels: 1.5 tiles * 77 = 115.5. Saving
             // divides again and gives back 1.5.
             return CTypedResourceHandle<TD::CTowerTemplate>(_H)->GetParams().m_fDamageRange;
         },
         115.5f, "DamageRange 1.5"},
        {"projectile speed", "Data/W/P.ahstowerprojectile", "Speed 2\n",
         [](const Engine::CResourceHandle& _H) {
             // 2 tiles per second * 77 = 154 pixels per second.
             return CTypedResourceHandle<TD::CTowerProjectileTemplate>(_H)->GetSpeed();
         },
         154.0f, "Speed 2"},
        {"creep speed", "Data/W/C.ahsalientemplate", strCommon + "Speed 0.5\nHitPoints 1\nThreat 1\n",
         [](const Engine::CResourceHandle& _H) {
             // 0.5 * 77 = 38.5. Half a tile checks that the fraction survives the conversion.
             return CTypedResourceHandle<TD::CCreepTemplate>(_H)->GetValues().m_fSpeed;
         },
         38.5f, "Speed 0.5"},
        {"cow speed", "Data/W/Cow.ahscowtemplate", strCommon + "Speed 2\n",
         [](const Engine::CResourceHandle& _H) { return CTypedResourceHandle<TD::CCowTemplate>(_H)->GetSpeed(); },
         154.0f, "Speed 2"},
        {"gear grab range", "Data/W/G.ahsgeartemplate", strCommon + "GearValue 1\nLifeTime 1\nGrabRange 0.5\n",
         [](const Engine::CResourceHandle& _H) {
             // The grab range is a length and not a speed, but uses the same factor: 0.5 * 77 =
             // 38.5.
             return CTypedResourceHandle<TD::CGearTemplate>(_H)->GetParams().m_fGrabRange;
         },
         38.5f, "GrabRange 0.5"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        Engine::CResourceHandle Handle = Load<Engine::IResource>(Case.m_szName, "ROOT\n{\n" + Case.m_strBody + "}\n");
        ASSERT_TRUE(Handle.IsValidHandle());
        EXPECT_FLOAT_EQ(Case.m_Value(Handle), Case.m_fExpected);
        // The tab in front and the line end behind pin down the whole line. Without them "Range 2"
        // would also be found in "DamageRange 2" or "Range 2.5".
        EXPECT_NE(Save(Handle).find(std::string("\t") + Case.m_szSaved + "\r\n"), std::string::npos) << Save(Handle);
    }
}

// Every form a number of the format takes still loads: signs, a bare point,
// the exponents "%g" writes, and a fraction in a whole number, dropped.
TEST_F(TemplateFileTest, NumbersInEveryFormOfTheFormatLoad)
{
    // One file holds all the forms: "+30" with a sign, "2." and ".5" with a point at the end or
    // the start, "1e+001" with zeroes in the exponent and "2.5E-1" with a capital E.
    auto Tower = Load<TD::CTowerTemplate>(
        "Data/N/T.ahstowertemplate",
        "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\nCost +30\nImpactPower -3\nRange 2.\n"
        "DamageRange .5\nOverclockDuration 1e+001\nDownDuration 2.5E-1\nShootingDelay 0.75\n}\n");
    ASSERT_NE(Tower.Get(), nullptr);
    EXPECT_EQ(Tower->GetCost(), 30u);
    EXPECT_EQ(Tower->GetParams().m_iImpactPower, -3);
    EXPECT_EQ(Tower->GetParams().m_uRange, 2u);
    // ".5" is half a tile, and 0.5 * 77 = 38.5 pixels.
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fDamageRange, 38.5f);
    // "1e+001" is 1 * 10, zeroes in the exponent change nothing. "2.5E-1" below is 2.5 / 10 =
    // 0.25.
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fOverclockDuration, 10.0f);
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fDownDuration, 0.25f);
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fShootingDelay, 0.75f);
}

// Keys no table names change nothing and are said, by file and key; the
// names of list entries and the keys inside them are free.
TEST_F(TemplateFileTest, UnknownKeysAreIgnoredWithAWarningNamingFileAndKey)
{
    // Created before the first load, so it sees the warnings of both files.
    TestSupport::CLogRecorder Log;
    // "Walky" and "Any" are names chosen by the file inside lists and must pass without a warning.
    // "Cots" and "BogusKey" stand among the template's own keys and must not.
    auto Object = Load<TD::CDeckObjectTemplate>(
        "Data/U/Drill.ahsobjecttemplate",
        "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\nAnimations\n{\nWalky Data/Anims/Walk.ahsanimation\n}\n"
        "SFX\n{\nAny Moo\n{\nFileName Data/Sounds/Moo.wav\nLoop true\n}\n}\nCots 30\nBogusKey 12\n}\n");
    ASSERT_NE(Object.Get(), nullptr);
    // The misspelled "Cots 30" is not taken for "Cost", so the cost stays at its default of 0.
    EXPECT_EQ(Object->GetCost(), 0u);
    auto Ball = Load<TD::CTowerProjectileTemplate>("Data/U/Ball.ahstowerprojectile",
                                                   "ROOT\n{\nSpeeed 3\nClassName X\n}\n");
    ASSERT_NE(Ball.Get(), nullptr);
    EXPECT_FLOAT_EQ(Ball->GetSpeed(), 1.0f);

    // The messages print the file name with backslashes although it was asked for with forward
    // ones. "ClassName" is a known key for actors but not for a projectile, so it is reported for
    // Ball.
    for (const char* szLine : {"Data\\U\\Drill.ahsobjecttemplate: unknown key \"Cots\" ignored",
                               "Data\\U\\Drill.ahsobjecttemplate: unknown key \"BogusKey\" ignored",
                               "Data\\U\\Ball.ahstowerprojectile: unknown key \"Speeed\" ignored",
                               "Data\\U\\Ball.ahstowerprojectile: unknown key \"ClassName\" ignored"})
        EXPECT_EQ(Log.Count(szLine), 1u) << szLine;
    // Two keys in each of the two files make four. A higher count would mean that one of the free
    // names had been reported as well.
    EXPECT_EQ(Log.Count("unknown key"), 4u);
    EXPECT_EQ(Log.Count("[Warning]"), 4u);
}

// A file of many unknown keys (a damaged or foreign one) tells the first
// few by name and the rest in one line, not one line each.
TEST_F(TemplateFileTest, ManyUnknownKeysAreToldInAFewLines)
{
    // Only ClassName is known here. The actor still loads without a skin, so the flood of unknown
    // keys is all there is to report.
    std::string strBody = "ROOT\n{\nClassName X\n";
    for (int i = 0; i < 2000; ++i)
        strBody += "Junk" + std::to_string(i) + " 1\n";
    TestSupport::CLogRecorder Log;
    auto Actor = Load<TD::CTDActorTemplate>("Data/U/Junk.ahsactortemplate", strBody + "}\n");
    ASSERT_NE(Actor.Get(), nullptr);
    EXPECT_EQ(Actor->GetClassName(), "X");
    // The very first key is among those told by name.
    EXPECT_EQ(Log.Count("unknown key \"Junk0\" ignored"), 1u);
    EXPECT_LE(Log.Count("[Warning]"), 20u);
    // 2000 keys less the 1984 counted here leaves 16 told by name. With the closing line that
    // makes 17 warnings, within the limit of 20 above.
    EXPECT_EQ(Log.Count("and 1984 more unknown keys ignored"), 1u);
}

TEST_F(TemplateFileTest, AbsentKeysKeepTheDefaults)
{
    // The block is left open on purpose: each text below adds its keys and then the closing brace.
    const std::string strCommon = "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\n";
    // Gives just the keys a tower cannot do without. The others, such as AOEPower, DownDuration
    // and Cost, are left to their defaults.
    auto Tower = Load<TD::CTowerTemplate>("Data/D/T.ahstowertemplate",
                                          strCommon + "ImpactPower 2\nRange 1\nDamageRange 0\nOverclockDuration 1\n"
                                                      "ShootingDelay 1\n}\n");
    ASSERT_NE(Tower.Get(), nullptr);
    EXPECT_EQ(Tower->GetParams().m_iAOEPower, 1);
    EXPECT_FLOAT_EQ(Tower->GetParams().m_fDownDuration, 10.0f);
    EXPECT_FLOAT_EQ(Tower->GetCoolDownDuration(), 1.0f);
    EXPECT_TRUE(Tower->IsBuiltOnEmptyTile());
    EXPECT_EQ(Tower->GetCost(), 0u);
    EXPECT_FALSE(Tower->GetFiredObjectTemplate().IsValidHandle());
    // Without a game running there is no dismantling gear to take.
    EXPECT_FALSE(Tower->GetGearTemplate().IsValidHandle());
    // The saver writes plain values even when the file never had them, so AOEPower and
    // DownDuration appear. A reference that is not set, such as FiredObjectTemplate, is left out
    // entirely.
    const std::string strTower = Save(Tower);
    EXPECT_NE(strTower.find("AOEPower 1"), std::string::npos);
    EXPECT_NE(strTower.find("DownDuration 10"), std::string::npos);
    EXPECT_EQ(strTower.find("FiredObjectTemplate"), std::string::npos);
    EXPECT_EQ(strTower.find("SFX"), std::string::npos);
    // An empty block: the key without entries.
    EXPECT_NE(strTower.find("\tAnimations \r\n"), std::string::npos) << strTower;

    // A projectile has no required keys, so an empty block is a valid file.
    auto Projectile = Load<TD::CTowerProjectileTemplate>("Data/D/P.ahstowerprojectile", "ROOT\n{\n}\n");
    ASSERT_NE(Projectile.Get(), nullptr);
    EXPECT_FLOAT_EQ(Projectile->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(Projectile->GetMaxLifeTime(), 1.0f);
    EXPECT_EQ(Projectile->GetSize(), CFloat2(1.0f, 1.0f));
    EXPECT_FALSE(Projectile->GetMaterial().IsValidHandle());

    auto Creep = Load<TD::CCreepTemplate>("Data/D/C.ahsalientemplate",
                                          strCommon + "Speed 1\nHitPoints 1\nThreat 1\n}\n");
    ASSERT_NE(Creep.Get(), nullptr);
    EXPECT_TRUE(Creep->m_bAppearsInPreview);
    // An identifier that was not given is left out of the saved text too.
    EXPECT_EQ(Save(Creep).find("ResistanceIdentifier"), std::string::npos);

    auto Gear = Load<TD::CGearTemplate>("Data/D/G.ahsgeartemplate",
                                        strCommon + "GearValue 3\nLifeTime 2\nGrabRange 1\n}\n");
    ASSERT_NE(Gear.Get(), nullptr);
    // The default is -1, a value the saver writes out like any other.
    EXPECT_FLOAT_EQ(Gear->GetParams().m_fAlertTime, -1.0f);
    EXPECT_NE(Save(Gear).find("AlertTime -1\r\n"), std::string::npos);

    // The alien template is given because this grave is saved below, and the saver refuses a grave
    // without one.
    auto Grave = Load<TD::CGraveTemplate>("Data/D/Gr.ahsgravetemplate",
                                          strCommon + "AlienTemplate Data/Templates/Grunt.ahsalientemplate\n}\n");
    ASSERT_NE(Grave.Get(), nullptr);
    EXPECT_EQ(Grave->m_uSquadCount, 10u);
    EXPECT_EQ(Grave->m_uAlienPerSquad, 1u);
    EXPECT_FLOAT_EQ(Grave->m_fTimeBeforeFirstSquad, 0.0f);
    EXPECT_FLOAT_EQ(Grave->m_fTimeBetween2Squads, 2.0f);
    EXPECT_FLOAT_EQ(Grave->m_fTimeBetween2Aliens, 0.5f);
    const std::string strGrave = Save(Grave);
    // The order of the keys in the saved text is fixed, and the time between squads stands before
    // their number.
    EXPECT_LT(strGrave.find("TimeBetween2Squads"), strGrave.find("SquadCount"));

    auto Barney = Load<TD::CBarneyTemplate>("Data/D/B.ahsbarneytemplate", strCommon + "}\n");
    ASSERT_NE(Barney.Get(), nullptr);
    EXPECT_EQ(Save(Barney).find("GeneratedCog"), std::string::npos);

    // There is no ClassName here: a zapper loads without one, unlike the plain actor template.
    auto Zapper = Load<TD::CZapperTemplate>("Data/D/Z.ahszappertemplate",
                                            "ROOT\n{\nSkin Data/Skins/Cow.ahsskin\n}\n");
    ASSERT_NE(Zapper.Get(), nullptr);
    EXPECT_FLOAT_EQ(Zapper->m_fDPS, 1.0f);
    EXPECT_FLOAT_EQ(Zapper->m_fOverheatTime, 1.0f);
    const std::string strZapper = Save(Zapper);
    EXPECT_LT(strZapper.find("DownTime"), strZapper.find("DPS"));
    EXPECT_EQ(strZapper.find("Trail"), std::string::npos);
}

// Damaged files are refused with an error naming the file and the key, and
// the template is left unloaded.
TEST_F(TemplateFileTest, BadInputIsALoadErrorNamingFileAndKey)
{
    // Without braces, since the loop adds the ROOT block around each body.
    const std::string strCommon = "ClassName X\nSkin Data/Skins/Cow.ahsskin\n";
    // Lacks ShootingDelay on purpose. The case NoDelay uses it as it stands, and others append the
    // delay, good or bad.
    const std::string strTower = strCommon + "ImpactPower 1\nRange 1\nDamageRange 1\nOverclockDuration 1\n";
    const struct
    {
        const char* m_szName;
        // Mostly one wrong value among good ones. 4294967295 is the largest number 32 bits can
        // hold, so refusing it for GearValue and SquadCount shows limits below that of the type.
        std::string m_strBody;
        // The key the error has to quote. Some bodies also lack keys that come later: WordRange
        // has no DamageRange, OverclockDuration or ShootingDelay, yet "Range" must be the one
        // named, so the loader has to refuse it before it misses the others.
        const char* m_szKey;
    } kCases[] = {
        {"Data/B/NoClass.ahsactortemplate", "Skin Data/Skins/Cow.ahsskin\n", "ClassName"},
        {"Data/B/NoDelay.ahstowertemplate", strTower, "ShootingDelay"},
        {"Data/B/NoImpact.ahstowertemplate", strCommon + "Range 1\nDamageRange 1\nOverclockDuration 1\nShootingDelay 1\n",
         "ImpactPower"},
        {"Data/B/NoSpeed.ahsalientemplate", strCommon + "HitPoints 1\nThreat 1\n", "Speed"},
        {"Data/B/NoThreat.ahsalientemplate", strCommon + "Speed 1\nHitPoints 1\n", "Threat"},
        {"Data/B/NoSpeed.ahscowtemplate", strCommon, "Speed"},
        {"Data/B/NoValue.ahsgeartemplate", strCommon + "LifeTime 1\nGrabRange 1\n", "GearValue"},
        {"Data/B/NaN.ahstowertemplate", strTower + "ShootingDelay nan\n", "ShootingDelay"},
        {"Data/B/Negative.ahstowertemplate", strTower + "ShootingDelay 1\nCoolDownDuration -1\n", "CoolDownDuration"},
        {"Data/B/Inf.ahsalientemplate", strCommon + "Speed 1\nHitPoints inf\nThreat 1\n", "HitPoints"},
        {"Data/B/Negative.ahsgravetemplate", strCommon + "TimeBetween2Aliens -0.5\n", "TimeBetween2Aliens"},
        {"Data/B/NaN.ahszappertemplate", "DownTime NAN\n", "DownTime"},
        {"Data/B/NaN.ahstowerprojectile", "MaxLifeTime -2\n", "MaxLifeTime"},
        {"Data/B/WrongSkin.ahsactortemplate", "ClassName X\nSkin Data/Anims/Walk.ahsanimation\n", "Skin"},
        {"Data/B/WrongAlien.ahsgravetemplate", strCommon + "AlienTemplate Data/Templates/Cog.ahsgeartemplate\n",
         "AlienTemplate"},
        {"Data/B/WrongObject.ahscratetemplate", strCommon + "ObjectTemplate Data/Templates/Grunt.ahsalientemplate\n",
         "ObjectTemplate"},
        {"Data/B/WrongCog.ahsbarneytemplate", strCommon + "GeneratedCog Data/Templates/Drill.ahsobjecttemplate\n",
         "GeneratedCog"},
        {"Data/B/WrongFired.ahstowertemplate", strTower + "ShootingDelay 1\nFiredObjectTemplate Data/Templates/Wave.ahsactortemplate\n",
         "FiredObjectTemplate"},
        {"Data/B/WrongModifier.ahsobjecttemplate",
         strCommon + "ModifiersToPlace\n{\nModifier Data/Anims/Walk.ahsanimation\n}\n", "ModifiersToPlace"},
        {"Data/B/NoLoader.ahsactortemplate", strCommon + "CollisionData Data/Shapes/Cow.unknown\n", "CollisionData"},
        // Numbers outside what their key can hold.
        {"Data/B/NegativeCost.ahsobjecttemplate", strCommon + "Cost -30\n", "Cost"},
        {"Data/B/Unpayable.ahstowertemplate", strTower + "ShootingDelay 1\nCost 9999\n", "Cost"},
        {"Data/B/NegativeRange.ahstowertemplate", strCommon + "ImpactPower 1\nRange -1\nDamageRange 1\n", "Range"},
        {"Data/B/HugePower.ahstowertemplate", strCommon + "ImpactPower 99999999999\n", "ImpactPower"},
        {"Data/B/NegativeSpeed.ahsalientemplate", strCommon + "Speed -1\nHitPoints 1\nThreat 1\n", "Speed"},
        {"Data/B/NegativeLife.ahsalientemplate", strCommon + "Speed 1\nHitPoints -5\nThreat 1\n", "HitPoints"},
        // An alien that never arrives or is dead from the start: its field could never end.
        {"Data/B/StandingStill.ahsalientemplate", strCommon + "Speed 0\nHitPoints 1\nThreat 1\n", "Speed"},
        {"Data/B/BornDead.ahsalientemplate", strCommon + "Speed 1\nHitPoints 0\nThreat 1\n", "HitPoints"},
        {"Data/B/HugeThreat.ahsalientemplate", strCommon + "Speed 1\nHitPoints 1\nThreat 1e38\n", "Threat"},
        {"Data/B/NaNSpeed.ahscowtemplate", strCommon + "Speed nan\n", "Speed"},
        {"Data/B/HugeValue.ahsgeartemplate", strCommon + "GearValue 4294967295\n", "GearValue"},
        {"Data/B/EndlessSquads.ahsgravetemplate", strCommon + "SquadCount 4294967295\n", "SquadCount"},
        {"Data/B/NegativeDPS.ahszappertemplate", "DPS -1\n", "DPS"},
        {"Data/B/NaNSize.ahstowerprojectile", "Size nan 1\n", "Size"},
        // A tower may fire a shot every frame: one that never moves, or
        // stays up for an hour, piles shots up in the air.
        {"Data/B/StandingShot.ahstowerprojectile", "Speed 0\n", "Speed"},
        {"Data/B/EndlessShot.ahstowerprojectile", "MaxLifeTime 3600\n", "MaxLifeTime"},
        // Values that are not entirely a number: none may load as 0 (a free
        // tower, no delay between shots) or as its leading digits.
        {"Data/B/NaNCost.ahsobjecttemplate", strCommon + "Cost nan\n", "Cost"},
        {"Data/B/InfiniteRange.ahstowertemplate", strCommon + "ImpactPower 1\nRange inf\n", "Range"},
        {"Data/B/ExponentRange.ahstowertemplate", strCommon + "ImpactPower 1\nRange 1e38\n", "Range"},
        {"Data/B/WordRange.ahstowertemplate", strCommon + "ImpactPower 1\nRange lots\n", "Range"},
        {"Data/B/WordDelay.ahstowertemplate", strTower + "ShootingDelay fast\n", "ShootingDelay"},
        {"Data/B/TrailingPower.ahstowertemplate", strCommon + "ImpactPower 12abc\n", "ImpactPower"},
        {"Data/B/TrailingSpeed.ahscowtemplate", strCommon + "Speed 2 tiles\n", "Speed"},
        {"Data/B/HexValue.ahsgeartemplate", strCommon + "GearValue 0x10\n", "GearValue"},
        {"Data/B/SignOnly.ahsgravetemplate", strCommon + "SquadCount -\n", "SquadCount"},
        {"Data/B/NoDigits.ahszappertemplate", "DownTime .\n", "DownTime"},
        {"Data/B/EmptyLife.ahstowerprojectile", "MaxLifeTime\n", "MaxLifeTime"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        // An empty message means that the file loaded, and then both searches below fail.
        const std::string strError = LoadError(Case.m_szName, "ROOT\n{\n" + Case.m_strBody + "}\n");
        // The expected name goes through CFileName as well, so the two agree on the form of the
        // path.
        EXPECT_NE(strError.find(Base::CFileName(Case.m_szName).GetFullFileName()), std::string::npos) << strError;
        // The quotes are part of the search, so "DamageRange" in a message does not pass for
        // "Range".
        EXPECT_NE(strError.find(std::string("\"") + Case.m_szKey + "\""), std::string::npos) << strError;
        // Nothing held it, so it is gone; never loaded either way.
        const Engine::CResourceHandle Refused = Manager().GetLoadedResource(Case.m_szName);
        // Either outcome is accepted: the resource is gone, or it still exists but does not count
        // as loaded.
        EXPECT_TRUE(!Refused.IsValidHandle() || !Refused.GetResource()->IsLoaded());
    }
}

TEST_F(TemplateFileTest, SavingWithoutWhatTheFormatNeedsIsRefused)
{
    // Keeps the assertion reports of the refused saves for the length of the test.
    TestSupport::CAssertionRecorder Reports;
    const struct
    {
        const char* m_szName;
        const char* m_szBody;
        // The one key the saver needs and the file does not give. All four files load without it,
        // so the loader asks for less than the saver.
        const char* m_szKey;
    } kCases[] = {
        {"Data/S/NoSkin.ahsactortemplate", "ROOT\n{\nClassName X\n}\n", "Skin"},
        {"Data/S/NoAlien.ahsgravetemplate", "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\n}\n",
         "AlienTemplate"},
        {"Data/S/NoObject.ahscratetemplate", "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\n}\n",
         "ObjectTemplate"},
        {"Data/S/NoSkin.ahszappertemplate", "ROOT\n{\n}\n", "Skin"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        Engine::CResourceHandle Handle = Load<Engine::IResource>(Case.m_szName, Case.m_szBody);
        // Loading has to succeed first, otherwise the exception below could not be put down to the
        // saver.
        ASSERT_TRUE(Handle.IsValidHandle());
        try
        {
            Save(Handle);
            // Reached only when Save() returned without throwing.
            ADD_FAILURE() << "saved";
        }
        catch (const Base::CException& Error)
        {
            EXPECT_NE(Error.GetMessage().find(std::string("\"") + Case.m_szKey + "\""), std::string::npos);
        }
    }
}

// A template naming itself, or two naming each other, load once: the request
// that closes the cycle is reported and gets no handle.
TEST_F(TemplateFileTest, CyclesLoadOnceWithTheCycleReport)
{
    // Both ways of loading are tried: at once, where B is read in the middle of A, and queued,
    // where the manager works off the loads in its updates.
    for (const bool bDeferred : {false, true})
    {
        SCOPED_TRACE(bDeferred ? "deferred" : "at once");
        // Each pass has a folder of its own, so the second cannot meet a resource from the first
        // under the same name.
        const std::string strFolder = bDeferred ? "Data/Later/" : "Data/Now/";
        const std::string strA = strFolder + "A.ahsactortemplate";
        const std::string strB = strFolder + "B.ahsactortemplate";
        const std::string strSelf = strFolder + "Self.ahsactortemplate";
        // A names B and B names A, a cycle of two. Self names itself, the shortest cycle there is.
        WriteResource(strA, "ROOT\n{\nClassName X\nGeneratedActorTemplate " + strB + "\n}\n");
        WriteResource(strB, "ROOT\n{\nClassName X\nGeneratedActorTemplate " + strA + "\n}\n");
        WriteResource(strSelf, "ROOT\n{\nClassName X\nGeneratedActorTemplate " + strSelf + "\n}\n");
        Manager().SetDeferredLoading(bDeferred);
        // Made anew in each pass, so the count of reports starts from zero.
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<TD::CTDActorTemplate> A = Manager().LoadResource(Base::CFileName(strA));
        CTypedResourceHandle<TD::CTDActorTemplate> Self = Manager().LoadResource(Base::CFileName(strSelf));
        // In the deferred pass the requests above only queue the loads, so the manager is updated
        // until none is left.
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        Manager().SetDeferredLoading(false);
        ASSERT_NE(A.Get(), nullptr);
        ASSERT_NE(Self.Get(), nullptr);
        EXPECT_TRUE(A->IsLoaded());
        EXPECT_TRUE(Self->IsLoaded());
        ASSERT_TRUE(A->GetGeneratedActorTemplate().IsValidHandle());
        // A asked for B and got it. B's request for A came while A was still being loaded, so that
        // one link stays empty and the two do not hold each other.
        const TD::CTDActorTemplate* pB = A->GetGeneratedActorTemplate().Get();
        EXPECT_TRUE(pB->IsLoaded());
        EXPECT_FALSE(pB->GetGeneratedActorTemplate().IsValidHandle());
        EXPECT_FALSE(Self->GetGeneratedActorTemplate().IsValidHandle());
        // Two reports are expected for each pass: one for the pair and one for Self.
        size_t uCycles = 0;
        for (const std::string& strReport : Reports.GetReports())
            uCycles += strReport.find("Resource loading cycle") != std::string::npos ? 1 : 0;
        EXPECT_EQ(uCycles, 2u);
    }
}

// Queued, a tower and everything it names (through its projectile too) end
// up loaded.
TEST_F(TemplateFileTest, DeferredTowerLoadsEverythingItNames)
{
    // Has to be switched on before the request, since that is what puts the tower into the queue.
    Manager().SetDeferredLoading(true);
    CTypedResourceHandle<TD::CTowerTemplate> Tower = Load<TD::CTowerTemplate>(
        "Data/Templates/Cannon.ahstowertemplate", ReadText(Folder() / "fixtures" / "Cannon.ahstowertemplate"));
    // Files named by a loaded file join the queue as it is worked off, so the end is known only by
    // IsLoading() and not by a number of updates.
    while (Manager().IsLoading())
        Manager().Update(0.0f);
    Manager().SetDeferredLoading(false);
    ASSERT_NE(Tower.Get(), nullptr);
    EXPECT_TRUE(Tower->IsLoaded());
    EXPECT_TRUE(Tower->GetSkin()->IsLoaded());
    EXPECT_TRUE(Tower->GetDeckPreview()->IsLoaded());
    EXPECT_TRUE(Tower->GetFiredObjectTemplate()->IsLoaded());
    // Two steps away from the tower: the tower names the projectile, and the projectile names this
    // effect.
    EXPECT_TRUE(Tower->GetFiredObjectTemplate()->m_VfxOnImpact->IsLoaded());
}

// With the game's text table, texts go into it and the template keeps their
// indices; saving writes each of them in every language the table holds.
TEST_F(TemplateFileTest, TextsJoinTheGameTextTableWhenThereIsOne)
{
    // The newest application is the one the loaders ask.
    struct CLocalizedApplication : TestSupport::CHostApplication
    {
        // Gives this application a localizer of its own, still without texts until SetTexts() is
        // called below.
        CLocalizedApplication() { m_pLocalizer = std::make_unique<Engine::CLocalizer>(); }
    } Application;
    // The table is asked for by name and filled in code. No file is read for it.
    CTypedResourceHandle<Engine::CLocalizedTexts> Table =
        Manager().GetNamedResource<Engine::CLocalizedTexts>("Data/Texts.ahslocalizedtexts");
    // GREETING is in the table before the template loads and takes index 0.
    Table->AddLocalizedText({Engine::Language::English, "GREETING", "Hello"});
    Application.GetLocalizer()->SetTexts(Table);

    // The file gives French texts for GREETING, which the table already knows, and for FAREWELL,
    // which is new.
    auto Template = Load<TD::CTDActorTemplate>(
        "Data/T/Texts.ahsactortemplate",
        "ROOT\n{\nClassName X\nSkin Data/Skins/Cow.ahsskin\nAdditionnalTexts\n{\nLanguage French\n{\n"
        "LocalizedText\n{\nIdentifier GREETING\nValue Bonjour\n}\nLocalizedText\n{\nIdentifier FAREWELL\n"
        "Value Adieu\n}\n}\n}\n}\n");
    ASSERT_NE(Template.Get(), nullptr);
    // GREETING keeps index 0 and gains a second language, FAREWELL is added behind it as index 1.
    // Were GREETING added again, the indices would not begin at 0.
    EXPECT_EQ(Template->GetTextIndices(), (std::vector<uint32_t>{0, 1}));
    // Texts wait in this list only while there is no table to take them.
    EXPECT_TRUE(Template->GetPendingTexts().IsEmpty());
    EXPECT_EQ(Table->LocalizeText(Engine::Language::French, "FAREWELL"), "Adieu");

    // Carriage returns are removed so that the expected text can be written with plain line ends.
    const std::string strSaved = WithoutCarriageReturns(Save(Template));
    EXPECT_NE(strSaved.find("Language French\n\t\t{\n\t\t\tLocalizedText \n\t\t\t{\n\t\t\t\tIdentifier GREETING\n"
                            "\t\t\t\tValue Bonjour"),
              std::string::npos)
        << strSaved;
    // "Hello" was never in the template's file. It is written because the table holds an English
    // text under the same index.
    EXPECT_NE(strSaved.find("Value Hello"), std::string::npos) << strSaved;
    EXPECT_NE(strSaved.find("Value Adieu"), std::string::npos) << strSaved;
}

// The damage pictures are set and removed by index; an index past the list
// is reported and changes nothing.
TEST_F(TemplateFileTest, CreepDamagePicturesAreSetAndRemovedByIndex)
{
    using Picture = CTypedResourceHandle<Engine::CMaterial>;
    // Five different materials asked for by name, so that every position in the list can be told
    // apart.
    std::vector<Picture> Pictures;
    for (const char* szName : {"A", "B", "C", "D", "E"})
        Pictures.push_back(
            Manager().GetNamedResource<Engine::CMaterial>(std::string("Data/") + szName + ".ahsmaterial"));
    // Made directly, without a file or the manager, since only its list of pictures is tested. It
    // starts with A, B and C.
    TD::CCreepTemplate Template;
    for (size_t i = 0; i < 3; ++i)
        Template.AddDamage(Pictures[i]);
    // Reads the whole list through the public count and getter each time it is called, so each
    // comparison sees the current state.
    auto Damages = [&] {
        std::vector<Picture> Result;
        for (uint32_t i = 0; i < Template.GetDamageCount(); ++i)
            Result.push_back(Template.GetDamage(i));
        return Result;
    };
    // Puts D in the place of B: A, B, C becomes A, D, C, and the length stays the same.
    Template.SetDamage(1, Pictures[3]);
    EXPECT_EQ(Damages(), (std::vector<Picture>{Pictures[0], Pictures[3], Pictures[2]}));
    // Taking out index 0 moves the rest down by one, so D and C remain at 0 and 1.
    Template.RemoveDamage(0);
    EXPECT_EQ(Damages(), (std::vector<Picture>{Pictures[3], Pictures[2]}));

    // Created only now, so it counts the two bad calls below and nothing from before.
    TestSupport::CAssertionRecorder Reports;
    // Two pictures are left, so 2 is the first index outside the list.
    Template.SetDamage(2, Pictures[4]);
    Template.RemoveDamage(2);
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_TRUE(Reports.Contains("_index < size"));
    // Neither bad call may have changed the list: E was not stored, and nothing was removed.
    EXPECT_EQ(Damages(), (std::vector<Picture>{Pictures[3], Pictures[2]}));
}
