#include "td/data/level/AhsLevelFile.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/resources/formats/AhsDocument.h"
#include "game/Game.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "td/data/DataReading.h"
#include "td/data/FileFields.h"
#include "td/data/FileKeys.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
namespace
{
using namespace DataFile;

// The template files each key accepts, by type name.
constexpr const char* kCowTypes[] = {"cowtemplate"};
constexpr const char* kObstacleTypes[] = {"obstacletemplate", "gravetemplate"};
constexpr const char* kTowerTypes[] = {"towertemplate"};
constexpr const char* kBarneyTypes[] = {"barneytemplate"};
constexpr const char* kZapperTypes[] = {"zappertemplate"};
constexpr const char* kCreepTypes[] = {"alientemplate"};
constexpr const char* kDeckTypes[] = {"towertemplate", "objecttemplate"};

// The spans of the level's numbers. The deck bar shows eight slots; a few
// dozen is far past any level.
constexpr uint32_t kMostDeckSlots = 32;
// Scales of the creeps' life and speed and of the zapper's power in one mode,
// and the caps of the first two. A mode whose aliens are born dead or stand
// still (what the alien templates refuse) has a field that could never end:
// their scales stay above a tenth. The bundled modes scale by 0.75 to 1.5.
constexpr SRange kRatios{0.0, 100.0};
constexpr SRange kAlienRatios{0.1, 100.0};
constexpr SRange kCaps{0.0, 1000000.0};

// The main entrance ("-1", as the format has always written it, or the
// largest unsigned value), else the index of a secondary entrance, of which
// a map has fewer than tiles.
uint32_t ReadEntrance(const CLevelData& _Level, const Base::CString& _strText)
{
    const size_t First = _strText.find_first_not_of(" \t");
    if (First != Base::CString::npos && _strText[First] == '-')
    {
        if (ReadSigned(_Level, "EntranceID", _strText, INT32_MIN, 0) == -1)
            return 0xFFFFFFFFu;
    }
    else
    {
        const uint32_t uEntrance = ReadUnsigned(_Level, "EntranceID", _strText, 0xFFFFFFFFu);
        if (uEntrance == 0xFFFFFFFFu || uEntrance <= kMostTileIndex)
            return uEntrance;
    }
    Refuse(_Level, "EntranceID",
           "needs -1 for the main entrance or a number from 0 to " +
               Base::ConvertToString(kMostTileIndex) + ", not \"" + _strText + "\"");
}

// The barn or ship file the localizer names for the identifier; null when
// there is no identifier, the localizer has no texts, or they name no file
// for it in the current language (an identifier the texts lack, which the
// localizer would take for the program's fault): the named file stays, as
// the level does when it starts.
const Base::CFileName* LocalizedScene(const Base::CString& _strIdentifier)
{
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    if (_strIdentifier.empty() || pLocalizer == nullptr || !pLocalizer->AreTextsAvailable() ||
        !pLocalizer->HasResource(_strIdentifier))
        return nullptr;
    return &pLocalizer->LocalizeResource(_strIdentifier);
}

Base::CString FileOf(const Engine::CResourceHandle& _Resource)
{
    const Engine::IResource* pResource = _Resource.GetResource();
    return pResource != nullptr ? pResource->GetFileName().GetFullFileName() : Base::CString();
}

using namespace FileFields;
using Level = CLevelData;

// ---- Keys of their own ----

// The identifier is kept; with the game's texts loaded, the file they name
// for it in the current language takes the place of the named scene.
template <class Scene, auto Setter, auto SetScene>
void ReadSceneIdentifier(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey);
    if (pNode == nullptr)
        return;
    (_Level.*Setter)(pNode->GetValue());
    if (const Base::CFileName* pFile = LocalizedScene(pNode->GetValue()))
        (_Level.*SetScene)(Request<Scene>(_Level, _Field.m_szKey, *pFile));
}

// A level needs its map.
void ReadMap(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    Engine::CTypedResourceHandle<CMapData> Map =
        _Reader.LoadReference<CMapData>(_Field.m_szKey, *_Reader.Find(_Field.m_szKey, true));
    if (!Map.IsValidHandle())
        Refuse(_Level, _Field.m_szKey, "names no map that can be loaded");
    _Level.SetMapData(Map);
}

void WriteMap(Engine::CAhsNode& _Node, const CFileField<Level>& _Field, const Level& _Level)
{
    FileWriting::AddText(_Node, _Field.m_szKey, FileOf(_Level.GetMapData()));
}

// Each entry is named by its file; its value is not read.
void ReadElements(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    const Engine::CAhsNode* pElements = _Reader.Find(_Field.m_szKey);
    if (pElements == nullptr)
        return;
    for (const Engine::CAhsNode* pElement = pElements->GetFirstChild(); pElement != nullptr;
         pElement = pElement->GetNextSibling())
    {
        Engine::CResourceHandle Element =
            RequestFile(_Level, _Field.m_szKey, Base::CFileName(pElement->GetName()), kDeckTypes);
        if (Element.IsValidHandle())
            _Level.AddAvailableElement(Element);
    }
}

void WriteElements(Engine::CAhsNode& _Node, const CFileField<Level>& _Field, const Level& _Level)
{
    Engine::CAhsNode* pElements = _Node.AddChild(_Field.m_szKey);
    for (const Engine::CResourceHandle& Element : _Level.GetAvailableElements())
        pElements->AddChild(FileOf(Element));
}

// The waves name their creeps by their index in "AlienTemplates", which is
// read with them and written with them.
constexpr const char* kCreepTemplatesKey = "AlienTemplates";

Base::CArray<Engine::CResourceHandle> ReadCreepTemplates(const CFileReader& _Reader)
{
    Base::CArray<Engine::CResourceHandle> CreepTemplates;
    const Engine::CAhsNode* pTemplates = _Reader.Find(kCreepTemplatesKey);
    if (pTemplates == nullptr)
        return CreepTemplates;
    const Engine::IResource& Level = _Reader.GetResource();
    const size_t Count = pTemplates->GetChildCount();
    // Each entry is the first node of its name below the block, as FindNode
    // gives it; found in one walk, not one walk per entry.
    std::unordered_map<uint32_t, const Engine::CAhsNode*> Entries;
    Entries.reserve(Count);
    for (const Engine::CAhsNode* pNode = pTemplates->GetFirstChild(); pNode != nullptr;)
    {
        Entries.try_emplace(pNode->GetID().GetValue(), pNode);
        if (pNode->GetFirstChild() != nullptr)
        {
            pNode = pNode->GetFirstChild();
            continue;
        }
        while (pNode != pTemplates && pNode->GetNextSibling() == nullptr)
            pNode = pNode->GetParent();
        pNode = pNode == pTemplates ? nullptr : pNode->GetNextSibling();
    }
    for (size_t i = 0; i < Count; ++i)
    {
        const Base::CString strIndex = Base::ConvertToString(static_cast<uint32_t>(i));
        const auto oEntry = Entries.find(Base::CCRCString(strIndex).GetValue());
        if (oEntry == Entries.end())
            Refuse(Level, kCreepTemplatesKey, "lacks the entry " + strIndex);
        const Engine::CAhsNode* pNode = oEntry->second;
        CreepTemplates.Add(RequestFile(Level, kCreepTemplatesKey, pNode->GetValueAsFileName(), kCreepTypes));
    }
    return CreepTemplates;
}

CCreepWaveInfo::CKey ReadWaveKey(const CLevelData& _Level, const Engine::CAhsNode& _Entry,
                                 const Base::CArray<Engine::CResourceHandle>& _CreepTemplates)
{
    CCreepWaveInfo::CKey Key;
    Key.m_fTime = ReadFloat(_Level, "Time", Require(_Level, _Entry, "Time").GetValue(), kSeconds);
    Key.m_uEntranceID = ReadEntrance(_Level, Require(_Level, _Entry, "EntranceID").GetValue());
    // The map is known now when it loaded at once; a queued map is checked
    // as the game enters the field (CLevel::FindWhatTheDataLacks).
    const CMapData* pMap = _Level.GetMapData().Get();
    if (Key.m_uEntranceID != 0xFFFFFFFFu && pMap != nullptr && pMap->IsLoaded() &&
        Key.m_uEntranceID >= pMap->GetSecondaryEntranceCount())
        Refuse(_Level, "EntranceID",
               "names the secondary entrance " + Base::ConvertToString(Key.m_uEntranceID) + " of a map with " +
                   Base::ConvertToString(pMap->GetSecondaryEntranceCount()));
    const uint32_t uTemplate =
        ReadUnsigned(_Level, "TemplateID", Require(_Level, _Entry, "TemplateID").GetValue(), 0xFFFFFFFFu);
    if (uTemplate >= _CreepTemplates.GetSize())
        Refuse(_Level, "TemplateID",
               "names the template " + Base::ConvertToString(uTemplate) + " of " +
                   Base::ConvertToString(static_cast<uint32_t>(_CreepTemplates.GetSize())) + " \"AlienTemplates\"");
    Key.m_CreepTemplate = _CreepTemplates[uTemplate];
    return Key;
}

// Wave and entry names are not read.
void ReadWaves(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    const Base::CArray<Engine::CResourceHandle> CreepTemplates = ReadCreepTemplates(_Reader);
    const Engine::CAhsNode* pWaves = _Reader.Find(_Field.m_szKey);
    if (pWaves == nullptr)
        return;
    for (const Engine::CAhsNode* pWave = pWaves->GetFirstChild(); pWave != nullptr; pWave = pWave->GetNextSibling())
    {
        std::vector<CCreepWaveInfo::CKey> Keys;
        for (const Engine::CAhsNode* pEntry = pWave->GetFirstChild(); pEntry != nullptr;
             pEntry = pEntry->GetNextSibling())
            Keys.push_back(ReadWaveKey(_Level, *pEntry, CreepTemplates));
        CCreepWaveInfo Wave;
        Wave.AddKeys(std::move(Keys));
        _Level.AddWave(Wave);
    }
}

// Templates are renumbered by first use; unused ones are not kept.
void WriteWaves(Engine::CAhsNode& _Node, const CFileField<Level>& _Field, const Level& _Level)
{
    Base::CArray<Engine::CResourceHandle> CreepTemplates;
    Engine::CAhsNode* pTemplates = _Node.AddChild(kCreepTemplatesKey);
    auto IndexOf = [&CreepTemplates, pTemplates](const Engine::CResourceHandle& _Template) {
        for (size_t i = 0; i < CreepTemplates.GetSize(); ++i)
            if (CreepTemplates[i] == _Template)
                return static_cast<uint32_t>(i);
        CreepTemplates.Add(_Template);
        const uint32_t uIndex = static_cast<uint32_t>(CreepTemplates.GetSize() - 1);
        FileWriting::AddText(*pTemplates, Base::ConvertToString(uIndex).c_str(), FileOf(_Template));
        return uIndex;
    };
    Engine::CAhsNode* pWaves = _Node.AddChild(_Field.m_szKey);
    for (const CCreepWaveInfo& Wave : _Level.GetWaves())
    {
        Engine::CAhsNode* pWave = pWaves->AddChild("Composition");
        for (uint32_t uKey = 0; uKey < Wave.GetKeyCount(); ++uKey)
        {
            const CCreepWaveInfo::CKey& Key = Wave.GetKey(uKey);
            const uint32_t uTemplate = IndexOf(Key.m_CreepTemplate);
            Engine::CAhsNode* pKey = pWave->AddChild("Key");
            FileWriting::AddFloat(*pKey, "Time", Key.m_fTime);
            FileWriting::AddUnsigned(*pKey, "EntranceID", Key.m_uEntranceID);
            FileWriting::AddUnsigned(*pKey, "TemplateID", uTemplate);
        }
    }
}

constexpr CFileField<Level> kSkillFields[] = {
    Bool<Via<&Level::IsBuildTowerAvailable, &Level::SetBuildTowerAvailability>>("BuildTower"),
    Bool<Via<&Level::IsCowBellAvailable, &Level::SetCowBellAvailability>>("UseCowBell"),
    Bool<Via<&Level::IsScrapperAvailable, &Level::SetScrapperAvailability>>("UseScrapper"),
    Bool<Via<&Level::GetZapperAvailability, &Level::SetZapperAvailability>>("UseZapper"),
};

void ReadSkills(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    ReadBlock<Level>(_Reader, _Field.m_szKey, kSkillFields, _Level);
}

void WriteSkills(Engine::CAhsNode& _Node, const CFileField<Level>& _Field, const Level& _Level)
{
    WriteBlock<Level>(_Node, _Field.m_szKey, kSkillFields, _Level);
}

// "SpeedRatio" is written before "SpeedCap".
constexpr CFileField<SDifficultySettings> kDifficultyFields[] = {
    Float<At<&SDifficultySettings::m_fLifeRatio>>("LifeRatio", kAlienRatios).WrittenAt(0),
    Float<At<&SDifficultySettings::m_fLifeCap>>("LifeCap", kCaps).WrittenAt(1),
    Float<At<&SDifficultySettings::m_fSpeedCap>>("SpeedCap", kCaps).WrittenAt(3),
    Float<At<&SDifficultySettings::m_fSpeedRatio>>("SpeedRatio", kAlienRatios).WrittenAt(2),
    Float<At<&SDifficultySettings::m_fZapperPowerRatio>>("ZapperPowerRatio", kRatios).WrittenAt(4),
};
static_assert(HasWriteOrder(kDifficultyFields));

// One mode's values over those it had, handed back whole also when the
// file has no block for it: holders of the values read them again.
template <auto Getter, auto Setter>
void ReadDifficulty(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    SDifficultySettings Settings = (_Level.*Getter)();
    ReadBlock<SDifficultySettings>(_Reader, _Field.m_szKey, kDifficultyFields, Settings);
    (_Level.*Setter)(Settings);
}

template <auto Getter, auto Setter>
void WriteDifficulty(Engine::CAhsNode& _Node, const CFileField<Level>& _Field, const Level& _Level)
{
    WriteBlock<SDifficultySettings>(_Node, _Field.m_szKey, kDifficultyFields, (_Level.*Getter)());
}

// The pack is known by the level's name.
void ReadPack(const CFileReader& _Reader, const CFileField<Level>& _Field, Level& _Level)
{
    if (const Engine::CAhsNode* pExtra = _Reader.Find(_Field.m_szKey))
    {
        _Level.SetAdditionalResources(
            Engine::CResourcePack::GetForOwner(Engine::GetResourceManager(), _Level.GetName()));
        Engine::ReadResourcePack(_Level.GetAdditionalResources(), *pExtra);
    }
}

void WritePack(Engine::CAhsNode& _Node, const CFileField<Level>& /*_Field*/, const Level& _Level)
{
    Engine::CResourcePack::WriteToOwner(_Level.GetAdditionalResources(), _Node);
}

// A template file of one of the types; all but the cow's are optional.
template <class A>
constexpr FieldOf<A> Template(const char* _szKey, std::span<const char* const> _Types, bool _bRequired = false)
{
    FieldOf<A> Field = Reference<A>(_szKey, FileOf);
    Field.m_TypeNames = _Types;
    Field.m_bRequired = _bRequired;
    return Field;
}

// ---- The level's keys ----

// In reading order, which is the order in which the files they name are
// requested; each row has its place among the written keys.
constexpr CFileField<Level> kLevelFields[] = {
    Reference<Via<&Level::GetBarnData, &Level::SetBarnData>>("Barn", FileOf).WrittenAt(1),
    Own<Level>("BarnIdentifier",
               ReadSceneIdentifier<CBarnData, &Level::SetBarnIdentifier, &Level::SetBarnData>,
               WriteText<Via<&Level::GetBarnIdentifier, &Level::SetBarnIdentifier>>)
        .WrittenAt(2),
    Reference<Via<&Level::GetShipData, &Level::SetShipData>>("Ship", FileOf).WrittenAt(3),
    Own<Level>("ShipIdentifier",
               ReadSceneIdentifier<CShipData, &Level::SetShipIdentifier, &Level::SetShipData>,
               WriteText<Via<&Level::GetShipIdentifier, &Level::SetShipIdentifier>>)
        .WrittenAt(4),
    Template<Via<&Level::GetCowTemplate, &Level::SetCowTemplate>>("CowTemplate", kCowTypes, true).WrittenAt(10),
    Template<Via<&Level::GetHaystackTemplate, &Level::SetHaystackTemplate>>("HaystackTemplate", kObstacleTypes)
        .WrittenAt(11),
    Template<Via<&Level::GetRockTemplate, &Level::SetRockTemplate>>("RockTemplate", kObstacleTypes).WrittenAt(12),
    Template<Via<&Level::GetPortalTemplate, &Level::SetPortalTemplate>>("PortalTemplate", kObstacleTypes)
        .WrittenAt(13),
    Template<Via<&Level::GetMushroomsTemplate, &Level::SetMushroomsTemplate>>("MushroomsTemplate", kObstacleTypes)
        .WrittenAt(14),
    Bool<Via<&Level::IsFrostEnabled, &Level::SetFrostEnabled>>("FrostEnabled").WrittenAt(18),
    Template<Via<&Level::GetTowerTemplate, &Level::SetTowerTemplate>>("TowerTemplate", kTowerTypes).WrittenAt(15),
    Template<Via<&Level::GetBarneyTemplate, &Level::SetBarneyTemplate>>("BarneyTemplate", kBarneyTypes)
        .WrittenAt(16),
    Template<Via<&Level::GetZapperTemplate, &Level::SetZapperTemplate>>("ZapperTemplate", kZapperTypes)
        .WrittenAt(17),
    Own<Level>("Map", ReadMap, WriteMap).WrittenAt(0),
    Unsigned<Via<&Level::GetDeckSize, &Level::SetDeckSize>>("DeckSize", kMostDeckSlots, false, 1).WrittenAt(7),
    Unsigned<Via<&Level::GetStartingCogsCount, &Level::SetStartingCogsCount>>("StartingCogsCount", kMostCogs)
        .WrittenAt(8),
    FileName<Via<&Level::GetMusic, &Level::SetMusic>>("Music").WrittenAt(19),
    Reference<Via<&Level::GetSoundMix, &Level::SetSoundMix>>("MixFile", FileWriting::ResourceName)
        .WrittenAt(21),
    Reference<Via<&Level::GetWeatherEffect, &Level::SetWeatherEffect>>("WeatherEffect",
                                                                         FileWriting::ResourceName)
        .WrittenAt(22),
    Own<Level>("AvailableElements", ReadElements, WriteElements).WrittenAt(23),
    FileName<Via<&Level::GetScriptProjectFileName, &Level::SetScriptProjectFileName>>("ScriptProjectFileName", true)
        .WrittenAt(20),
    // With "AlienTemplates" before it.
    Own<Level>("Waves", ReadWaves, WriteWaves).WrittenAt(24),
    Own<Level>("Skills", ReadSkills, WriteSkills).WrittenAt(9),
    Own<Level>("VeteranMode", ReadDifficulty<&Level::GetVeteranSettings, &Level::SetVeteranSettings>,
               WriteDifficulty<&Level::GetVeteranSettings, &Level::SetVeteranSettings>)
        .WrittenAt(5),
    Own<Level>("EasyMode", ReadDifficulty<&Level::GetEasySettings, &Level::SetEasySettings>,
               WriteDifficulty<&Level::GetEasySettings, &Level::SetEasySettings>)
        .WrittenAt(6),
    Own<Level>(Engine::CResourcePack::ENTRY_NAME, ReadPack, WritePack).WrittenAt(25),
};
static_assert(HasWriteOrder(kLevelFields));
// The game's resource paths name what a field asks for at the moment it
// needs it (a barrel's shock wave, a creep's shield, a tower's frost, the
// beams' and the acid's effects, the tools' cursors). Asked for while the
// level loads, they load before it (a load waits for what it asks for), so
// that none is still queued when play first needs it: a template waiting in
// the queue has no class or skin yet. A file the table names that is not
// there, or failed before, is left for whoever asks for it to find.
void RequestPlayResources(CLevelData& _Level)
{
    const Game::CGame* pGame = Game::GetGame();
    const Game::CGameResourcePathManager* pPaths =
        pGame != nullptr ? pGame->GetGameResourcePathManager() : nullptr;
    const Game::CGameResourcePathsData* pTable =
        pPaths != nullptr ? pPaths->GetData().Get() : nullptr;
    if (pTable == nullptr || !Engine::HasResourceManager())
        return;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    for (const Base::CFileName& Path : pTable->GetPaths())
    {
        if (!Path.IsValid() || !Engine::CResourceManager::IsConfinedName(Path, "LoadResource") ||
            Manager.IsFileMissing(Path))
            continue;
        // One that failed earlier (missing, and asked for in play) is left
        // out as a missing one is: asked for, it would fail the level.
        if (const Engine::CResourceHandle Known = Manager.GetLoadedResource(Path.GetFullFileName());
            Known.IsValidHandle() && Known.GetResource()->IsLoadFailed())
            continue;
        const Engine::CResourceInfo* pInfo =
            Manager.GetLoaderManager() != nullptr
                ? Manager.GetLoaderManager()->FindInfo(Manager.MapToDataFolder(Path))
                : nullptr;
        if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
            continue;
        const Engine::CResourceHandle Resource = Manager.LoadResource(Path);
        if (Resource.IsValidHandle())
            _Level.AddPlayResource(Resource);
    }
}
} // namespace

Engine::CResourceHandle CAhsLevelLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CLevelData>(_strName);
}

void CAhsLevelLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    LoadAs<CLevelData>(_Resource, _Reader, _uLength, [](const CFileReader& _File, CLevelData& _Level) {
        ReadFields<CLevelData>(_File, kLevelFields, _Level);
        RequestPlayResources(_Level);
    });
}

void CAhsLevelSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_Resource.IsValidHandle());
    Engine::CTypedResourceHandle<CLevelData> Data(_Resource);
    if (Data.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    const CLevelData& Level = *Data;
    // Both are always written and required when read back.
    if (!Level.GetMapData().IsValidHandle() || !Level.GetCowTemplate().IsValidHandle())
        throw Base::CException("Level.GetMapData().IsValidHandle() && Level.GetCowTemplate().IsValidHandle()",
                               "Cannot save the level " + NameOf(Level) + " without map or cow template");

    Engine::CAhsDocument Document;
    WriteFields<CLevelData>(*Document.GetRoot(), kLevelFields, Level);
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace TD
