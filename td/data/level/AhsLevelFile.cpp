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
#include "td/data/templates/FamilyTemplates.h"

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

// The barn or ship file the localizer names for the identifier; null when
// there is no identifier or the localizer has no texts.
const Base::CFileName* LocalizedScene(const Base::CString& _strIdentifier)
{
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    if (_strIdentifier.empty() || pLocalizer == nullptr || !pLocalizer->AreTextsAvailable())
        return nullptr;
    return &pLocalizer->LocalizeResource(_strIdentifier);
}

// The template named under the key, of one of the file types; invalid when
// the key is absent.
Engine::CResourceHandle ReadTemplate(const CLevelData& _Level, const Engine::CAhsNode& _Root, const char* _szKey,
                                     std::initializer_list<const char*> _Types)
{
    const Engine::CAhsNode* pNode = _Root.FindNode(_szKey);
    return pNode != nullptr ? RequestFile(_Level, _szKey, pNode->GetValueAsFileName(), _Types)
                            : Engine::CResourceHandle();
}

// The block's values over those it had; a value the file omits stays.
SDifficultySettings ReadDifficulty(const CLevelData& _Level, const Engine::CAhsNode& _Root, const char* _szKey,
                                   SDifficultySettings _Settings)
{
    const Engine::CAhsNode* pBlock = _Root.FindNode(_szKey);
    if (pBlock == nullptr)
        return _Settings;
    auto Read = [&_Level, pBlock](const char* _szName, SRange _Range, float& _fValue) {
        if (const Engine::CAhsNode* pNode = pBlock->FindNode(_szName))
            _fValue = ReadFloat(_Level, _szName, pNode->GetValue(), _Range);
    };
    Read("LifeRatio", kRatios, _Settings.m_fLifeRatio);
    Read("LifeCap", kCaps, _Settings.m_fLifeCap);
    Read("SpeedCap", kCaps, _Settings.m_fSpeedCap);
    Read("SpeedRatio", kRatios, _Settings.m_fSpeedRatio);
    Read("ZapperPowerRatio", kRatios, _Settings.m_fZapperPowerRatio);
    return _Settings;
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
        Level.SetBarnData(Request<CBarnData>(Level, "Barn", pBarn->GetValueAsFileName()));
    if (const Engine::CAhsNode* pIdentifier = Root.FindNode("BarnIdentifier"))
    {
        Level.SetBarnIdentifier(pIdentifier->GetValue());
        if (const Base::CFileName* pBarnFile = LocalizedScene(Level.GetBarnIdentifier()))
            Level.SetBarnData(Request<CBarnData>(Level, "BarnIdentifier", *pBarnFile));
    }
    if (const Engine::CAhsNode* pShip = Root.FindNode("Ship"))
        Level.SetShipData(Request<CShipData>(Level, "Ship", pShip->GetValueAsFileName()));
    if (const Engine::CAhsNode* pIdentifier = Root.FindNode("ShipIdentifier"))
    {
        Level.SetShipIdentifier(pIdentifier->GetValue());
        if (const Base::CFileName* pShipFile = LocalizedScene(Level.GetShipIdentifier()))
            Level.SetShipData(Request<CShipData>(Level, "ShipIdentifier", *pShipFile));
    }

    Level.SetCowTemplate(
        RequestFile(Level, "CowTemplate", Require(Level, Root, "CowTemplate").GetValueAsFileName(), kCowTypes));
    Level.SetHaystackTemplate(ReadTemplate(Level, Root, "HaystackTemplate", kObstacleTypes));
    Level.SetRockTemplate(ReadTemplate(Level, Root, "RockTemplate", kObstacleTypes));
    Level.SetPortalTemplate(ReadTemplate(Level, Root, "PortalTemplate", kObstacleTypes));
    Level.SetMushroomsTemplate(ReadTemplate(Level, Root, "MushroomsTemplate", kObstacleTypes));
    if (const Engine::CAhsNode* pFrost = Root.FindNode("FrostEnabled"))
        Level.SetFrostEnabled(ReadBool(pFrost->GetValue()));
    Level.SetTowerTemplate(ReadTemplate(Level, Root, "TowerTemplate", kTowerTypes));
    Level.SetBarneyTemplate(ReadTemplate(Level, Root, "BarneyTemplate", kBarneyTypes));
    Level.SetZapperTemplate(ReadTemplate(Level, Root, "ZapperTemplate", kZapperTypes));

    Engine::CTypedResourceHandle<CMapData> Map =
        Request<CMapData>(Level, "Map", Require(Level, Root, "Map").GetValueAsFileName());
    if (!Map.IsValidHandle())
        Refuse(Level, "Map", "names no map that can be loaded");
    Level.SetMapData(Map);

    if (const Engine::CAhsNode* pDeckSize = Root.FindNode("DeckSize"))
        Level.SetDeckSize(ReadUnsigned(Level, "DeckSize", pDeckSize->GetValue(), kMostDeckSlots, 1));
    if (const Engine::CAhsNode* pCogs = Root.FindNode("StartingCogsCount"))
        Level.SetStartingCogsCount(ReadUnsigned(Level, "StartingCogsCount", pCogs->GetValue(), kMostCogs));
    if (const Engine::CAhsNode* pMusic = Root.FindNode("Music"))
        Level.SetMusic(pMusic->GetValueAsFileName());
    if (const Engine::CAhsNode* pMix = Root.FindNode("MixFile"))
        Level.SetSoundMix(Request<Engine::CSoundMixData>(Level, "MixFile", pMix->GetValueAsFileName()));
    if (const Engine::CAhsNode* pWeather = Root.FindNode("WeatherEffect"))
        Level.SetWeatherEffect(Request<Engine::CVfxData>(Level, "WeatherEffect", pWeather->GetValueAsFileName()));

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
        Level.SetScriptProjectFileName(pScript->GetValueAsFileName());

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
        auto Read = [pSkills, &Level](const char* _szName, void (CLevelData::*_pSet)(bool)) {
            if (const Engine::CAhsNode* pNode = pSkills->FindNode(_szName))
                (Level.*_pSet)(ReadBool(pNode->GetValue()));
        };
        Read("BuildTower", &CLevelData::SetBuildTowerAvailability);
        Read("UseCowBell", &CLevelData::SetCowBellAvailability);
        Read("UseScrapper", &CLevelData::SetScrapperAvailability);
        Read("UseZapper", &CLevelData::SetZapperAvailability);
    }
    Level.SetVeteranSettings(ReadDifficulty(Level, Root, "VeteranMode", Level.GetVeteranSettings()));
    Level.SetEasySettings(ReadDifficulty(Level, Root, "EasyMode", Level.GetEasySettings()));

    if (const Engine::CAhsNode* pExtra = Root.FindNode(Engine::CResourcePack::ENTRY_NAME))
    {
        Level.SetAdditionalResources(Engine::CResourcePack::GetForOwner(Engine::GetResourceManager(), Level.GetName()));
        Engine::ReadResourcePack(Level.GetAdditionalResources(), *pExtra);
    }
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
    Engine::CAhsNode& Root = *Document.GetRoot();
    Root.AddChild("Map")->SetValue(FileOf(Level.GetMapData()));
    if (Level.GetBarnData().IsValidHandle())
        Root.AddChild("Barn")->SetValue(FileOf(Level.GetBarnData()));
    if (!Level.GetBarnIdentifier().empty())
        Root.AddChild("BarnIdentifier")->SetValue(Level.GetBarnIdentifier());
    if (Level.GetShipData().IsValidHandle())
        Root.AddChild("Ship")->SetValue(FileOf(Level.GetShipData()));
    if (!Level.GetShipIdentifier().empty())
        Root.AddChild("ShipIdentifier")->SetValue(Level.GetShipIdentifier());
    WriteDifficulty(Root, "VeteranMode", Level.GetVeteranSettings());
    WriteDifficulty(Root, "EasyMode", Level.GetEasySettings());
    Root.AddChild("DeckSize")->SetValue(Level.GetDeckSize());
    Root.AddChild("StartingCogsCount")->SetValue(Level.GetStartingCogsCount());
    Engine::CAhsNode* pSkills = Root.AddChild("Skills");
    pSkills->AddChild("BuildTower")->SetValue(Level.IsBuildTowerAvailable());
    pSkills->AddChild("UseCowBell")->SetValue(Level.IsCowBellAvailable());
    pSkills->AddChild("UseScrapper")->SetValue(Level.IsScrapperAvailable());
    pSkills->AddChild("UseZapper")->SetValue(Level.GetZapperAvailability());
    Root.AddChild("CowTemplate")->SetValue(FileOf(Level.GetCowTemplate()));
    const std::pair<const char*, const Engine::CResourceHandle*> Templates[] = {
        {"HaystackTemplate", &Level.GetHaystackTemplate()}, {"RockTemplate", &Level.GetRockTemplate()},
        {"PortalTemplate", &Level.GetPortalTemplate()},     {"MushroomsTemplate", &Level.GetMushroomsTemplate()},
        {"TowerTemplate", &Level.GetTowerTemplate()},       {"BarneyTemplate", &Level.GetBarneyTemplate()},
        {"ZapperTemplate", &Level.GetZapperTemplate()},
    };
    for (const auto& [szKey, pTemplate] : Templates)
        if (pTemplate->IsValidHandle())
            Root.AddChild(szKey)->SetValue(FileOf(*pTemplate));
    Root.AddChild("FrostEnabled")->SetValue(Level.IsFrostEnabled());
    if (Level.GetMusic().IsValid())
        Root.AddChild("Music")->SetValue(Level.GetMusic().GetFullFileName());
    Root.AddChild("ScriptProjectFileName")
        ->SetValue(Level.GetScriptProjectFileName().IsValid() ? Level.GetScriptProjectFileName().GetFullFileName()
                                                           : Base::CString());
    if (Level.GetSoundMix().Get() != nullptr)
        Root.AddChild("MixFile")->SetValue(Level.GetSoundMix()->GetName());
    if (Level.GetWeatherEffect().Get() != nullptr)
        Root.AddChild("WeatherEffect")->SetValue(Level.GetWeatherEffect()->GetName());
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
    Engine::CResourcePack::WriteToOwner(Level.GetAdditionalResources(), Root);
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace TD
