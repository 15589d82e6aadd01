#include "td/data/templates/AhsTemplateLoaders.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/animation/Animation.h"
#include "engine/app/Application.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/app/Localizer.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourcePack.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/TrailData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/sound/Sound.h"
#include "game/modifiers/ModifierData.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/data/templates/TemplateKeys.h"

namespace TD
{
using namespace TemplateWriting;

namespace
{
// The spans of the template keys beyond the shared ones. A field is 255
// tiles wide at most.
constexpr uint32_t kMostTileCount = 255;
constexpr DataFile::SRange kTiles{0.0, 255.0};
// Tiles a second: far past any walker or shot.
constexpr DataFile::SRange kTilesPerSecond{0.0, 1000.0};
constexpr DataFile::SRange kHitPoints{0.0, 10000000.0};
// Towers aim at the highest threat: a negative one keeps a creep out of
// their choice until it carries a cow.
constexpr DataFile::SRange kThreat{-1000.0, 1000.0};
constexpr int32_t kMostPower = 1000000;
constexpr DataFile::SRange kDamagePerSecond{0.0, 1000000.0};
// Negative is the format's "no alert".
constexpr DataFile::SRange kAlertTime{-3600.0, 3600.0};
// A grave's squads and aliens per squad: each one is an alien more to beat
// before the level can end.
constexpr uint32_t kMostSquadCount = 1000;

template <class Loader>
constexpr Engine::CResourceTypeRow LoaderRow(const char* _szExtension, const char* _szType)
{
    return {_szExtension, Engine::ResourceEncoding::Ascii, "ahs", _szType, 1, true, Engine::kLoaderOf<Loader>, nullptr};
}

template <class Saver>
constexpr Engine::CResourceTypeRow SaverRow(const char* _szExtension, const char* _szType)
{
    return {_szExtension, Engine::ResourceEncoding::Ascii, "ahs", _szType, 1, true, nullptr, Engine::kSaverOf<Saver>};
}

const Engine::CResourceTypeRow kLoaderRows[] = {
    LoaderRow<CAhsCowTemplateLoader>("ahscowtemplate", "cowtemplate"),
    LoaderRow<CAhsCreepTemplateLoader>("ahsalientemplate", "alientemplate"),
    LoaderRow<CAhsGearTemplateLoader>("ahsgeartemplate", "geartemplate"),
    LoaderRow<CAhsTowerTemplateLoader>("ahstowertemplate", "towertemplate"),
    LoaderRow<CAhsObjectTemplateLoader>("ahsobjecttemplate", "objecttemplate"),
    LoaderRow<CAhsObstacleTemplateLoader>("ahsobstacletemplate", "obstacletemplate"),
    LoaderRow<CAhsBarneyTemplateLoader>("ahsbarneytemplate", "barneytemplate"),
    LoaderRow<CAhsGraveTemplateLoader>("ahsgravetemplate", "gravetemplate"),
    LoaderRow<CAhsZapperTemplateLoader>("ahszappertemplate", "zappertemplate"),
    LoaderRow<CAhsTowerProjectileTemplateLoader>("ahstowerprojectile", "towerprojectile"),
    LoaderRow<CAhsCrateTemplateLoader>("ahscratetemplate", "cratetemplate"),
    LoaderRow<CAhsTDActorTemplateLoader>("ahsactortemplate", "actortemplate"),
};

const Engine::CResourceTypeRow kSaverRows[] = {
    SaverRow<CAhsCowTemplateSaver>("ahscowtemplate", "cowtemplate"),
    SaverRow<CAhsCreepTemplateSaver>("ahsalientemplate", "alientemplate"),
    SaverRow<CAhsGearTemplateSaver>("ahsgeartemplate", "geartemplate"),
    SaverRow<CAhsTowerTemplateSaver>("ahstowertemplate", "towertemplate"),
    SaverRow<CAhsObjectTemplateSaver>("ahsobjecttemplate", "objecttemplate"),
    SaverRow<CAhsObstacleTemplateSaver>("ahsobstacletemplate", "obstacletemplate"),
    SaverRow<CAhsBarneyTemplateSaver>("ahsbarneytemplate", "barneytemplate"),
    SaverRow<CAhsGraveTemplateSaver>("ahsgravetemplate", "gravetemplate"),
    SaverRow<CAhsZapperTemplateSaver>("ahszappertemplate", "zappertemplate"),
    SaverRow<CAhsTowerProjectileTemplateSaver>("ahstowerprojectile", "towerprojectile"),
    SaverRow<CAhsCrateTemplateSaver>("ahscratetemplate", "cratetemplate"),
    SaverRow<CAhsTDActorTemplateSaver>("ahsactortemplate", "actortemplate"),
};

// Parses the body and runs _Read on the resource as a T; a resource of
// another class was reported by the handle and is left alone.
template <class T, class Read>
void LoadAs(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength, Read _Read)
{
    Engine::CTypedResourceHandle<T> Template(_Resource);
    if (Template.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    _Read(Template, *Document.GetRoot());
}

// Runs _Write on a fresh tree and writes it; nothing reaches the writer when
// a writer refuses.
template <class T, class Write>
void SaveAs(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer, Write _Write)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    Engine::CTypedResourceHandle<T> Template(_pResource);
    if (Template.Get() == nullptr)
        throw Base::CException("_pResource.IsValidHandle()", "No template to save");
    Engine::CAhsDocument Document;
    _Write(Template, *Document.GetRoot());
    Document.Write(_Writer);
}

// Ascending by name, byte by byte: the order of the maps' keys.
template <class Map, class WriteEntry>
void ForEachByName(const Map& _Map, WriteEntry _WriteEntry)
{
    for (const auto& Entry : _Map)
        _WriteEntry(Entry.first, Entry.second);
}

// ---- Common part ----

// Always written, as an empty block when there are none.
void WriteAnimations(Engine::CAhsNode& _Node, const CTDActorTemplate::CAnimationMap& _Animations)
{
    Engine::CAhsNode* pAnimations = _Node.AddChild("Animations");
    ForEachByName(_Animations, [&](const Base::CString& _strName, const auto& _Animation) {
        AddText(*pAnimations, _strName.c_str(), FullFileName(_Animation));
    });
}

void ReadTexts(CTDActorTemplate& _Template, const Engine::CAhsNode& _Node)
{
    Engine::CLocalizedTextArray Texts;
    Engine::ReadLocalizedTexts(_Node, &Texts, nullptr);
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    Engine::CLocalizedTexts* pTable = pLocalizer != nullptr ? pLocalizer->GetLocalizedTexts().Get() : nullptr;
    if (pTable == nullptr)
    {
        _Template.SetPendingTexts(Texts);
        return;
    }
    for (const Engine::CLocalizedTextInfo& Text : Texts)
        _Template.AddTextIndex(pTable->AddLocalizedText(Text));
}

void ReadCommon(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template, const Engine::CAhsNode& _Root)
{
    CTDActorTemplate& Template = *_Template;
    const CTemplateReader Reader(Template, _Root);
    if (Reader.Find("Skin") != nullptr)
        Template.SetSkin(Reader.LoadReference<Engine::CSkinData>("Skin"));
    if (Reader.Find("GeneratedActorTemplate") != nullptr)
        Template.SetGeneratedActorTemplate(Reader.LoadReference<CTDActorTemplate>("GeneratedActorTemplate"));
    Reader.ReadEntries<Engine::CAnimation>("Animations", [&](const Base::CString& _strName, const auto& _Animation) {
        Template.AddAnimation(_strName, _Animation);
    });
    if (const Engine::CAhsNode* pSounds = Reader.Find("SFX"))
    {
        for (const Engine::CAhsNode* pEntry = pSounds->GetFirstChild(); pEntry != nullptr;
             pEntry = pEntry->GetNextSibling())
        {
            const Engine::CAhsNode* pFile = pEntry->FindNode("FileName");
            if (pFile == nullptr)
                continue;
            const Engine::CAhsNode* pLoop = pEntry->FindNode("Loop");
            const bool bLoop = pLoop != nullptr && DataFile::ReadBool(pLoop->GetValue());
            Template.AddSound(pEntry->GetValue(), Reader.LoadReference<Engine::CSound>("SFX", *pFile), bLoop);
        }
    }
    Base::CString strClassName;
    Reader.ReadText("ClassName", &strClassName, true);
    Template.SetClassName(strClassName);
    if (Reader.Find("CollisionData") != nullptr)
        Template.SetCollisionData(Reader.LoadReference<Engine::C2DCollisionData>("CollisionData"));
    if (const Engine::CAhsNode* pTexts = Reader.Find("AdditionnalTexts"))
        ReadTexts(Template, *pTexts);
    // The pack is known by the name the template was requested under.
    Engine::CTypedResourceHandle<Engine::CResourcePack> Pack =
        Engine::CResourcePack::ReadFromOwner(Engine::GetResourceManager(), Template.GetName(), _Root);
    if (Pack.IsValidHandle())
        Template.SetAdditionalResource(Pack);
}

void WriteTexts(const CTDActorTemplate& _Template, Engine::CAhsNode& _Node)
{
    Engine::CLocalizedTextArray Texts;
    if (_Template.GetTextIndices().empty())
    {
        if (_Template.GetPendingTexts().IsEmpty())
            return;
        Texts = _Template.GetPendingTexts();
    }
    else
    {
        Engine::CApplication* pApplication = Engine::GetApplication();
        Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
        const Engine::CLocalizedTexts* pTable =
            pLocalizer != nullptr ? pLocalizer->GetLocalizedTexts().Get() : nullptr;
        if (pTable == nullptr)
            RefuseSave(_Template, "AdditionnalTexts", "the game's text table is gone");
        for (uint32_t uIndex : _Template.GetTextIndices())
            pTable->GetTextRecords(uIndex, &Texts);
    }
    Engine::WriteLocalizedTexts(*_Node.AddChild("AdditionnalTexts"), Texts, Engine::CLocalizedFileNameArray());
}

void WriteCommon(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template, Engine::CAhsNode& _Node)
{
    const CTDActorTemplate& Template = *_Template;
    if (!Template.GetSkin().IsValidHandle())
        RefuseSave(Template, "Skin", "every actor template needs a skin");
    AddText(_Node, "ClassName", Template.GetClassName());
    AddText(_Node, "Skin", ResourceName(Template.GetSkin()));
    if (Template.GetGeneratedActorTemplate().IsValidHandle())
        AddText(_Node, "GeneratedActorTemplate", FullFileName(Template.GetGeneratedActorTemplate()));
    WriteAnimations(_Node, Template.GetAnimations());
    if (!Template.GetSounds().empty())
    {
        Engine::CAhsNode* pSounds = _Node.AddChild("SFX");
        ForEachByName(Template.GetSounds(), [&](const Base::CString& _strName, const auto& _Entry) {
            Engine::CAhsNode* pSound = AddText(*pSounds, "Sound", _strName);
            AddText(*pSound, "FileName", FullFileName(_Entry.m_Sound));
            AddBool(*pSound, "Loop", _Entry.m_bLoop);
        });
    }
    if (Template.GetCollisionData().IsValidHandle())
        AddText(_Node, "CollisionData", FullFileName(Template.GetCollisionData()));
    WriteTexts(Template, _Node);
    Engine::CResourcePack::WriteToOwner(Template.GetAdditionalResource(), _Node);
}

// ---- Deck part ----

// Localizer keys of the deck's tooltips, in reading and writing order.
const CTextKey<CTDActorFromDeckTemplate> kDeckTexts[] = {
    {"NameIdentifier", &CTDActorFromDeckTemplate::m_strNameIdentifier},
    {"DescriptionIdentifier", &CTDActorFromDeckTemplate::m_strDescriptionIdentifier},
    {"DamageIdentifier", &CTDActorFromDeckTemplate::m_strDamageIdentifier},
    {"RangeIdentifier", &CTDActorFromDeckTemplate::m_strRangeIdentifier},
    {"RateIdentifier", &CTDActorFromDeckTemplate::m_strRateIdentifier},
    {"CooldownIdentifier", &CTDActorFromDeckTemplate::m_strCooldownIdentifier},
    {"CostIdentifier", &CTDActorFromDeckTemplate::m_strCostIdentifier},
};

void ReadDeck(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template, const Engine::CAhsNode& _Root)
{
    CTDActorFromDeckTemplate& Template = *_Template;
    const CTemplateReader Reader(Template, _Root);
    float fCoolDown = Template.GetCoolDownDuration();
    Reader.ReadTime("CoolDownDuration", &fCoolDown);
    Template.SetCoolDownDuration(fCoolDown);
    uint32_t uCost = Template.GetCost();
    Reader.ReadUnsigned("Cost", &uCost, DataFile::kMostCogs);
    Template.SetCost(uCost);
    if (Reader.Find("DeckPreview") != nullptr)
    {
        Engine::CTypedResourceHandle<Engine::CMaterial> Preview = Reader.LoadReference<Engine::CMaterial>("DeckPreview");
        BASE_ASSERT_MSG(Preview.IsValidHandle(), ("pMaterial.IsValidHandle() in " + DataFile::NameOf(Template)).c_str());
        Template.SetDeckPreview(Preview);
    }
    if (const Engine::CAhsNode* pNode = Reader.Find("CanBeBuiltOn"))
        Template.AddCanBeBuiltOn(TileFlagsFromString(pNode->GetValue()).GetValue());
    bool bEmpty = Template.IsBuiltOnEmptyTile();
    Reader.ReadBool("BuiltOnEmptyTile", &bEmpty);
    Template.SetBuiltOnEmptyTile(bEmpty);
    if (const Engine::CAhsNode* pNode = Reader.Find("CannotBeBuiltOn"))
        Template.AddCannotBeBuiltOn(TileFlagsFromString(pNode->GetValue()).GetValue());
    Reader.ReadEntries<Game::CModifierData>("ModifiersToPlace", [&](const Base::CString&, const auto& _Modifier) {
        Template.AddModifierToPlace(_Modifier);
    });
    ReadTexts(Reader, Template, kDeckTexts);
}

void WriteDeck(const CTDActorFromDeckTemplate& _Template, Engine::CAhsNode& _Node)
{
    AddUnsigned(_Node, "Cost", _Template.GetCost());
    AddFloat(_Node, "CoolDownDuration", _Template.GetCoolDownDuration());
    if (_Template.GetDeckPreview().IsValidHandle())
        AddText(_Node, "DeckPreview", FullFileName(_Template.GetDeckPreview()));
    AddText(_Node, "CanBeBuiltOn", TileFlagsToString(_Template.GetCanBeBuiltOn()));
    AddText(_Node, "CannotBeBuiltOn", TileFlagsToString(_Template.GetCannotBeBuiltOn()));
    AddBool(_Node, "BuiltOnEmptyTile", _Template.IsBuiltOnEmptyTile());
    if (!_Template.GetModifiersToPlace().empty())
    {
        Engine::CAhsNode* pModifiers = _Node.AddChild("ModifiersToPlace");
        for (const auto& Modifier : _Template.GetModifiersToPlace())
            AddText(*pModifiers, "Modifier", FullFileName(Modifier));
    }
    AddTexts(_Node, _Template, kDeckTexts);
}

// ---- Towers and projectiles ----

void ReadTower(CTowerTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    CTowerParams Params;
    Reader.ReadSigned("ImpactPower", &Params.m_iImpactPower, -kMostPower, kMostPower, true);
    Reader.ReadSigned("AOEPower", &Params.m_iAOEPower, -kMostPower, kMostPower);
    Reader.ReadUnsigned("Range", &Params.m_uRange, kMostTileCount, true);
    Reader.ReadTiles("DamageRange", &Params.m_fDamageRange, kTiles, true);
    Reader.ReadTime("OverclockDuration", &Params.m_fOverclockDuration, true);
    Reader.ReadTime("DownDuration", &Params.m_fDownDuration);
    Reader.ReadTime("ShootingDelay", &Params.m_fShootingDelay, true);
    _Template.SetParams(Params);
    if (Reader.Find("GeneratedObjectTemplate") != nullptr)
    {
        auto Generated = Reader.LoadReference<CTDActorTemplate>("GeneratedObjectTemplate");
        BASE_ASSERT_MSG(Generated.IsValidHandle(), ("pTemplate.IsValidHandle() in " + DataFile::NameOf(_Template)).c_str());
        _Template.SetGeneratedObjectTemplate(Generated);
    }
    if (Reader.Find("FiredObjectTemplate") != nullptr)
    {
        auto Fired = Reader.LoadReference<CTowerProjectileTemplate>("FiredObjectTemplate");
        BASE_ASSERT_MSG(Fired.IsValidHandle(), ("pTemplate.IsValidHandle() in " + DataFile::NameOf(_Template)).c_str());
        _Template.SetFiredObjectTemplate(Fired);
    }
}

void WriteTower(const CTowerTemplate& _Template, Engine::CAhsNode& _Node)
{
    const CTowerParams& Params = _Template.GetParams();
    AddSigned(_Node, "ImpactPower", Params.m_iImpactPower);
    AddSigned(_Node, "AOEPower", Params.m_iAOEPower);
    AddUnsigned(_Node, "Range", Params.m_uRange);
    AddTiles(_Node, "DamageRange", Params.m_fDamageRange);
    AddFloat(_Node, "OverclockDuration", Params.m_fOverclockDuration);
    AddFloat(_Node, "DownDuration", Params.m_fDownDuration);
    AddFloat(_Node, "ShootingDelay", Params.m_fShootingDelay);
    if (_Template.GetGeneratedObjectTemplate().IsValidHandle())
        AddText(_Node, "GeneratedObjectTemplate", ResourceName(_Template.GetGeneratedObjectTemplate()));
    if (_Template.GetFiredObjectTemplate().IsValidHandle())
        AddText(_Node, "FiredObjectTemplate", ResourceName(_Template.GetFiredObjectTemplate()));
}

void ReadProjectile(CTowerProjectileTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    if (Reader.Find("Material") != nullptr)
        _Template.SetMaterial(Reader.LoadReference<Engine::CMaterial>("Material"));
    float fLifeTime = _Template.GetMaxLifeTime();
    Reader.ReadTime("MaxLifeTime", &fLifeTime);
    _Template.SetMaxLifeTime(fLifeTime);
    float fSpeed = _Template.GetSpeed();
    Reader.ReadTiles("Speed", &fSpeed, kTilesPerSecond);
    _Template.SetSpeed(fSpeed);
    if (const Engine::CAhsNode* pSize = Reader.Find("Size"))
        _Template.SetSize(
            DataFile::ReadVector(_Template, "Size", pSize->GetValue(), DataFile::kSizes));
    if (Reader.Find("VfxOnImpact") != nullptr)
        _Template.m_VfxOnImpact = Reader.LoadReference<Engine::CVfxData>("VfxOnImpact");
}

void WriteProjectile(const CTowerProjectileTemplate& _Template, Engine::CAhsNode& _Node)
{
    if (_Template.GetMaterial().IsValidHandle())
        AddText(_Node, "Material", FullFileName(_Template.GetMaterial()));
    AddFloat(_Node, "MaxLifeTime", _Template.GetMaxLifeTime());
    AddTiles(_Node, "Speed", _Template.GetSpeed());
    AddText(_Node, "Size", DataFile::WriteVector(_Template.GetSize()));
    if (_Template.m_VfxOnImpact.IsValidHandle())
        AddText(_Node, "VfxOnImpact", ResourceName(_Template.m_VfxOnImpact));
}

// ---- Creeps and cows ----

const CTextKey<CCreepTemplate> kCreepTexts[] = {
    {"NameIdentifier", &CCreepTemplate::m_strNameIdentifier},
    {"DescriptionIdentifier", &CCreepTemplate::m_strDescriptionIdentifier},
    {"ResistanceIdentifier", &CCreepTemplate::m_strResistanceIdentifier},
    {"SpeedIdentifier", &CCreepTemplate::m_strSpeedIdentifier},
    {"ObjectiveRocketJumpAnim", &CCreepTemplate::m_strObjectiveRocketJumpAnim},
};

void ReadCreep(CCreepTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    CCreepTemplate::CValues Values;
    Reader.ReadTiles("Speed", &Values.m_fSpeed, kTilesPerSecond, true);
    Reader.ReadFloat("HitPoints", &Values.m_fHitPoints, kHitPoints, true);
    Reader.ReadFloat("Threat", &Values.m_fThreat, kThreat, true);
    _Template.SetValues(Values);
    if (Reader.Find("Preview") != nullptr)
        _Template.SetPreview(Reader.LoadReference<Engine::CMaterial>("Preview"));
    Reader.ReadEntries<Engine::CMaterial>("Damages", [&](const Base::CString&, const auto& _Material) {
        _Template.AddDamage(_Material);
    });
    ReadTexts(Reader, _Template, kCreepTexts);
    Reader.ReadBool("AppearsInPreview", &_Template.m_bAppearsInPreview);
}

void WriteCreep(const CCreepTemplate& _Template, Engine::CAhsNode& _Node)
{
    AddTiles(_Node, "Speed", _Template.GetValues().m_fSpeed);
    AddFloat(_Node, "HitPoints", _Template.GetValues().m_fHitPoints);
    AddFloat(_Node, "Threat", _Template.GetValues().m_fThreat);
    if (_Template.GetDamageCount() != 0)
    {
        Engine::CAhsNode* pDamages = _Node.AddChild("Damages");
        for (uint32_t i = 0; i < _Template.GetDamageCount(); ++i)
            AddText(*pDamages, "Material", FullFileName(_Template.GetDamage(i)));
    }
    // A material still waiting for its texture is not complete yet.
    const Engine::CMaterial* pPreview = _Template.GetPreview().Get();
    if (pPreview != nullptr && pPreview->IsValid())
        AddText(_Node, "Preview", ResourceName(_Template.GetPreview()));
    AddTexts(_Node, _Template, kCreepTexts);
    AddBool(_Node, "AppearsInPreview", _Template.m_bAppearsInPreview);
}

void ReadCow(CCowTemplate& _Template, const Engine::CAhsNode& _Root)
{
    float fSpeed = _Template.GetSpeed();
    CTemplateReader(_Template, _Root).ReadTiles("Speed", &fSpeed, kTilesPerSecond, true);
    _Template.SetSpeed(fSpeed);
}

// ---- Gear, obstacles, graves, Barney, crates ----

void ReadGear(CGearTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    CGearParams Params;
    Reader.ReadUnsigned("GearValue", &Params.m_uGearValue, DataFile::kMostCogs, true);
    Reader.ReadTime("LifeTime", &Params.m_fLifeTime, true);
    // Negative is the format's "no alert", so only a number is asked for.
    Reader.ReadFloat("AlertTime", &Params.m_fAlertTime, kAlertTime);
    Reader.ReadTiles("GrabRange", &Params.m_fGrabRange, kTiles, true);
    _Template.SetParams(Params);
}

void WriteGear(const CGearTemplate& _Template, Engine::CAhsNode& _Node)
{
    const CGearParams& Params = _Template.GetParams();
    AddUnsigned(_Node, "GearValue", Params.m_uGearValue);
    AddFloat(_Node, "LifeTime", Params.m_fLifeTime);
    AddFloat(_Node, "AlertTime", Params.m_fAlertTime);
    AddTiles(_Node, "GrabRange", Params.m_fGrabRange);
}

void ReadObstacleKeys(CObstacleTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    bool bByZapper = _Template.IsDestroyedByZapper();
    Reader.ReadBool("DestroyedByZapper", &bByZapper);
    _Template.SetDestroyedByZapper(bByZapper);
    float fTime = _Template.GetDestructionTime();
    Reader.ReadTime("DestructionTime", &fTime);
    _Template.SetDestructionTime(fTime);
    if (const Engine::CAhsNode* pNode = Reader.Find("DestructingObject"))
        _Template.SetDestructingObject(pNode->GetValueAsFileName());
}

void WriteObstacleKeys(const CObstacleTemplate& _Template, Engine::CAhsNode& _Node)
{
    AddBool(_Node, "DestroyedByZapper", _Template.IsDestroyedByZapper());
    AddFloat(_Node, "DestructionTime", _Template.GetDestructionTime());
    if (_Template.GetDestructingObject().IsValid())
        AddText(_Node, "DestructingObject", _Template.GetDestructingObject().GetFullFileName());
}

void ReadGrave(CGraveTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    Reader.ReadTime("TimeBeforeFirstSquad", &_Template.m_fTimeBeforeFirstSquad);
    Reader.ReadTime("TimeBetween2Aliens", &_Template.m_fTimeBetween2Aliens);
    Reader.ReadUnsigned("SquadCount", &_Template.m_uSquadCount, kMostSquadCount);
    Reader.ReadTime("TimeBetween2Squads", &_Template.m_fTimeBetween2Squads);
    Reader.ReadUnsigned("AlienPerSquad", &_Template.m_uAlienPerSquad, kMostSquadCount);
    if (Reader.Find("AlienTemplate") != nullptr)
        _Template.m_AlienTemplate = Reader.LoadReference<CCreepTemplate>("AlienTemplate");
}

void WriteGrave(const CGraveTemplate& _Template, Engine::CAhsNode& _Node)
{
    if (!_Template.m_AlienTemplate.IsValidHandle())
        RefuseSave(_Template, "AlienTemplate", "a grave needs the template of its aliens");
    AddFloat(_Node, "TimeBeforeFirstSquad", _Template.m_fTimeBeforeFirstSquad);
    AddFloat(_Node, "TimeBetween2Aliens", _Template.m_fTimeBetween2Aliens);
    AddFloat(_Node, "TimeBetween2Squads", _Template.m_fTimeBetween2Squads);
    AddUnsigned(_Node, "SquadCount", _Template.m_uSquadCount);
    AddUnsigned(_Node, "AlienPerSquad", _Template.m_uAlienPerSquad);
    AddText(_Node, "AlienTemplate", ResourceName(_Template.m_AlienTemplate));
}

void ReadBarney(CBarneyTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    float fDelay = _Template.GetGenerationDelay();
    Reader.ReadTime("GenerationDelay", &fDelay);
    _Template.SetGenerationDelay(fDelay);
    uint32_t uLimit = _Template.GetCogLimit();
    Reader.ReadUnsigned("CogLimit", &uLimit, DataFile::kMostCogs);
    _Template.SetCogLimit(uLimit);
    if (Reader.Find("GeneratedCog") != nullptr)
        _Template.SetGearTemplate(Reader.LoadReference<CGearTemplate>("GeneratedCog"));
}

void WriteBarney(const CBarneyTemplate& _Template, Engine::CAhsNode& _Node)
{
    AddFloat(_Node, "GenerationDelay", _Template.GetGenerationDelay());
    AddUnsigned(_Node, "CogLimit", _Template.GetCogLimit());
    if (_Template.GetGearTemplate().IsValidHandle())
        AddText(_Node, "GeneratedCog", ResourceName(_Template.GetGearTemplate()));
}

void ReadCrate(CCrateTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    if (Reader.Find("ObjectTemplate") != nullptr)
        _Template.m_ObjectTemplate = Reader.LoadReference<CTDActorFromDeckTemplate>("ObjectTemplate");
}

void WriteCrate(const CCrateTemplate& _Template, Engine::CAhsNode& _Node)
{
    if (!_Template.m_ObjectTemplate.IsValidHandle())
        RefuseSave(_Template, "ObjectTemplate", "a crate needs the deck element it holds");
    AddText(_Node, "ObjectTemplate", FullFileName(_Template.m_ObjectTemplate));
}

// ---- Zapper ----

// A later entry of the same name replaces an earlier one.
template <class T, class Map>
void ReadNamedFiles(const CTemplateReader& _Reader, const char* _szKey, Map& _Map)
{
    _Reader.ReadEntries<T>(_szKey, [&](const Base::CString& _strName, const auto& _Handle) { _Map[_strName] = _Handle; });
}

void ReadZapper(CZapperTemplate& _Template, const Engine::CAhsNode& _Root)
{
    const CTemplateReader Reader(_Template, _Root);
    if (Reader.Find("Skin") != nullptr)
        _Template.SetSkin(Reader.LoadReference<Engine::CSkinData>("Skin"));
    Reader.ReadEntries<Engine::CAnimation>("Animations", [&](const Base::CString& _strName, const auto& _Animation) {
        _Template.SetAnimation(_strName, _Animation);
    });
    Reader.ReadTime("HandCoolDownTime", &_Template.m_fHandCoolDownTime);
    Reader.ReadTime("GUICoolDownTime", &_Template.m_fGUICoolDownTime);
    Reader.ReadTime("OverheatTime", &_Template.m_fOverheatTime);
    Reader.ReadTime("DownTime", &_Template.m_fDownTime);
    if (Reader.Find("Trail") != nullptr)
        _Template.m_Trail = Reader.LoadReference<Engine::CTrailData>("Trail");
    Reader.ReadFloat("DPS", &_Template.m_fDPS, kDamagePerSecond);
    ReadNamedFiles<Engine::CSound>(Reader, "SFX", _Template.m_Sounds);
    ReadNamedFiles<Engine::CVfxData>(Reader, "VFX", _Template.m_Vfx);
}

template <class Map>
void WriteNamedResources(Engine::CAhsNode& _Node, const char* _szKey, const Map& _Map)
{
    if (_Map.empty())
        return;
    Engine::CAhsNode* pList = _Node.AddChild(_szKey);
    ForEachByName(_Map, [&](const Base::CString& _strName, const auto& _Handle) {
        AddText(*pList, _strName.c_str(), ResourceName(_Handle));
    });
}

void WriteZapper(const CZapperTemplate& _Template, Engine::CAhsNode& _Node)
{
    if (!_Template.GetSkin().IsValidHandle())
        RefuseSave(_Template, "Skin", "the zapper needs a skin");
    AddText(_Node, "Skin", ResourceName(_Template.GetSkin()));
    WriteAnimations(_Node, _Template.GetAnimations());
    AddFloat(_Node, "HandCoolDownTime", _Template.m_fHandCoolDownTime);
    AddFloat(_Node, "GUICoolDownTime", _Template.m_fGUICoolDownTime);
    AddFloat(_Node, "OverheatTime", _Template.m_fOverheatTime);
    AddFloat(_Node, "DownTime", _Template.m_fDownTime);
    AddFloat(_Node, "DPS", _Template.m_fDPS);
    if (_Template.m_Trail.IsValidHandle())
        AddText(_Node, "Trail", ResourceName(_Template.m_Trail));
    WriteNamedResources(_Node, "SFX", _Template.m_Sounds);
    WriteNamedResources(_Node, "VFX", _Template.m_Vfx);
}
} // namespace

std::span<const Engine::CResourceTypeRow> GetTemplateLoaderRows()
{
    return kLoaderRows;
}

std::span<const Engine::CResourceTypeRow> GetTemplateSaverRows()
{
    return kSaverRows;
}

// ---- Loaders ----

Engine::CResourceHandle CAhsTDActorTemplateLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CTDActorTemplate>(_strName);
}

void CAhsTDActorTemplateLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                     uint32_t _uLength)
{
    LoadAs<CTDActorTemplate>(_Resource, _Reader, _uLength, ReadCommon);
}

void CAhsTDActorTemplateLoader::ReadTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                                             const Engine::CAhsNode& _Root)
{
    if (_Template.Get() != nullptr)
        ReadCommon(_Template, _Root);
}

void CAhsTDActorFromDeckTemplateLoader::ReadTemplate(
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template, const Engine::CAhsNode& _Root)
{
    if (_Template.Get() != nullptr)
        ReadDeck(_Template, _Root);
}

Engine::CResourceHandle CAhsObstacleTemplateLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CObstacleTemplate>(_strName);
}

void CAhsObstacleTemplateLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                      uint32_t _uLength)
{
    LoadAs<CObstacleTemplate>(_Resource, _Reader, _uLength,
                              [](const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                                 const Engine::CAhsNode& _Root) {
                                  ReadCommon(_Template, _Root);
                                  ReadObstacleKeys(*_Template, _Root);
                              });
}

void CAhsObstacleTemplateLoader::ReadTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                                              const Engine::CAhsNode& _Root)
{
    if (_Template.Get() == nullptr)
        return;
    ReadCommon(_Template, _Root);
    ReadObstacleKeys(*_Template, _Root);
}

// The loaders of the remaining kinds: their resource class and what they read.
#define TD_DEFINE_TEMPLATE_LOADER(_Class, _Type, _Body)                                                       \
    Engine::CResourceHandle _Class::CreateResource(const Base::CString& _strName)                                 \
    {                                                                                                             \
        return Engine::CreateNamedResource<_Type>(_strName);                                                  \
    }                                                                                                             \
    void _Class::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)  \
    {                                                                                                             \
        LoadAs<_Type>(_Resource, _Reader, _uLength,                                                           \
                          [](const Engine::CTypedResourceHandle<_Type>& _Template,                            \
                             const Engine::CAhsNode& _Root) { _Body; });                                          \
    }

TD_DEFINE_TEMPLATE_LOADER(CAhsTowerTemplateLoader, CTowerTemplate, {
    ReadCommon(_Template, _Root);
    ReadDeck(_Template, _Root);
    ReadTower(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsObjectTemplateLoader, CDeckObjectTemplate, {
    ReadCommon(_Template, _Root);
    ReadDeck(_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsTowerProjectileTemplateLoader, CTowerProjectileTemplate,
                          { ReadProjectile(*_Template, _Root); })
TD_DEFINE_TEMPLATE_LOADER(CAhsCreepTemplateLoader, CCreepTemplate, {
    ReadCommon(_Template, _Root);
    ReadCreep(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsCowTemplateLoader, CCowTemplate, {
    ReadCommon(_Template, _Root);
    ReadCow(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsGearTemplateLoader, CGearTemplate, {
    ReadCommon(_Template, _Root);
    ReadGear(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsGraveTemplateLoader, CGraveTemplate, {
    ReadCommon(_Template, _Root);
    ReadObstacleKeys(*_Template, _Root);
    ReadGrave(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsBarneyTemplateLoader, CBarneyTemplate, {
    ReadCommon(_Template, _Root);
    ReadBarney(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsCrateTemplateLoader, CCrateTemplate, {
    ReadCommon(_Template, _Root);
    ReadCrate(*_Template, _Root);
})
TD_DEFINE_TEMPLATE_LOADER(CAhsZapperTemplateLoader, CZapperTemplate, { ReadZapper(*_Template, _Root); })
#undef TD_DEFINE_TEMPLATE_LOADER

// ---- Savers ----

void CAhsTDActorTemplateSaver::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    SaveAs<CTDActorTemplate>(_pResource, _Writer, WriteCommon);
}

void CAhsTDActorTemplateSaver::WriteTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                                             Engine::CAhsNode& _Node)
{
    if (_Template.Get() != nullptr)
        WriteCommon(_Template, _Node);
}

void CAhsTDActorFromDeckTemplateSaver::WriteTemplate(
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template, Engine::CAhsNode& _Node)
{
    if (_Template.Get() != nullptr)
        WriteDeck(*_Template, _Node);
}

void CAhsObstacleTemplateSaver::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    SaveAs<CObstacleTemplate>(_pResource, _Writer, WriteTemplate);
}

void CAhsObstacleTemplateSaver::WriteTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                                              Engine::CAhsNode& _Node)
{
    if (_Template.Get() == nullptr)
        return;
    WriteCommon(_Template, _Node);
    WriteObstacleKeys(*_Template, _Node);
}

#define TD_DEFINE_TEMPLATE_SAVER(_Class, _Type, _Body)                                                        \
    void _Class::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)                    \
    {                                                                                                             \
        SaveAs<_Type>(_pResource, _Writer,                                                                    \
                          [&](const Engine::CTypedResourceHandle<_Type>& _Template, Engine::CAhsNode& _Node) { \
                              _Body;                                                                              \
                          });                                                                                     \
    }

TD_DEFINE_TEMPLATE_SAVER(CAhsTowerTemplateSaver, CTowerTemplate, {
    WriteCommon(_Template, _Node);
    WriteTemplate(_Template, _Node);
    WriteTower(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsObjectTemplateSaver, CDeckObjectTemplate, {
    WriteCommon(_Template, _Node);
    WriteTemplate(_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsTowerProjectileTemplateSaver, CTowerProjectileTemplate,
                         { WriteProjectile(*_Template, _Node); })
TD_DEFINE_TEMPLATE_SAVER(CAhsCreepTemplateSaver, CCreepTemplate, {
    WriteCommon(_Template, _Node);
    WriteCreep(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsCowTemplateSaver, CCowTemplate, {
    WriteCommon(_Template, _Node);
    AddTiles(_Node, "Speed", _Template->GetSpeed());
})
TD_DEFINE_TEMPLATE_SAVER(CAhsGearTemplateSaver, CGearTemplate, {
    WriteCommon(_Template, _Node);
    WriteGear(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsGraveTemplateSaver, CGraveTemplate, {
    CAhsObstacleTemplateSaver::WriteTemplate(_Template, _Node);
    WriteGrave(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsBarneyTemplateSaver, CBarneyTemplate, {
    WriteCommon(_Template, _Node);
    WriteBarney(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsCrateTemplateSaver, CCrateTemplate, {
    WriteCommon(_Template, _Node);
    WriteCrate(*_Template, _Node);
})
TD_DEFINE_TEMPLATE_SAVER(CAhsZapperTemplateSaver, CZapperTemplate, { WriteZapper(*_Template, _Node); })
#undef TD_DEFINE_TEMPLATE_SAVER
} // namespace TD
