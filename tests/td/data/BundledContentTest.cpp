// The bundled content as the game meets it: every actor template, the map
// and the text table load through the real loaders of a started game, whose
// file checks are on, without one report; skins carry the joints the actors
// look up, every animation the actor's code can ask for (its kind's own list,
// after the kind's name translation) is there, has a length, moves only
// joints of its skin and finds the sounds it plays, and every text a
// template names exists in both languages, the one "-forcelanguage" picks
// being the one shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/app/Localizer.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/sound/Sound.h"
#include "gui/forms/Form.h"
#include "tests/support/MeadowScene.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/SkinDisplay.h"
#include "tests/support/GoldenImage.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/towers/Frost.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/data/map/MapData.h"
#include "td/player/tools/ZapperStates.h"
#include "td/data/templates/FamilyTemplates.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using AnimationMap = std::map<Base::CString, Engine::CTypedResourceHandle<Engine::CAnimation>>;

struct STemplateCase
{
    const char* m_szFile;
    // The animations the actor's states play by name.
    std::vector<const char*> m_Animations;
    // Joints the actor's code finds by name, beyond "Pivot".
    std::vector<const char*> m_Joints;
};

// Where a hurt creep's damage picture is drawn.
const std::vector<const char*> kDamageCorners = {"DUMMY_DAMAGE_0", "DUMMY_DAMAGE_1", "DUMMY_DAMAGE_2",
                                                 "DUMMY_DAMAGE_3"};

// Joints the actors' code finds by name, beyond "Pivot", by template file:
// the shooting towers fire from "DUMMY_FIRE".
std::vector<const char*> JointsOf(const std::string& _strFile)
{
    for (const char* szShooter : {"Cannon.", "CannonPlus.", "Barbecue.", "Mortar.", "PoisonSplasher.", "FlameThrower.",
                                  "Tesla."})
        if (_strFile.starts_with(szShooter))
            return {"DUMMY_FIRE"};
    if (_strFile.starts_with("Grunt.") || _strFile.starts_with("Runner."))
        return kDamageCorners;
    return {};
}

// Every file under Data/Templates of these extensions (all, without), so
// that a kind added later is held to the same.
std::vector<std::string> TemplateFiles(const std::vector<std::string>& _Extensions, bool _bOnly)
{
    std::vector<std::string> Files;
    const std::filesystem::path Folder =
        std::filesystem::path(TestSupport::CGameHarness::GetBundledDataFolder()) / "Templates";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        const std::string strExtension = Entry.path().extension().string();
        const bool bListed = std::find(_Extensions.begin(), _Extensions.end(), strExtension) != _Extensions.end();
        if (bListed == _bOnly)
            Files.push_back(Entry.path().filename().string());
    }
    std::sort(Files.begin(), Files.end());
    return Files;
}

// The actors' templates: the zapper's is a tool's, and the projectiles play
// no animation.
std::vector<std::string> ActorTemplateFiles()
{
    return TemplateFiles({".ahszappertemplate", ".ahstowerprojectile"}, false);
}

std::string FileStem(const testing::TestParamInfo<std::string>& _Info)
{
    return _Info.param.substr(0, _Info.param.find('.'));
}
// The game started on the bundled data, its file checks on.
class BundledContent : public testing::Test
{
protected:
    explicit BundledContent(const std::string& _strCommandLine = std::string())
        : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder(), _strCommandLine)
    {
    }
    void SetUp() override { ASSERT_TRUE(m_Harness.StartAndRun()); }

    // Requests the file and runs frames until it and what it asked for have
    // arrived.
    Engine::CResourceHandle Load(const char* _szFile)
    {
        Engine::CResourceHandle Handle;
        try
        {
            Handle = Engine::GetResourceManager().LoadResource(Base::CFileName(_szFile));
            EXPECT_TRUE(m_Harness.StepUntil(
                [&] { return Handle.GetResource() != nullptr && Handle.GetResource()->IsLoaded(); }, 120))
                << _szFile;
            // Dependencies requested during the load come in the next frames.
            for (int i = 0; i < 10; ++i)
                m_Harness.Step();
        }
        catch (const TestSupport::CFatalThrown& Fatal)
        {
            ADD_FAILURE() << _szFile << ": " << Fatal.m_strReport;
        }
        return Handle;
    }

    TestSupport::CGameHarness m_Harness;
};

class BundledTemplates : public BundledContent, public testing::WithParamInterface<std::string>
{
protected:
    // The most cows a shipped level holds: the carry slots a boss may fill.
    uint32_t LargestHerd()
    {
        uint32_t uLargest = 0;
        const std::filesystem::path Folder =
            std::filesystem::path(TestSupport::CGameHarness::GetBundledDataFolder()) / "Levels";
        for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        {
            if (Entry.path().extension() != ".ahslevelinfo")
                continue;
            Engine::CTypedResourceHandle<TD::CTDLevelInfoData> Info =
                Load(("Data/Levels/" + Entry.path().filename().string()).c_str());
            if (Info.Get() != nullptr)
                uLargest = std::max(uLargest, Info->m_uCowCount);
        }
        return uLargest;
    }

    // What the game's code asks the template's actor for, by the actor's
    // own list: it is made as the game makes it, through the factory of
    // its class (the ice as a tower makes it), and never started. A cow
    // adds the numbered names of the carry slots a shipped herd fills, and
    // Barney, a scripted actor, the names the bundled scripts give him.
    TD::CAnimationNames AskedOf(const Engine::CTypedResourceHandle<TD::CTDActorTemplate>& _Template)
    {
        TD::CAnimationNames Names;
        TD::CTDActorManager& Manager = *m_Harness.Game().GetActorManager();
        const Base::CString& strClass = _Template->GetClassName();
        std::unique_ptr<TD::CTDActor> pActor;
        if (TD::CTDActorFactory* pFactory = Manager.FindFactory(Base::CCRCString(strClass)))
            pActor = pFactory->Create(_Template);
        else if (strClass == "Frost")
            pActor = std::make_unique<TD::CFrost>(_Template);
        if (pActor == nullptr)
        {
            ADD_FAILURE() << "no kind is made from class " << strClass;
            return Names;
        }
        pActor->ListAnimationNames(Names);
        if (pActor->IsTypeOf(TD::CCow::GetStaticType()))
            TD::CCow::ListNumberedNames(Names, LargestHerd());
        if (pActor->IsTypeOf(TD::CBarney::GetStaticType()))
            for (const std::string& strName : ScriptedNames("Barney"))
                Names.Add(strName.c_str());
        if (TD::CTDActorFactory* pFactory = Manager.FindFactory(Base::CCRCString(strClass)))
            pFactory->Destroy(std::move(pActor));
        return Names;
    }

    // The names the bundled scripts play on an actor they name _szWho
    // ("m_Barney.SetAnimation(...)").
    static std::vector<std::string> ScriptedNames(const char* _szWho)
    {
        std::vector<std::string> Names;
        const std::regex Call(std::string(_szWho) + R"(\.SetAnimation\(\"(\w+)\"\))");
        const std::filesystem::path Folder =
            std::filesystem::path(TestSupport::CGameHarness::GetBundledDataFolder()) / "Scripts";
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
        {
            if (Entry.path().extension() != ".zrass")
                continue;
            std::ifstream File(Entry.path());
            const std::string strText((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator It(strText.begin(), strText.end(), Call), End; It != End; ++It)
                Names.push_back((*It)[1].str());
        }
        EXPECT_FALSE(Names.empty()) << "the scripts play nothing on " << _szWho;
        return Names;
    }
};

// Checks a skin and the animations a template gives it.
void ExpectSkinAndAnimations(const Engine::CTypedResourceHandle<Engine::CSkinData>& _Skin,
                             const AnimationMap& _Animations, const STemplateCase& _Case,
                             const TD::CAnimationNames& _Asked = TD::CAnimationNames())
{
    ASSERT_NE(_Skin.Get(), nullptr) << "no skin";
    ASSERT_TRUE(_Skin->IsLoaded());
    const Engine::CJoint* pRoot = _Skin->GetSkeleton()->GetRoot();
    EXPECT_NE(pRoot->FindJointByName("Pivot"), nullptr);
    for (const char* szJoint : _Case.m_Joints)
        EXPECT_NE(pRoot->FindJointByName(szJoint), nullptr) << szJoint;
    const Engine::CMaterial* pMaterial = _Skin->GetMaterial().Get();
    ASSERT_NE(pMaterial, nullptr);
    EXPECT_TRUE(pMaterial->IsValid()) << "the skin's texture page did not load";

    for (const char* szName : _Case.m_Animations)
        EXPECT_EQ(_Animations.count(szName), 1u) << "no animation " << szName;
    for (const Base::CString& strName : _Asked.Get())
        EXPECT_EQ(_Animations.count(strName), 1u) << "no animation " << strName << ", which the code plays";
    for (const auto& [strName, Animation] : _Animations)
    {
        ASSERT_NE(Animation.Get(), nullptr) << strName;
        ASSERT_TRUE(Animation->IsLoaded()) << strName;
        EXPECT_GT(Animation->GetLength(), 0.0f) << strName;
        EXPECT_GT(Animation->GetKeyCount(), 0u) << strName;
        float fPrevious = 0.0f;
        for (uint32_t i = 0; i < Animation->GetKeyCount(); ++i)
        {
            const Engine::CAnimationKey& Key = Animation->GetKey(i);
            // A key for a joint the skin lacks ends the game when it falls due.
            EXPECT_NE(pRoot->FindJointByPath(Key.m_JointName), nullptr)
                << strName << " moves " << Key.m_JointName.GetName();
            // The track applies keys in file order as they fall due.
            EXPECT_GE(Key.m_fTime, fPrevious) << strName;
            EXPECT_LT(Key.m_fTime, Animation->GetLength()) << strName;
            fPrevious = Key.m_fTime;
        }
        // Sounds played by the animation arrive with it; a DoEvent (a
        // producer's object) names no file.
        for (uint32_t i = 0; i < Animation->GetMessageCount(); ++i)
        {
            // A skill's event names no file.
            if (Animation->GetMessage(i).m_TypeID == Engine::AnimationMessageType::DoEvent)
                continue;
            const Engine::IResource* pUsed = Animation->GetMessage(i).m_ResourceUsed.GetResource();
            ASSERT_NE(pUsed, nullptr) << strName;
            EXPECT_TRUE(pUsed->IsLoaded()) << strName << " uses " << pUsed->GetName();
        }
    }
}

// Every template of an actor kind, with every animation the kind's code can
// ask for after its name translation (a closed portal's, a used decoy's, a
// cow's carry slots, an obstacle's levels, the ice's), derived from the
// kind's own list rather than copied here.
TEST_P(BundledTemplates, LoadWithTheirSkinsAnimationsAndSounds)
{
    const std::string strFile = "Data/Templates/" + GetParam();
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CTDActorTemplate> Template = Load(strFile.c_str());
    ASSERT_NE(Template.Get(), nullptr);
    EXPECT_FALSE(Template->GetClassName().empty());
    const TD::CAnimationNames Asked = AskedOf(Template);
    EXPECT_FALSE(Asked.Get().empty()) << "the code plays nothing on it";
    ExpectSkinAndAnimations(Template->GetSkin(), Template->GetAnimations(),
                            {strFile.c_str(), {}, JointsOf(GetParam())}, Asked);
    for (const auto& [strName, Entry] : Template->GetSounds())
    {
        ASSERT_NE(Entry.m_Sound.Get(), nullptr) << strName;
        EXPECT_TRUE(Entry.m_Sound->IsLoaded()) << strName;
    }
    // Every deck element drops the gear of resource path 7 when dismantled.
    if (const auto* pDeck = Base::DynamicCast<TD::CTDActorFromDeckTemplate>(Template.Get()))
    {
        ASSERT_NE(pDeck->GetGearTemplate().Get(), nullptr);
        EXPECT_TRUE(pDeck->GetDeckPreview().IsValidHandle());
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

INSTANTIATE_TEST_SUITE_P(Data, BundledTemplates, testing::ValuesIn(ActorTemplateFiles()), FileStem);

// Whatever a later level or script asks for: every file under Data/ has a
// loader and loads cleanly with the file checks on.
TEST_F(BundledContent, EveryFileLoads)
{
    TestSupport::CAssertionRecorder Reports;
    const std::filesystem::path Folder(TestSupport::CGameHarness::GetBundledDataFolder());
    std::vector<std::pair<std::string, Engine::CResourceHandle>> Handles;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    {
        const std::string strRelative = std::filesystem::relative(Entry.path(), Folder).generic_string();
        // Only the licence text beside the font is no resource.
        if (!Entry.is_regular_file() || Entry.path().extension() == ".txt")
            continue;
        Handles.emplace_back(strRelative, Engine::GetResourceManager().LoadResource(
                                              Base::CFileName(("Data/" + strRelative).c_str())));
    }
    EXPECT_GE(Handles.size(), 150u);
    // The menus' music is streamed from the first menu on: asked for again,
    // it is that stream, ready without being read whole.
    auto IsReady = [](const Engine::CResourceHandle& _Handle) {
        const Engine::IResource* pResource = _Handle.GetResource();
        const auto* pSound = Base::DynamicCast<Engine::CSound>(pResource);
        return pResource != nullptr && (pResource->IsLoaded() || (pSound != nullptr && pSound->IsStreamedSound()));
    };
    auto AllLoaded = [&] {
        return std::all_of(Handles.begin(), Handles.end(), [&](const auto& _Entry) { return IsReady(_Entry.second); });
    };
    try
    {
        m_Harness.StepUntil(AllLoaded, 600);
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    for (const auto& [strName, Handle] : Handles)
        EXPECT_TRUE(IsReady(Handle)) << strName;
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    // Nor a key that no loader reads: a misspelt one would sit unnoticed.
    EXPECT_EQ(m_Harness.Log().Count("unknown key"), 0u);
}

// The keys a block lists more than once: its entries. Every other key is read
// once, by its first occurrence, so a second one would be silently ignored.
struct SListedKey
{
    // Null: in a file of any kind, under a parent of any name, of any name.
    const char* m_szExtension;
    const char* m_szParent;
    const char* m_szKey;
};
constexpr SListedKey kListedKeys[] = {
    {nullptr, "SFX", "Sound"},
    {nullptr, "Damages", "Material"},
    {nullptr, "Language", "LocalizedText"},
    {"ahsfont", "Chars", "Char"},
    {"ahslevel", "Waves", nullptr},
    {"ahslevel", nullptr, "Key"},
    {"ahslocalizedtexts", "ROOT", "Language"},
    {"ahsprogression", "Steps", "Step"},
    {"ahssoundmixdata", "ROOT", "Sound"},
    {"ahszrcci", "ROOT", "Type"},
    {"ahszrcci", nullptr, "Child"},
    {"ahszriss", "States", "State"},
};

bool IsListed(const std::string& _strExtension, const Base::CString& _strParent, const Base::CString& _strKey)
{
    auto Matches = [](const char* _szPattern, const std::string& _strText) {
        return _szPattern == nullptr || _strText == _szPattern;
    };
    return std::any_of(std::begin(kListedKeys), std::end(kListedKeys), [&](const SListedKey& _Listed) {
        return Matches(_Listed.m_szExtension, _strExtension) && Matches(_Listed.m_szParent, _strParent) &&
               Matches(_Listed.m_szKey, _strKey);
    });
}

// Each key repeated where it may appear once, as "parent/key", depth first.
void FindRepeatedKeys(const std::string& _strExtension, const Engine::CAhsNode& _Node,
                      std::vector<std::string>& _Repeated)
{
    std::set<std::string> Seen;
    for (const Engine::CAhsNode* pChild = _Node.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (!Seen.insert(pChild->GetName()).second && !IsListed(_strExtension, _Node.GetName(), pChild->GetName()))
            _Repeated.push_back(_Node.GetName() + "/" + pChild->GetName());
        FindRepeatedKeys(_strExtension, *pChild, _Repeated);
    }
}

// Every ahs file under Data/ names each key of a block once, lists aside.
TEST(BundledContentKeys, NoKeyRepeatsWhereItIsReadOnce)
{
    const std::filesystem::path Folder(TestSupport::CGameHarness::GetBundledDataFolder());
    size_t uFiles = 0;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    {
        std::string strExtension = Entry.path().extension().string();
        if (!Entry.is_regular_file() || !strExtension.starts_with(".ahs"))
            continue;
        strExtension.erase(0, 1);
        const std::string strName = std::filesystem::relative(Entry.path(), Folder).generic_string();
        std::ifstream File(Entry.path(), std::ios::binary);
        const std::string strText((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
        Base::CBuffer Buffer(strText.data(), strText.size());
        Base::CStreamReader Reader(&Buffer);
        Engine::CResourceFileHeader Header(false);
        Engine::CAhsDocument Document;
        try
        {
            Header.Read(Reader);
        }
        catch (const Base::CException& Failure)
        {
            ADD_FAILURE() << strName << ": " << Failure.GetMessage();
            continue;
        }
        ASSERT_TRUE(Document.Parse(Reader, Header.GetDataLength())) << strName;
        std::vector<std::string> Repeated;
        FindRepeatedKeys(strExtension, *Document.GetRoot(), Repeated);
        EXPECT_TRUE(Repeated.empty()) << strName << ": " << testing::PrintToString(Repeated);
        ++uFiles;
    }
    EXPECT_GE(uFiles, 800u);
}

TEST_F(BundledContent, CannonFiresABallThatShowsAnImpact)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> Cannon = Load("Data/Templates/Cannon.ahstowertemplate");
    ASSERT_NE(Cannon.Get(), nullptr);
    const TD::CTowerProjectileTemplate* pBall = Cannon->GetFiredObjectTemplate().Get();
    ASSERT_NE(pBall, nullptr);
    ASSERT_NE(pBall->GetMaterial().Get(), nullptr);
    EXPECT_TRUE(pBall->GetMaterial()->IsValid());
    EXPECT_GT(pBall->GetSpeed(), 0.0f);
    const Engine::CVfxData* pImpact = pBall->m_VfxOnImpact.Get();
    ASSERT_NE(pImpact, nullptr);
    EXPECT_TRUE(pImpact->GetAnimation().IsValidHandle());
    EXPECT_TRUE(pImpact->GetCompositeController().IsValidHandle());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

TEST_F(BundledContent, ZapperAndBarneyCarryWhatTheirStatesUse)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CZapperTemplate> Zapper = Load("Data/Templates/Zapper.ahszappertemplate");
    ASSERT_NE(Zapper.Get(), nullptr);
    TD::CAnimationNames Asked;
    Asked.AddAll(TD::ZapperAnimation::AllNames);
    ExpectSkinAndAnimations(Zapper->GetSkin(), Zapper->GetAnimations(), {"zapper", {}, {}}, Asked);
    for (const char* szSound : {"Shoot1", "Shoot2", "Shoot3", "Break"})
        EXPECT_EQ(Zapper->m_Sounds.count(szSound), 1u) << szSound;
    EXPECT_EQ(Zapper->m_Vfx.count("Interaction"), 1u);

    Engine::CTypedResourceHandle<TD::CBarneyTemplate> Barney = Load("Data/Templates/Barney.ahsbarneytemplate");
    ASSERT_NE(Barney.Get(), nullptr);
    ASSERT_NE(Barney->GetGearTemplate().Get(), nullptr);
    EXPECT_GT(Barney->GetGearTemplate()->GetParams().m_uGearValue, 0u);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

TEST_F(BundledContent, MeadowMapHasItsGridPathAndPastures)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CMapData> Map = Load("Data/Maps/Meadow.ahsmap");
    ASSERT_NE(Map.Get(), nullptr);
    EXPECT_EQ(Map->GetColumnCount(), 13);
    EXPECT_EQ(Map->GetRowCount(), 9);
    ASSERT_TRUE(Map->GetMainEntrance().IsValid());
    ASSERT_NE(Map->GetMainEntranceSpline(), nullptr);
    // The walk starts on the entrance and ends on the grab point, where the
    // aliens take the cows around them.
    const Maths::CLinearSpline& Walk = *Map->GetMainEntranceSpline();
    EXPECT_EQ(Walk.GetWaypoint(0), Map->GetMainEntrance().m_Position);
    const uint32_t uEnd = Map->GetTileIndex(Walk.GetWaypoint(Walk.GetWaypointCount() - 1));
    const TD::CTile* pEnd = Map->GetTile(static_cast<uint8_t>(uEnd / Map->GetColumnCount()),
                                         static_cast<uint8_t>(uEnd % Map->GetColumnCount()));
    ASSERT_NE(pEnd, nullptr);
    EXPECT_TRUE(pEnd->HasFlag(TD::CTileFlag::GrabPoint()));
    EXPECT_TRUE(pEnd->HasFlag(TD::CTileFlag::Pasture()));
    unsigned uPastures = 0, uCowSpawns = 0;
    for (uint8_t uRow = 0; uRow < Map->GetRowCount(); ++uRow)
        for (uint8_t uColumn = 0; uColumn < Map->GetColumnCount(); ++uColumn)
        {
            uPastures += Map->GetTile(uRow, uColumn)->HasFlag(TD::CTileFlag::Pasture()) ? 1 : 0;
            uCowSpawns += Map->GetTile(uRow, uColumn)->HasFlag(TD::CTileFlag::CowSpawn()) ? 1 : 0;
        }
    EXPECT_GE(uPastures, 2u);
    EXPECT_EQ(uCowSpawns, 2u);
    const Engine::CMaterial* pBackground = Map->GetBackground().Get();
    ASSERT_NE(pBackground, nullptr);
    EXPECT_TRUE(pBackground->IsValid());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// The saver's text of a level or map compared with its reviewed copy beside
// the tests, so that how these files are read and written shows byte for
// byte. OSTRAVEL_UPDATE_GOLDEN=1 writes the copies again.
void ExpectReviewedText(const Engine::CResourceHandle& _Resource, const std::string& _strExtension,
                        const std::string& _strCopy)
{
    ASSERT_NE(_Resource.GetResource(), nullptr);
    ASSERT_TRUE(_Resource.GetResource()->IsLoaded());
    Base::CBuffer Body;
    {
        Base::CStreamWriter Writer(&Body);
        Engine::GetResourceManager()
            .GetSaverManager()
            ->FindInfo(Base::CCRCString(_strExtension))
            ->m_pSaver->Save(_Resource, Writer);
    }
    std::string strSaved(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    // Every line ends in CR LF; the reviewed text keeps plain line ends.
    EXPECT_EQ(std::count(strSaved.begin(), strSaved.end(), '\r'), std::count(strSaved.begin(), strSaved.end(), '\n'));
    std::erase(strSaved, '\r');
    const std::filesystem::path Copy = std::filesystem::path(OSTRAVEL_TEST_FIXTURES) / "data" / "golden" / _strCopy;
    if (std::getenv("OSTRAVEL_UPDATE_GOLDEN") != nullptr)
        std::ofstream(Copy, std::ios::binary) << strSaved;
    std::ifstream Stored(Copy, std::ios::binary);
    EXPECT_TRUE(Stored.good()) << Copy;
    EXPECT_EQ(strSaved, std::string(std::istreambuf_iterator<char>(Stored), std::istreambuf_iterator<char>()));
}

TEST_F(BundledContent, LevelsAndMapsSaveTheirReviewedText)
{
    TestSupport::CAssertionRecorder Reports;
    const std::filesystem::path Data(TestSupport::CGameHarness::GetBundledDataFolder());
    size_t uFiles = 0;
    for (const char* szFolder : {"Levels", "Maps"})
    {
        std::vector<std::filesystem::path> Files;
        for (const auto& Entry : std::filesystem::directory_iterator(Data / szFolder))
            if (Entry.path().extension() == ".ahslevel" || Entry.path().extension() == ".ahsmap")
                Files.push_back(Entry.path());
        std::sort(Files.begin(), Files.end());
        for (const std::filesystem::path& File : Files)
        {
            const std::string strFile = std::string("Data/") + szFolder + "/" + File.filename().string();
            SCOPED_TRACE(strFile);
            ExpectReviewedText(Load(strFile.c_str()), File.extension().string().substr(1),
                               File.filename().string() + ".txt");
            ++uFiles;
        }
    }
    EXPECT_GE(uFiles, 11u);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// What the bundled files leave out: every level key (skills and mode values
// in any case and order, templates listed out of order and one unused, an
// empty wave, extra resources), and a map with a fence, two secondary
// entrances given in reverse, a tile of two flag lines and one of none.
TEST_F(BundledContent, ALevelAndAMapOfEveryKeySaveTheirReviewedText)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    for (const char* szExtension : {"ahsmap", "ahslevel"})
    {
        SCOPED_TRACE(szExtension);
        const std::string strFixture = std::string("EveryKey.") + szExtension;
        std::ifstream Fixture(std::filesystem::path(OSTRAVEL_TEST_FIXTURES) / "data" / "fixtures" / strFixture,
                              std::ios::binary);
        ASSERT_TRUE(Fixture.good());
        const std::string strBody{std::istreambuf_iterator<char>(Fixture), std::istreambuf_iterator<char>()};
        const Engine::CResourceInfo* pInfo = Manager.GetLoaderManager()->FindInfo(Base::CCRCString(szExtension));
        ASSERT_NE(pInfo, nullptr);
        Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, strBody);
        Base::CStreamReader Reader(&File);
        const std::string strName = "Data/Fixtures/" + strFixture;
        Engine::CResourceHandle Handle;
        try
        {
            Manager.SetDeferredLoading(false);
            Handle = Manager.LoadResourceFromStream(strName, Base::CFileName(strName.c_str()), Reader,
                                                    Base::CCRCString(szExtension), uint32_t(File.GetSize()));
            Manager.SetDeferredLoading(true);
        }
        catch (const TestSupport::CFatalThrown& Fatal)
        {
            FAIL() << Fatal.m_strReport;
        }
        ExpectReviewedText(Handle, szExtension, strFixture + ".txt");
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

struct SActorOnMap
{
    const char* m_szSkin;
    const char* m_szAnimation;
    // The tile it stands on.
    int m_iColumn;
    int m_iRow;
};

// The meadow with one of every actor, as the engine draws the skins, pages
// and animations: what a person looks at when the art changes.
class BundledScene : public BundledContent
{
protected:
    BundledScene() : BundledContent("-width 1024 -height 768") {}

    // The actors drawn on the meadow, against the golden picture.
    void ExpectSceneMatches(std::span<const SActorOnMap> _Actors, const char* _szGolden)
    {
        TestSupport::CAssertionRecorder Reports;
        // The scene's art is read at once: the picture is of the art, not of its
        // loading.
        const TestSupport::CImmediateLoads AtOnce;
        GUI::CGuiManager* pGui = m_Harness.Game().GetGuiManager();
        ASSERT_NE(pGui, nullptr);
        // The scripts' first form stays below the scene's module.
        GUI::CForm* pForm = TestSupport::CreateMeadowSceneForm(*pGui, "ContentScene");

        int iIndex = 0;
        for (const SActorOnMap& Actor : _Actors)
        {
            const std::string strName = "Actor" + std::to_string(iIndex++);
            auto* pDisplay = new GUI::CSkinDisplay(Base::CCRCString(strName.c_str()));
            pForm->AddChildOnEnd(pDisplay);
            // The skin's origin, its spot on the ground, sits on the tile's centre.
            pDisplay->SetAbsolutePosition(Maths::C2DVector<float>(11.0f + 77.0f * (Actor.m_iColumn + 0.5f),
                                                                  77.0f * (Actor.m_iRow + 0.5f) + 14.0f));
            pDisplay->SetAbsoluteSize(CSize2f(1, 1));
            pDisplay->SetSkinName(Base::CFileName(std::string("Data/Skins/") + Actor.m_szSkin + ".ahsskin"));
            pDisplay->SetAnimationName(Base::CFileName(std::string("Data/Anims/") + Actor.m_szSkin + "/" +
                                                       Actor.m_szAnimation + ".ahsanimation"));
        }
        for (int i = 0; i < 12; ++i)
            m_Harness.Step();
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        ASSERT_EQ(Size.x, 1024u);
        RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y,
                                        std::string(OSTRAVEL_TEST_FIXTURES) + "/data/fixtures/" + _szGolden);
        EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    }
};

TEST_F(BundledScene, ActorsOnTheMeadow)
{
    const SActorOnMap kActors[] = {
        {"Cow", "Idle", 11, 3},        {"Cow", "ComeBack", 11, 5},   {"Grunt", "GoToCow", 2, 1},
        {"Runner", "GoToCow", 3, 3},   {"Grunt", "CarryCow", 8, 4},  {"Cow", "Carried", 8, 4},
        {"Cannon", "Idle", 2, 3},      {"Cannon", "Fire", 5, 5},     {"Barney", "Idle", 0, 7},
        {"Gear", "Idle", 1, 7},        {"Portal", "Idle", 9, 1},     {"Haystack", "Idle", 5, 0},
        {"Rock", "Idle", 1, 4},        {"Rock", "Idle", 8, 7},       {"Zapper", "Idle", 6, 2},
        {"Puff", "Play", 4, 1},        {"Spark", "Play", 7, 1},      {"Impact", "Play", 3, 4},
    };
    ExpectSceneMatches(kActors, "Meadow.png");
}

// Each creep kind in the state it is known by.
TEST_F(BundledScene, CreepKindsOnTheMeadow)
{
    const SActorOnMap kKinds[] = {
        {"Clown", "GoToCow", 1, 2},          {"Freezer", "Skill", 3, 2},
        {"MetalHead", "Skill", 5, 2},        {"Professor", "Skill", 7, 2},
        {"Maid", "GoToCow", 9, 2},           {"Incognito", "GoToCowUnderCover", 1, 5},
        {"NinjaRed", "GoToCow", 3, 5},       {"Roadie", "GoToCowBerserk", 5, 5},
        {"Soldier", "Jumping", 7, 5},        {"TeleportUser", "OpenPortal", 9, 5},
    };
    ExpectSceneMatches(kKinds, "CreepKinds.png");
}

// The identifiers the bundled templates name, read from the files.
std::set<std::string> TemplateTextIdentifiers()
{
    std::set<std::string> Identifiers;
    const std::filesystem::path Folder =
        std::filesystem::path(TestSupport::CGameHarness::GetBundledDataFolder()) / "Templates";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        std::ifstream File(Entry.path());
        std::string strKey, strValue;
        while (File >> strKey)
        {
            std::getline(File, strValue);
            if (strKey.size() > 10 && strKey.ends_with("Identifier"))
                Identifiers.insert(strValue.substr(strValue.find_first_not_of(" \t")));
        }
    }
    return Identifiers;
}

struct SLanguageCase
{
    const char* m_szCommandLine;
    // The system's language, which the forced one overrides.
    const char* m_szSystemLocale;
    Engine::Language::Type m_Language;
    const char* m_szPlay;
    // In the engine's 8-bit code page, as the font draws it.
    const char* m_szCredits;
};

class BundledTexts : public BundledContent, public testing::WithParamInterface<SLanguageCase>
{
protected:
    BundledTexts() : BundledContent(GetParam().m_szCommandLine) {}

    TestSupport::CScopedEnvironment m_Locale{"LC_ALL", GetParam().m_szSystemLocale};
};

TEST_P(BundledTexts, ForcedLanguageShowsItsTable)
{
    TestSupport::CAssertionRecorder Reports;
    m_Harness.Game().LoadLocalizedTexts(Base::CFileName("Data/Texts/Texts.ahslocalizedtexts"));
    Engine::CLocalizer* pLocalizer = m_Harness.Game().GetLocalizer();
    ASSERT_NE(pLocalizer, nullptr);
    ASSERT_TRUE(m_Harness.StepUntil([&] { return pLocalizer->AreTextsAvailable(); }, 120));
    EXPECT_EQ(pLocalizer->GetLanguage(), GetParam().m_Language);
    EXPECT_EQ(pLocalizer->LocalizeText("MENU_PLAY"), GetParam().m_szPlay);
    EXPECT_EQ(pLocalizer->LocalizeText("MENU_CREDITS"), GetParam().m_szCredits);

    // Both tables hold every text a template names.
    const Engine::CLocalizedTexts& Texts = *pLocalizer->GetLocalizedTexts();
    const std::set<std::string> Identifiers = TemplateTextIdentifiers();
    EXPECT_GE(Identifiers.size(), 10u);
    for (Engine::Language::Type Language : {Engine::Language::English, Engine::Language::French})
    {
        ASSERT_TRUE(Texts.IsLanguageSupported(Language));
        for (const std::string& strIdentifier : Identifiers)
        {
            const Base::CString& strText = Texts.LocalizeText(Language, strIdentifier);
            EXPECT_NE(strText, Engine::CLocalizedTexts::GetPlaceholder(Language)) << strIdentifier;
            EXPECT_FALSE(strText.empty()) << strIdentifier;
        }
        EXPECT_EQ(Texts.GetTextCount(Language), Texts.GetTextCount(Engine::Language::English));
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

INSTANTIATE_TEST_SUITE_P(Data, BundledTexts,
                         testing::Values(SLanguageCase{"-forcelanguage French", "en_GB.UTF-8",
                                                       Engine::Language::French, "Jouer", "Cr\xE9" "dits"},
                                         SLanguageCase{"-forcelanguage English", "fr_FR.UTF-8",
                                                       Engine::Language::English, "Play", "Credits"}),
                         [](const testing::TestParamInfo<SLanguageCase>& _Info) {
                             return _Info.param.m_Language == Engine::Language::French ? "French" : "English";
                         });
} // namespace

namespace
{
// Every alien template under Data/, so a kind added later is held to it too.
std::vector<std::string> AlienTemplateFiles()
{
    return TemplateFiles({".ahsalientemplate"}, true);
}

class BundledAlienDamage : public BundledContent, public testing::WithParamInterface<std::string>
{
};

// A hurt alien shows it at a quarter, half and three quarters of its life
// lost: three different pictures that load, drawn on the quad its skin's
// damage joints make (top-left, top-right, bottom-left, bottom-right).
TEST_P(BundledAlienDamage, ShowsThreeLevelsOfDamageOnItsBody)
{
    TestSupport::CAssertionRecorder Reports;
    Engine::CTypedResourceHandle<TD::CCreepTemplate> Template = Load(("Data/Templates/" + GetParam()).c_str());
    ASSERT_NE(Template.Get(), nullptr);
    ASSERT_EQ(Template->GetDamageCount(), 3u);
    std::set<const Engine::CMaterial*> Pictures;
    for (uint32_t i = 0; i < Template->GetDamageCount(); ++i)
    {
        const Engine::CMaterial* pPicture = Template->GetDamage(i).Get();
        ASSERT_NE(pPicture, nullptr) << i;
        EXPECT_TRUE(pPicture->IsValid()) << "picture " << i << " has no texture";
        Pictures.insert(pPicture);
    }
    EXPECT_EQ(Pictures.size(), 3u) << "two levels of damage look the same";

    ASSERT_NE(Template->GetSkin().Get(), nullptr);
    const Engine::CJoint* pRoot = Template->GetSkin()->GetSkeleton()->GetRoot();
    CFloat2 Corners[4];
    for (int i = 0; i < 4; ++i)
    {
        const Engine::CJoint* pCorner = pRoot->FindJointByName(kDamageCorners[i]);
        ASSERT_NE(pCorner, nullptr) << kDamageCorners[i];
        // On the body, so that the picture moves with it.
        EXPECT_EQ(pCorner->GetName().GetName(), Base::CString("Root/Body/") + kDamageCorners[i]);
        Corners[i] = CFloat2(pCorner->GetPosition().x, pCorner->GetPosition().y);
    }
    EXPECT_LT(Corners[0].x, Corners[1].x);
    EXPECT_LT(Corners[2].x, Corners[3].x);
    EXPECT_LT(Corners[0].y, Corners[2].y);
    EXPECT_LT(Corners[1].y, Corners[3].y);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

INSTANTIATE_TEST_SUITE_P(Data, BundledAlienDamage, testing::ValuesIn(AlienTemplateFiles()), FileStem);
} // namespace
