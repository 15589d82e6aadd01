#include "td/data/level/AhsLevelFile.h"

#include <cstdint>

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/resources/formats/AhsDocument.h"
#include "td/data/DataReading.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/scene/SceneData.h"

namespace TD
{
namespace
{
using namespace DataFile;

// The template files each key accepts, by type name.
constexpr std::initializer_list<const char*> kCowTypes = {"cowtemplate"};
constexpr std::initializer_list<const char*> kObstacleTypes = {"obstacletemplate", "gravetemplate"};
constexpr std::initializer_list<const char*> kTowerTypes = {"towertemplate"};
constexpr std::initializer_list<const char*> kBarneyTypes = {"barneytemplate"};
constexpr std::initializer_list<const char*> kZapperTypes = {"zappertemplate"};
constexpr std::initializer_list<const char*> kCreepTypes = {"alientemplate"};
constexpr std::initializer_list<const char*> kDeckTypes = {"towertemplate", "objecttemplate"};

// The spans of the level's numbers. The deck bar shows eight slots; a few
// dozen is far past any level.
constexpr uint32_t kMostDeckSlots = 32;
// Scales of the creeps' life and speed and of the zapper's power in one mode,
// and the caps of the first two.
constexpr SRange kRatios{0.0, 100.0};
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

// The barn or ship the localizer names for the identifier, when it has texts.
template <class Scene>
void ReadLocalizedScene(CLevelData& _Level, const Engine::CAhsNode& _Root, const char* _szKey,
                        Base::CString& _strIdentifier, Engine::CTypedResourceHandle<Scene>& _Scene)
{
    const Engine::CAhsNode* pNode = _Root.FindNode(_szKey);
    if (pNode == nullptr)
        return;
    _strIdentifier = pNode->GetValue();
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    if (_strIdentifier.empty() || pLocalizer == nullptr || !pLocalizer->AreTextsAvailable())
        return;
    _Scene = Request<Scene>(_Level, _szKey, pLocalizer->LocalizeResource(_strIdentifier));
}

void ReadTemplate(CLevelData& _Level, const Engine::CAhsNode& _Root, const char* _szKey,
                  std::initializer_list<const char*> _Types, Engine::CResourceHandle& _Template)
{
    if (const Engine::CAhsNode* pNode = _Root.FindNode(_szKey))
        _Template = RequestFile(_Level, _szKey, pNode->GetValueAsFileName(), _Types);
}

void ReadDifficulty(const CLevelData& _Level, const Engine::CAhsNode& _Root, const char* _szKey,
                    SDifficultySettings& _Settings)
{
    const Engine::CAhsNode* pBlock = _Root.FindNode(_szKey);
    if (pBlock == nullptr)
        return;
    auto Read = [&_Level, pBlock](const char* _szName, SRange _Range, float& _fValue) {
        if (const Engine::CAhsNode* pNode = pBlock->FindNode(_szName))
            _fValue = ReadFloat(_Level, _szName, pNode->GetValue(), _Range);
    };
    Read("LifeRatio", kRatios, _Settings.m_fLifeRatio);
    Read("LifeCap", kCaps, _Settings.m_fLifeCap);
    Read("SpeedCap", kCaps, _Settings.m_fSpeedCap);
    Read("SpeedRatio", kRatios, _Settings.m_fSpeedRatio);
    Read("ZapperPowerRatio", kRatios, _Settings.m_fZapperPowerRatio);
}

void WriteDifficulty(Engine::CAhsNode& _Root, const char* _szKey, const SDifficultySettings& _Settings)
{
    Engine::CAhsNode* pBlock = _Root.AddChild(_szKey);
    pBlock->AddChild("LifeRatio")->SetValue(_Settings.m_fLifeRatio);
    pBlock->AddChild("LifeCap")->SetValue(_Settings.m_fLifeCap);
    pBlock->AddChild("SpeedRatio")->SetValue(_Settings.m_fSpeedRatio);
    pBlock->AddChild("SpeedCap")->SetValue(_Settings.m_fSpeedCap);
    pBlock->AddChild("ZapperPowerRatio")->SetValue(_Settings.m_fZapperPowerRatio);
}

Base::CString FileOf(const Engine::CResourceHandle& _Resource)
{
    const Engine::IResource* pResource = _Resource.GetResource();
    return pResource != nullptr ? pResource->GetFileName().GetFullFileName() : Base::CString();
}
} // namespace

Engine::CResourceHandle CAhsLevelLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CLevelData>(_strName);
}

void CAhsLevelLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CLevelData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CLevelData& Level = *Data;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Engine::CAhsNode& Root = *Document.GetRoot();

    if (const Engine::CAhsNode* pBarn = Root.FindNode("Barn"))
        Level.m_BarnData = Request<CBarnData>(Level, "Barn", pBarn->GetValueAsFileName());
    ReadLocalizedScene(Level, Root, "BarnIdentifier", Level.m_strBarnIdentifier, Level.m_BarnData);
    if (const Engine::CAhsNode* pShip = Root.FindNode("Ship"))
        Level.m_ShipData = Request<CShipData>(Level, "Ship", pShip->GetValueAsFileName());
    ReadLocalizedScene(Level, Root, "ShipIdentifier", Level.m_strShipIdentifier, Level.m_ShipData);

    Level.m_CowTemplate =
        RequestFile(Level, "CowTemplate", Require(Level, Root, "CowTemplate").GetValueAsFileName(), kCowTypes);
    ReadTemplate(Level, Root, "HaystackTemplate", kObstacleTypes, Level.m_HaystackTemplate);
    ReadTemplate(Level, Root, "RockTemplate", kObstacleTypes, Level.m_RockTemplate);
    ReadTemplate(Level, Root, "PortalTemplate", kObstacleTypes, Level.m_PortalTemplate);
    ReadTemplate(Level, Root, "MushroomsTemplate", kObstacleTypes, Level.m_MushroomsTemplate);
    if (const Engine::CAhsNode* pFrost = Root.FindNode("FrostEnabled"))
        Level.m_bFrostEnabled = ReadBool(pFrost->GetValue());
    ReadTemplate(Level, Root, "TowerTemplate", kTowerTypes, Level.m_TowerTemplate);
    ReadTemplate(Level, Root, "BarneyTemplate", kBarneyTypes, Level.m_BarneyTemplate);
    ReadTemplate(Level, Root, "ZapperTemplate", kZapperTypes, Level.m_ZapperTemplate);

    Engine::CTypedResourceHandle<CMapData> Map =
        Request<CMapData>(Level, "Map", Require(Level, Root, "Map").GetValueAsFileName());
    if (!Map.IsValidHandle())
        Refuse(Level, "Map", "names no map that can be loaded");
    Level.SetMapData(Map);

    if (const Engine::CAhsNode* pDeckSize = Root.FindNode("DeckSize"))
        Level.m_uDeckSize =
            ReadUnsigned(Level, "DeckSize", pDeckSize->GetValue(), kMostDeckSlots, 1);
    if (const Engine::CAhsNode* pCogs = Root.FindNode("StartingCogsCount"))
        Level.m_uStartingCogsCount =
            ReadUnsigned(Level, "StartingCogsCount", pCogs->GetValue(), kMostCogs);
    if (const Engine::CAhsNode* pMusic = Root.FindNode("Music"))
        Level.m_Music = pMusic->GetValueAsFileName();
    if (const Engine::CAhsNode* pMix = Root.FindNode("MixFile"))
        Level.m_SoundMix = Request<Engine::CSoundMixData>(Level, "MixFile", pMix->GetValueAsFileName());
    if (const Engine::CAhsNode* pWeather = Root.FindNode("WeatherEffect"))
        Level.m_WeatherEffect = Request<Engine::CVfxData>(Level, "WeatherEffect", pWeather->GetValueAsFileName());

    if (const Engine::CAhsNode* pElements = Root.FindNode("AvailableElements"))
        for (const Engine::CAhsNode* pElement = pElements->GetFirstChild(); pElement != nullptr;
             pElement = pElement->GetNextSibling())
        {
            Engine::CResourceHandle Element =
                RequestFile(Level, "AvailableElements", Base::CFileName(pElement->GetName()), kDeckTypes);
            if (Element.IsValidHandle())
                Level.AddAvailableElement(Element);
        }

    if (const Engine::CAhsNode* pScript = Root.FindNode("ScriptProjectFileName"))
        Level.m_ScriptProjectFileName = pScript->GetValueAsFileName();

    Base::CArray<Engine::CResourceHandle> CreepTemplates;
    if (const Engine::CAhsNode* pTemplates = Root.FindNode("AlienTemplates"))
    {
        const size_t Count = pTemplates->GetChildCount();
        for (size_t i = 0; i < Count; ++i)
        {
            const Base::CString strIndex = Base::ConvertToString(static_cast<uint32_t>(i));
            const Engine::CAhsNode* pNode = pTemplates->FindNode(strIndex);
            if (pNode == nullptr)
                Refuse(Level, "AlienTemplates", "lacks the entry " + strIndex);
            CreepTemplates.Add(RequestFile(Level, "AlienTemplates", pNode->GetValueAsFileName(), kCreepTypes));
        }
    }

    if (const Engine::CAhsNode* pWaves = Root.FindNode("Waves"))
    {
        for (const Engine::CAhsNode* pWave = pWaves->GetFirstChild(); pWave != nullptr; pWave = pWave->GetNextSibling())
        {
            CCreepWaveInfo Wave;
            for (const Engine::CAhsNode* pEntry = pWave->GetFirstChild(); pEntry != nullptr;
                 pEntry = pEntry->GetNextSibling())
            {
                CCreepWaveInfo::CKey Key;
                Key.m_fTime =
                    ReadFloat(Level, "Time", Require(Level, *pEntry, "Time").GetValue(), kSeconds);
                Key.m_uEntranceID =
                    ReadEntrance(Level, Require(Level, *pEntry, "EntranceID").GetValue());
                // The map is known now when it loaded at once; a queued map
                // is checked by the level that starts on it.
                if (Key.m_uEntranceID != 0xFFFFFFFFu && Map->IsLoaded() &&
                    Key.m_uEntranceID >= Map->GetSecondaryEntranceCount())
                    Refuse(Level, "EntranceID",
                           "names the secondary entrance " + Base::ConvertToString(Key.m_uEntranceID) + " of a map with " +
                               Base::ConvertToString(Map->GetSecondaryEntranceCount()));
                const uint32_t uTemplate =
                    ReadUnsigned(Level, "TemplateID",
                                 Require(Level, *pEntry, "TemplateID").GetValue(), 0xFFFFFFFFu);
                if (uTemplate >= CreepTemplates.GetSize())
                    Refuse(Level, "TemplateID",
                           "names the template " + Base::ConvertToString(uTemplate) + " of " +
                               Base::ConvertToString(static_cast<uint32_t>(CreepTemplates.GetSize())) +
                               " \"AlienTemplates\"");
                Key.m_CreepTemplate = CreepTemplates[uTemplate];
                Wave.AddKey(Key);
            }
            Level.AddWave(Wave);
        }
    }

    if (const Engine::CAhsNode* pSkills = Root.FindNode("Skills"))
    {
        auto Read = [pSkills](const char* _szName, bool& _bValue) {
            if (const Engine::CAhsNode* pNode = pSkills->FindNode(_szName))
                _bValue = ReadBool(pNode->GetValue());
        };
        Read("BuildTower", Level.m_bBuildTowerAvailable);
        Read("UseCowBell", Level.m_bCowBellAvailable);
        Read("UseScrapper", Level.m_bScrapperAvailable);
        Read("UseZapper", Level.m_bZapperAvailable);
    }
    ReadDifficulty(Level, Root, "VeteranMode", Level.m_VeteranSettings);
    ReadDifficulty(Level, Root, "EasyMode", Level.m_EasySettings);

    if (const Engine::CAhsNode* pExtra = Root.FindNode(Engine::CResourcePack::ENTRY_NAME))
    {
        Level.m_AdditionalResources =
            Engine::CResourcePack::GetForOwner(Engine::GetResourceManager(), Level.GetName());
        Engine::ReadResourcePack(Level.m_AdditionalResources, *pExtra);
    }
}

void CAhsLevelSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_Resource.IsValidHandle());
    Engine::CTypedResourceHandle<CLevelData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    const CLevelData& Level = *Data;
    // Both are always written and required when read back.
    if (!Level.GetMapData().IsValidHandle() || !Level.m_CowTemplate.IsValidHandle())
        throw Base::CException("Level.GetMapData().IsValidHandle() && Level.m_CowTemplate.IsValidHandle()",
                               "Cannot save the level " + NameOf(Level) + " without map or cow template");

    Engine::CAhsDocument Document;
    Engine::CAhsNode& Root = *Document.GetRoot();
    Root.AddChild("Map")->SetValue(FileOf(Level.GetMapData()));
    if (Level.m_BarnData.IsValidHandle())
        Root.AddChild("Barn")->SetValue(FileOf(Level.m_BarnData));
    if (!Level.m_strBarnIdentifier.empty())
        Root.AddChild("BarnIdentifier")->SetValue(Level.m_strBarnIdentifier);
    if (Level.m_ShipData.IsValidHandle())
        Root.AddChild("Ship")->SetValue(FileOf(Level.m_ShipData));
    if (!Level.m_strShipIdentifier.empty())
        Root.AddChild("ShipIdentifier")->SetValue(Level.m_strShipIdentifier);
    WriteDifficulty(Root, "VeteranMode", Level.m_VeteranSettings);
    WriteDifficulty(Root, "EasyMode", Level.m_EasySettings);
    Root.AddChild("DeckSize")->SetValue(Level.m_uDeckSize);
    Root.AddChild("StartingCogsCount")->SetValue(Level.m_uStartingCogsCount);
    Engine::CAhsNode* pSkills = Root.AddChild("Skills");
    pSkills->AddChild("BuildTower")->SetValue(Level.m_bBuildTowerAvailable);
    pSkills->AddChild("UseCowBell")->SetValue(Level.m_bCowBellAvailable);
    pSkills->AddChild("UseScrapper")->SetValue(Level.m_bScrapperAvailable);
    pSkills->AddChild("UseZapper")->SetValue(Level.m_bZapperAvailable);
    Root.AddChild("CowTemplate")->SetValue(FileOf(Level.m_CowTemplate));
    const std::pair<const char*, const Engine::CResourceHandle*> Templates[] = {
        {"HaystackTemplate", &Level.m_HaystackTemplate}, {"RockTemplate", &Level.m_RockTemplate},
        {"PortalTemplate", &Level.m_PortalTemplate},     {"MushroomsTemplate", &Level.m_MushroomsTemplate},
        {"TowerTemplate", &Level.m_TowerTemplate},       {"BarneyTemplate", &Level.m_BarneyTemplate},
        {"ZapperTemplate", &Level.m_ZapperTemplate},
    };
    for (const auto& [szKey, pTemplate] : Templates)
        if (pTemplate->IsValidHandle())
            Root.AddChild(szKey)->SetValue(FileOf(*pTemplate));
    Root.AddChild("FrostEnabled")->SetValue(Level.m_bFrostEnabled);
    if (Level.m_Music.IsValid())
        Root.AddChild("Music")->SetValue(Level.m_Music.GetFullFileName());
    Root.AddChild("ScriptProjectFileName")
        ->SetValue(Level.m_ScriptProjectFileName.IsValid() ? Level.m_ScriptProjectFileName.GetFullFileName()
                                                           : Base::CString());
    if (Level.m_SoundMix.Get() != nullptr)
        Root.AddChild("MixFile")->SetValue(Level.m_SoundMix->GetName());
    if (Level.m_WeatherEffect.Get() != nullptr)
        Root.AddChild("WeatherEffect")->SetValue(Level.m_WeatherEffect->GetName());
    Engine::CAhsNode* pElements = Root.AddChild("AvailableElements");
    for (const Engine::CResourceHandle& Element : Level.GetAvailableElements())
        pElements->AddChild(FileOf(Element));

    // Templates are renumbered by first use; unused ones are not kept.
    Base::CArray<Engine::CResourceHandle> CreepTemplates;
    auto IndexOf = [&CreepTemplates](const Engine::CResourceHandle& _Template) {
        for (size_t i = 0; i < CreepTemplates.GetSize(); ++i)
            if (CreepTemplates[i] == _Template)
                return static_cast<uint32_t>(i);
        CreepTemplates.Add(_Template);
        return static_cast<uint32_t>(CreepTemplates.GetSize() - 1);
    };
    Engine::CAhsNode* pTemplates = Root.AddChild("AlienTemplates");
    Engine::CAhsNode* pWaves = Root.AddChild("Waves");
    for (uint32_t uWave = 0; uWave < Level.GetWaveCount(); ++uWave)
    {
        const CCreepWaveInfo& Wave = Level.GetWave(uWave);
        Engine::CAhsNode* pWave = pWaves->AddChild("Composition");
        for (uint32_t uKey = 0; uKey < Wave.GetKeyCount(); ++uKey)
        {
            const CCreepWaveInfo::CKey& Key = Wave.GetKey(uKey);
            const size_t Before = CreepTemplates.GetSize();
            const uint32_t uTemplate = IndexOf(Key.m_CreepTemplate);
            if (CreepTemplates.GetSize() != Before)
                pTemplates->AddChild(Base::ConvertToString(uTemplate))->SetValue(FileOf(Key.m_CreepTemplate));
            Engine::CAhsNode* pKey = pWave->AddChild("Key");
            pKey->AddChild("Time")->SetValue(Key.m_fTime);
            pKey->AddChild("EntranceID")->SetValue(Key.m_uEntranceID);
            pKey->AddChild("TemplateID")->SetValue(uTemplate);
        }
    }
    Engine::CResourcePack::WriteToOwner(Level.m_AdditionalResources, Root);
    Document.Write(_Writer);
}
} // namespace TD
