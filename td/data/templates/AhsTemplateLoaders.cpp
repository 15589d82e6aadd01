/*
 * Turns template text files into resources and back, driven by constexpr tables in which each row
 * binds a key to its accessors and limits. SPart links a class's table to the class whose keys
 * come before it, and ReadParts and WriteParts walk that chain from the base down, so one table
 * serves all classes linked to it. Load goes through LoadAs to ReadFile, which warns of unknown
 * keys before it reads the parts. Save goes through SaveAs, which fills a document first and
 * writes it last. The row tables tie file extensions to the loader and saver factories.
 */
#include "td/data/templates/AhsTemplateLoaders.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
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
#include "td/data/FileFields.h"
#include "td/data/FileKeys.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
using namespace FileWriting;

namespace
{
// The spans of the template keys beyond the shared ones. A field is 255
// tiles wide at most.
constexpr uint32_t kMostTileCount = 255;
// Keep the upper end in step with kMostTileCount: a tower's Range is a whole number and takes that
// constant, while DamageRange and GrabRange may be fractions and take this span.
constexpr DataFile::SRange kTiles{0.0, 255.0};
// Tiles a second: far past any walker or shot.
constexpr DataFile::SRange kTilesPerSecond{0.0, 1000.0};
// An alien that does not move, or is dead from the start, stays on the field
// or in its counts for good: the field could never end. The slowest bundled
// one walks 0.3 tiles a second.
constexpr DataFile::SRange kAlienTilesPerSecond{0.05, 1000.0};
constexpr DataFile::SRange kAlienHitPoints{0.001, 10000000.0};
// A tower may fire a shot every frame, and each stays in the air until it
// lands or its life ends: a shot that never moves, or lives for long, would
// pile up without end. The bundled shots fly 3 tiles a second or more and
// live 3 seconds.
constexpr DataFile::SRange kShotTilesPerSecond{0.05, 1000.0};
// Zero is allowed here, unlike for the speed, since a short life cannot make shots pile up. The
// upper end is twenty times the bundled 3 seconds.
constexpr DataFile::SRange kShotLife{0.0, 60.0};
// Towers aim at the highest threat: a negative one keeps a creep out of
// their choice until it carries a cow.
constexpr DataFile::SRange kThreat{-1000.0, 1000.0};
// Used with both signs for the two tower powers, which gives them a span of -1000000 to 1000000.
constexpr int32_t kMostPower = 1000000;
constexpr DataFile::SRange kDamagePerSecond{0.0, 1000000.0};
// Negative is the format's "no alert".
constexpr DataFile::SRange kAlertTime{-3600.0, 3600.0};
// A grave's squads and aliens per squad: each one is an alien more to beat
// before the level can end.
constexpr uint32_t kMostSquadCount = 1000;

// Differs from SaverRow in the last two slots: here the loader's is set and the saver's is null.
// The stored address is that of a function instantiated for Factory, so building the table makes
// no factory yet.
template <class Factory>
constexpr Engine::CResourceTypeRow LoaderRow(const char* _szExtension, const char* _szType)
{
    return {_szExtension, Engine::ResourceEncoding::Ascii,    "ahs",  _szType, 1,
            true,         &Engine::NewLoaderFactory<Factory>, nullptr};
}

// The counterpart of LoaderRow, with the loader's slot null.
template <class Factory>
constexpr Engine::CResourceTypeRow SaverRow(const char* _szExtension, const char* _szType)
{
    return {_szExtension, Engine::ResourceEncoding::Ascii,  "ahs", _szType, 1, true,
            nullptr,      &Engine::NewSaverFactory<Factory>};
}

// The type name is the extension without its "ahs" prefix. The creep loader goes by
// "alientemplate", so a search for "creep" among the file names finds nothing. A family added here
// needs its twin in kSaverRows to be written back as the same kind of file.
const Engine::CResourceTypeRow kLoaderRows[] = {
    LoaderRow<CAhsCowTemplateLoaderFactory>("ahscowtemplate", "cowtemplate"),
    LoaderRow<CAhsCreepTemplateLoaderFactory>("ahsalientemplate", "alientemplate"),
    LoaderRow<CAhsGearTemplateLoaderFactory>("ahsgeartemplate", "geartemplate"),
    LoaderRow<CAhsTowerTemplateLoaderFactory>("ahstowertemplate", "towertemplate"),
    LoaderRow<CAhsObjectTemplateLoaderFactory>("ahsobjecttemplate", "objecttemplate"),
    LoaderRow<CAhsObstacleTemplateLoaderFactory>("ahsobstacletemplate", "obstacletemplate"),
    LoaderRow<CAhsBarneyTemplateLoaderFactory>("ahsbarneytemplate", "barneytemplate"),
    LoaderRow<CAhsGraveTemplateLoaderFactory>("ahsgravetemplate", "gravetemplate"),
    LoaderRow<CAhsZapperTemplateLoaderFactory>("ahszappertemplate", "zappertemplate"),
    LoaderRow<CAhsTowerProjectileTemplateLoaderFactory>("ahstowerprojectile", "towerprojectile"),
    LoaderRow<CAhsCrateTemplateLoaderFactory>("ahscratetemplate", "cratetemplate"),
    LoaderRow<CAhsTDActorTemplateLoaderFactory>("ahsactortemplate", "actortemplate"),
};

// Row for row the extensions and type names of kLoaderRows, so that a loaded template can be saved
// under the extension it came from. Change the two lists together.
const Engine::CResourceTypeRow kSaverRows[] = {
    SaverRow<CAhsCowTemplateSaverFactory>("ahscowtemplate", "cowtemplate"),
    SaverRow<CAhsCreepTemplateSaverFactory>("ahsalientemplate", "alientemplate"),
    SaverRow<CAhsGearTemplateSaverFactory>("ahsgeartemplate", "geartemplate"),
    SaverRow<CAhsTowerTemplateSaverFactory>("ahstowertemplate", "towertemplate"),
    SaverRow<CAhsObjectTemplateSaverFactory>("ahsobjecttemplate", "objecttemplate"),
    SaverRow<CAhsObstacleTemplateSaverFactory>("ahsobstacletemplate", "obstacletemplate"),
    SaverRow<CAhsBarneyTemplateSaverFactory>("ahsbarneytemplate", "barneytemplate"),
    SaverRow<CAhsGraveTemplateSaverFactory>("ahsgravetemplate", "gravetemplate"),
    SaverRow<CAhsZapperTemplateSaverFactory>("ahszappertemplate", "zappertemplate"),
    SaverRow<CAhsTowerProjectileTemplateSaverFactory>("ahstowerprojectile", "towerprojectile"),
    SaverRow<CAhsCrateTemplateSaverFactory>("ahscratetemplate", "cratetemplate"),
    SaverRow<CAhsTDActorTemplateSaverFactory>("ahsactortemplate", "actortemplate"),
};

// Runs _Write on a fresh tree and writes it; nothing reaches the writer when
// a writer refuses.
template <class T, class Write>
void SaveAs(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer, Write _Write)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    Engine::CTypedResourceHandle<T> Template(_pResource);
    // Guards the dereference below: a handle without a T ends the save before any document is
    // made.
    if (Template.Get() == nullptr)
        throw Base::CException("_pResource.IsValidHandle()", "No template to save");
    Engine::CAhsDocument Document;
    // The root itself is handed over, so the keys of all parts end up side by side on one level.
    _Write(*Document.GetRoot(), *Template);
    Engine::CResourceSaver::WriteDocument(_pResource, Document, _Writer);
}

// ---- Common part ----

// Sounds are named by the entry's value; an entry without "FileName" is
// skipped, one without "Loop" does not loop.
void ReadSounds(const CFileReader& _Reader, const CFileField<CTDActorTemplate>& _Field,
                CTDActorTemplate& _Template)
{
    const Engine::CAhsNode* pSounds = _Reader.Find(_Field.m_szKey);
    if (pSounds == nullptr)
        return;
    // The names of the entries are not looked at: any child with a "FileName" counts, although
    // WriteSounds calls them all "Sound".
    for (const Engine::CAhsNode* pEntry = pSounds->GetFirstChild(); pEntry != nullptr;
         pEntry = pEntry->GetNextSibling())
    {
        const Engine::CAhsNode* pFile = pEntry->FindNode("FileName");
        if (pFile == nullptr)
            continue;
        const Engine::CAhsNode* pLoop = pEntry->FindNode("Loop");
        // The null test has to come first; it keeps ReadBool from running on an entry without the
        // key.
        const bool bLoop = pLoop != nullptr && DataFile::ReadBool(pLoop->GetValue());
        // AddSound replaces an entry of the same name, so when two entries share a value the later
        // one wins, with its file and its loop flag.
        _Template.AddSound(pEntry->GetValue(), _Reader.LoadReference<Engine::CSound>(_Field.m_szKey, *pFile), bLoop);
    }
}

// Produces the shape ReadSounds takes in: the name as the entry's value, the file and the loop
// flag as its children. The sounds come out in the key order of the map, not in the order they
// were read, so a saved file may list them differently from its source.
void WriteSounds(Engine::CAhsNode& _Node, const CFileField<CTDActorTemplate>& _Field,
                 const CTDActorTemplate& _Template)
{
    // A template without sounds gets no key at all, which ReadSounds takes the same way as an
    // empty block.
    if (_Template.GetSounds().empty())
        return;
    Engine::CAhsNode* pSounds = _Node.AddChild(_Field.m_szKey);
    for (const auto& [strName, Entry] : _Template.GetSounds())
    {
        // AddText hands back the node it made, and the file and the flag must hang below that
        // node, not below the block.
        Engine::CAhsNode* pSound = AddText(*pSounds, "Sound", strName);
        AddText(*pSound, "FileName", FullFileName(Entry.m_Sound));
        AddBool(*pSound, "Loop", Entry.m_bLoop);
    }
}

// Into the game's text table when there is one (the template keeps the
// indices), else kept as read.
void ReadTexts(const CFileReader& _Reader, const CFileField<CTDActorTemplate>& _Field,
               CTDActorTemplate& _Template)
{
    const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey);
    if (pNode == nullptr)
        return;
    Engine::CLocalizedTextArray Texts;
    Engine::ReadLocalizedTexts(*pNode, &Texts, nullptr);
    Engine::CApplication* pApplication = Engine::GetApplication();
    // An application, its localizer or the table may be missing, as in a tool. A null at any step
    // carries on to pTable, so one test below covers the whole chain.
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    Engine::CLocalizedTexts* pTable = pLocalizer != nullptr ? pLocalizer->GetLocalizedTexts().Get() : nullptr;
    if (pTable == nullptr)
    {
        // The early return keeps the two stores apart: one read fills either the pending texts or
        // the indices. WriteTexts chooses its source by that.
        _Template.SetPendingTexts(Texts);
        return;
    }
    // From here on the template knows its texts by index alone; WriteTexts needs the same table to
    // turn them back into records.
    for (const uint32_t uIndex : pTable->AddLocalizedTexts(Texts))
        _Template.AddTextIndex(uIndex);
}

// Fetches the texts from where ReadTexts put them. Indices win when there are any, the pending
// texts are used when there are none, and with neither the key is not written.
void WriteTexts(Engine::CAhsNode& _Node, const CFileField<CTDActorTemplate>& _Field,
                const CTDActorTemplate& _Template)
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
        // Indices mean nothing without the table they point into, so the save is refused rather
        // than written without its texts. A template read when there was no table does not come
        // this way: it has pending texts and no indices.
        if (pTable == nullptr)
            RefuseSave(_Template, _Field.m_szKey, "the game's text table is gone");
        for (uint32_t uIndex : _Template.GetTextIndices())
            pTable->GetTextRecords(uIndex, &Texts);
    }
    // The empty array fills the place of the localized file names, of which the template keeps
    // none.
    Engine::WriteLocalizedTexts(*_Node.AddChild(_Field.m_szKey), Texts, Engine::CLocalizedFileNameArray());
}

// The pack is known by the name the template was requested under.
void ReadPack(const CFileReader& _Reader, const CFileField<CTDActorTemplate>& /*_Field*/,
              CTDActorTemplate& _Template)
{
    // The whole root goes in and the field's key is not used. The row in kCommonFields still needs
    // the key's name, since ReadsKey compares against it and would otherwise let ReadFile report
    // the pack as unknown.
    Engine::CTypedResourceHandle<Engine::CResourcePack> Pack =
        Engine::CResourcePack::ReadFromOwner(Engine::GetResourceManager(), _Template.GetName(), _Reader.GetRoot());
    // Without a valid pack the setter is not called, so the template keeps the handle it has.
    if (Pack.IsValidHandle())
        _Template.SetAdditionalResource(Pack);
}

void WritePack(Engine::CAhsNode& _Node, const CFileField<CTDActorTemplate>& /*_Field*/,
               const CTDActorTemplate& _Template)
{
    // There is no test for a missing pack here: the handle goes to WriteToOwner as it is, valid or
    // not.
    Engine::CResourcePack::WriteToOwner(_Template.GetAdditionalResource(), _Node);
}

using namespace FileFields;
using Actor = CTDActorTemplate;

// "ClassName" is written first.
constexpr CFileField<Actor> kCommonFields[] = {
    Reference<Via<&Actor::GetSkin, &Actor::SetSkin>>("Skin", ResourceName, "every actor template needs a skin")
        .WrittenAt(1),
    Reference<Via<&Actor::GetGeneratedActorTemplate, &Actor::SetGeneratedActorTemplate>>("GeneratedActorTemplate",
                                                                                           FullFileName).WrittenAt(2),
    NamedFiles<MapVia<&Actor::GetAnimations, &Actor::AddAnimation>>("Animations", FullFileName, true).WrittenAt(3),
    Own<Actor>("SFX", ReadSounds, WriteSounds).WrittenAt(4),
    Text<Via<&Actor::GetClassName, &Actor::SetClassName>>("ClassName", true).WrittenAt(0),
    Reference<Via<&Actor::GetCollisionData, &Actor::SetCollisionData>>("CollisionData", FullFileName).WrittenAt(5),
    Own<Actor>("AdditionnalTexts", ReadTexts, WriteTexts).WrittenAt(6),
    Own<Actor>("AdditionalResource", ReadPack, WritePack).WrittenAt(7),
};

// ---- Deck part ----

void ReadModifiers(const CFileReader& _Reader, const CFileField<CTDActorFromDeckTemplate>& _Field,
                   CTDActorFromDeckTemplate& _Template)
{
    // The callback leaves its first argument unused and keeps the handle. AddModifierToPlace
    // appends, so the list grows in the order the entries are handed over, and reading into a
    // template that already has modifiers adds to them.
    _Reader.ReadEntries<Game::CModifierData>(_Field.m_szKey, [&](const Base::CString&, const auto& _Modifier) {
        _Template.AddModifierToPlace(_Modifier);
    });
}

void WriteModifiers(Engine::CAhsNode& _Node, const CFileField<CTDActorFromDeckTemplate>& _Field,
                    const CTDActorFromDeckTemplate& _Template)
{
    // An element that places no modifiers gets no key, so the block in a file has at least one
    // entry.
    if (_Template.GetModifiersToPlace().empty())
        return;
    Engine::CAhsNode* pModifiers = _Node.AddChild(_Field.m_szKey);
    for (const auto& Modifier : _Template.GetModifiersToPlace())
        AddText(*pModifiers, "Modifier", FullFileName(Modifier));
}

using Deck = CTDActorFromDeckTemplate;

// "Cost" is written before "CoolDownDuration", "CannotBeBuiltOn" before
// "BuiltOnEmptyTile".
constexpr CFileField<Deck> kDeckFields[] = {
    Time<Via<&Deck::GetCoolDownDuration, &Deck::SetCoolDownDuration>>("CoolDownDuration").WrittenAt(1),
    Unsigned<Via<&Deck::GetCost, &Deck::SetCost>>("Cost", DataFile::kMostCogs).WrittenAt(0),
    Reference<Via<&Deck::GetDeckPreview, &Deck::SetDeckPreview>>("DeckPreview", FullFileName, nullptr,
                                                                  "pMaterial.IsValidHandle()").WrittenAt(2),
    TileFlags<Via<&Deck::GetCanBeBuiltOn, &Deck::AddCanBeBuiltOn>>("CanBeBuiltOn").WrittenAt(3),
    Bool<Via<&Deck::IsBuiltOnEmptyTile, &Deck::SetBuiltOnEmptyTile>>("BuiltOnEmptyTile").WrittenAt(5),
    TileFlags<Via<&Deck::GetCannotBeBuiltOn, &Deck::AddCannotBeBuiltOn>>("CannotBeBuiltOn").WrittenAt(4),
    Own<Deck>("ModifiersToPlace", ReadModifiers, WriteModifiers).WrittenAt(6),
    // The localizer keys of the deck's tooltips.
    Text<At<&Deck::m_strNameIdentifier>>("NameIdentifier").WrittenAt(7),
    Text<At<&Deck::m_strDescriptionIdentifier>>("DescriptionIdentifier").WrittenAt(8),
    Text<At<&Deck::m_strDamageIdentifier>>("DamageIdentifier").WrittenAt(9),
    Text<At<&Deck::m_strRangeIdentifier>>("RangeIdentifier").WrittenAt(10),
    Text<At<&Deck::m_strRateIdentifier>>("RateIdentifier").WrittenAt(11),
    Text<At<&Deck::m_strCooldownIdentifier>>("CooldownIdentifier").WrittenAt(12),
    Text<At<&Deck::m_strCostIdentifier>>("CostIdentifier").WrittenAt(13),
};

// ---- Towers and projectiles ----

template <auto Member>
using TowerParam = InPart<&CTowerTemplate::GetParams, &CTowerTemplate::SetParams, Member>;

// The numbers sit together in one CTowerParams behind GetParams and SetParams, so their rows go
// through TowerParam, while the two template references have accessors of their own and use Via.
// Range counts whole tiles up to 255, DamageRange may be a fraction. The tables here number either
// all of their rows with WrittenAt or none; this one has none, so a WrittenAt added to one row
// calls for numbers on the others too.
constexpr CFileField<CTowerTemplate> kTowerFields[] = {
    Signed<TowerParam<&CTowerParams::m_iImpactPower>>("ImpactPower", -kMostPower, kMostPower, true),
    Signed<TowerParam<&CTowerParams::m_iAOEPower>>("AOEPower", -kMostPower, kMostPower),
    Unsigned<TowerParam<&CTowerParams::m_uRange>>("Range", kMostTileCount, true),
    Tiles<TowerParam<&CTowerParams::m_fDamageRange>>("DamageRange", kTiles, true),
    Time<TowerParam<&CTowerParams::m_fOverclockDuration>>("OverclockDuration", true),
    Time<TowerParam<&CTowerParams::m_fDownDuration>>("DownDuration"),
    Time<TowerParam<&CTowerParams::m_fShootingDelay>>("ShootingDelay", true),
    Reference<Via<&CTowerTemplate::GetGeneratedObjectTemplate, &CTowerTemplate::SetGeneratedObjectTemplate>>(
        "GeneratedObjectTemplate", ResourceName, nullptr, "pTemplate.IsValidHandle()"),
    Reference<Via<&CTowerTemplate::GetFiredObjectTemplate, &CTowerTemplate::SetFiredObjectTemplate>>(
        "FiredObjectTemplate", ResourceName, nullptr, "pTemplate.IsValidHandle()"),
};

using Projectile = CTowerProjectileTemplate;

// MaxLifeTime is a Float row with kShotLife rather than a Time row, so that the limit of 60
// seconds made for shots applies to it. Speed likewise takes the shots' own span, which starts at
// 0.05 and so keeps out a shot that hangs in the air.
constexpr CFileField<Projectile> kProjectileFields[] = {
    Reference<Via<&Projectile::GetMaterial, &Projectile::SetMaterial>>("Material", FullFileName),
    Float<Via<&Projectile::GetMaxLifeTime, &Projectile::SetMaxLifeTime>>("MaxLifeTime", kShotLife),
    Tiles<Via<&Projectile::GetSpeed, &Projectile::SetSpeed>>("Speed", kShotTilesPerSecond),
    Vector<Via<&Projectile::GetSize, &Projectile::SetSize>>("Size", DataFile::kSizes),
    Reference<At<&Projectile::m_VfxOnImpact>>("VfxOnImpact", ResourceName),
};

// ---- Creeps and cows ----

void ReadDamages(const CFileReader& _Reader, const CFileField<CCreepTemplate>& _Field,
                 CCreepTemplate& _Template)
{
    // The materials are handed over one by one, and WriteDamages later walks them by index from 0
    // up to GetDamageCount.
    _Reader.ReadEntries<Engine::CMaterial>(_Field.m_szKey, [&](const Base::CString&, const auto& _Material) {
        _Template.AddDamage(_Material);
    });
}

void WriteDamages(Engine::CAhsNode& _Node, const CFileField<CCreepTemplate>& _Field,
                  const CCreepTemplate& _Template)
{
    // A creep without damage materials gets no "Damages" key.
    if (_Template.GetDamageCount() == 0)
        return;
    Engine::CAhsNode* pDamages = _Node.AddChild(_Field.m_szKey);
    for (uint32_t i = 0; i < _Template.GetDamageCount(); ++i)
        AddText(*pDamages, "Material", FullFileName(_Template.GetDamage(i)));
}

// This key has a pair of functions of its own because writing depends on the state of the material
// and not just on the handle. Without the key the template's preview stays as it was.
void ReadPreview(const CFileReader& _Reader, const CFileField<CCreepTemplate>& _Field,
                 CCreepTemplate& _Template)
{
    if (_Reader.Find(_Field.m_szKey) != nullptr)
        _Template.SetPreview(_Reader.LoadReference<Engine::CMaterial>(_Field.m_szKey));
}

// A material still waiting for its texture is not complete yet.
void WritePreview(Engine::CAhsNode& _Node, const CFileField<CCreepTemplate>& _Field,
                  const CCreepTemplate& _Template)
{
    const Engine::CMaterial* pPreview = _Template.GetPreview().Get();
    // The null test guards the call after it. A preview that is missing or not yet complete is
    // left out of the file, so a creep should be saved after the texture of its preview has
    // arrived if the key is to be kept.
    if (pPreview != nullptr && pPreview->IsValid())
        AddText(_Node, _Field.m_szKey, ResourceName(_Template.GetPreview()));
}

using Creep = CCreepTemplate;
// Names one member of the block that GetValues and SetValues carry as a whole, as TowerParam does
// for a tower's parameters and GearParam for a gear's.
template <auto Member>
using CreepValue = InPart<&Creep::GetValues, &Creep::SetValues, Member>;

// "Damages" is written before "Preview".
constexpr CFileField<Creep> kCreepFields[] = {
    Tiles<CreepValue<&Creep::CValues::m_fSpeed>>("Speed", kAlienTilesPerSecond, true).WrittenAt(0),
    Float<CreepValue<&Creep::CValues::m_fHitPoints>>("HitPoints", kAlienHitPoints, true).WrittenAt(1),
    Float<CreepValue<&Creep::CValues::m_fThreat>>("Threat", kThreat, true).WrittenAt(2),
    Own<Creep>("Preview", ReadPreview, WritePreview).WrittenAt(4),
    Own<Creep>("Damages", ReadDamages, WriteDamages).WrittenAt(3),
    Text<At<&Creep::m_strNameIdentifier>>("NameIdentifier").WrittenAt(5),
    Text<At<&Creep::m_strDescriptionIdentifier>>("DescriptionIdentifier").WrittenAt(6),
    Text<At<&Creep::m_strResistanceIdentifier>>("ResistanceIdentifier").WrittenAt(7),
    Text<At<&Creep::m_strSpeedIdentifier>>("SpeedIdentifier").WrittenAt(8),
    Text<At<&Creep::m_strObjectiveRocketJumpAnim>>("ObjectiveRocketJumpAnim").WrittenAt(9),
    Bool<At<&Creep::m_bAppearsInPreview>>("AppearsInPreview").WrittenAt(10),
};

// A cow may have speed 0, which this span allows; an alien may not, as kAlienTilesPerSecond starts
// at 0.05.
constexpr CFileField<CCowTemplate> kCowFields[] = {
    Tiles<Via<&CCowTemplate::GetSpeed, &CCowTemplate::SetSpeed>>("Speed", kTilesPerSecond, true),
};

// ---- Gear, obstacles, graves, Barney, crates ----

template <auto Member>
using GearParam = InPart<&CGearTemplate::GetParams, &CGearTemplate::SetParams, Member>;

// GearValue shares the limit kMostCogs with the deck's Cost and with Barney's CogLimit, so a
// change to that constant moves all three. AlertTime has a span of its own, from -3600 to 3600,
// because its negative values carry a meaning.
constexpr CFileField<CGearTemplate> kGearFields[] = {
    Unsigned<GearParam<&CGearParams::m_uGearValue>>("GearValue", DataFile::kMostCogs, true),
    Time<GearParam<&CGearParams::m_fLifeTime>>("LifeTime", true),
    // Negative is the format's "no alert", so only a number is asked for.
    Float<GearParam<&CGearParams::m_fAlertTime>>("AlertTime", kAlertTime),
    Tiles<GearParam<&CGearParams::m_fGrabRange>>("GrabRange", kTiles, true),
};

using Obstacle = CObstacleTemplate;

// These rows serve graves as well, whose part comes after this one in the file.
constexpr CFileField<Obstacle> kObstacleFields[] = {
    Bool<Via<&Obstacle::IsDestroyedByZapper, &Obstacle::SetDestroyedByZapper>>("DestroyedByZapper"),
    Time<Via<&Obstacle::GetDestructionTime, &Obstacle::SetDestructionTime>>("DestructionTime"),
    FileName<Via<&Obstacle::GetDestructingObject, &Obstacle::SetDestructingObject>>("DestructingObject"),
};

// "TimeBetween2Squads" is written before "SquadCount".
constexpr CFileField<CGraveTemplate> kGraveFields[] = {
    Time<At<&CGraveTemplate::m_fTimeBeforeFirstSquad>>("TimeBeforeFirstSquad").WrittenAt(0),
    Time<At<&CGraveTemplate::m_fTimeBetween2Aliens>>("TimeBetween2Aliens").WrittenAt(1),
    Unsigned<At<&CGraveTemplate::m_uSquadCount>>("SquadCount", kMostSquadCount).WrittenAt(3),
    Time<At<&CGraveTemplate::m_fTimeBetween2Squads>>("TimeBetween2Squads").WrittenAt(2),
    Unsigned<At<&CGraveTemplate::m_uAlienPerSquad>>("AlienPerSquad", kMostSquadCount).WrittenAt(4),
    Reference<At<&CGraveTemplate::m_AlienTemplate>>("AlienTemplate", ResourceName,
                                                    "a grave needs the template of its aliens").WrittenAt(5),
};

using Barney = CBarneyTemplate;

// The file and the code use different words for one thing: "GeneratedCog" is the key of the gear
// template. A rename on the code side must leave the key alone, or existing files lose the value
// with no more than a warning.
constexpr CFileField<Barney> kBarneyFields[] = {
    Time<Via<&Barney::GetGenerationDelay, &Barney::SetGenerationDelay>>("GenerationDelay"),
    Unsigned<Via<&Barney::GetCogLimit, &Barney::SetCogLimit>>("CogLimit", DataFile::kMostCogs),
    Reference<Via<&Barney::GetGearTemplate, &Barney::SetGearTemplate>>("GeneratedCog", ResourceName),
};

// A crate refers to its deck element by full file name, while the grave's aliens and a tower's
// shots are referred to by resource name. The choice decides what is written to the file.
constexpr CFileField<CCrateTemplate> kCrateFields[] = {
    Reference<At<&CCrateTemplate::m_ObjectTemplate>>("ObjectTemplate", FullFileName,
                                                     "a crate needs the deck element it holds"),
};

// ---- Zapper ----

using Zapper = CZapperTemplate;

// "DPS" is written before "Trail".
constexpr CFileField<Zapper> kZapperFields[] = {
    Reference<Via<&Zapper::GetSkin, &Zapper::SetSkin>>("Skin", ResourceName, "the zapper needs a skin").WrittenAt(0),
    NamedFiles<MapVia<&Zapper::GetAnimations, &Zapper::SetAnimation>>("Animations", FullFileName, true).WrittenAt(1),
    Time<At<&Zapper::m_fHandCoolDownTime>>("HandCoolDownTime").WrittenAt(2),
    Time<At<&Zapper::m_fGUICoolDownTime>>("GUICoolDownTime").WrittenAt(3),
    Time<At<&Zapper::m_fOverheatTime>>("OverheatTime").WrittenAt(4),
    Time<At<&Zapper::m_fDownTime>>("DownTime").WrittenAt(5),
    Reference<At<&Zapper::m_Trail>>("Trail", ResourceName).WrittenAt(7),
    Float<At<&Zapper::m_fDPS>>("DPS", kDamagePerSecond).WrittenAt(6),
    NamedFiles<MapAt<&Zapper::m_Sounds>>("SFX", ResourceName, false).WrittenAt(8),
    NamedFiles<MapAt<&Zapper::m_Vfx>>("VFX", ResourceName, false).WrittenAt(9),
};

// ---- Families ----

// Each template class's own keys, and the class whose part comes before
// them in the file (void: none).
template <class T>
struct SPart;

// The chain ends here, as it does at the projectile and the zapper: with void in Before, the
// recursion in ReadParts, WriteParts and ReadsKey stops.
template <>
struct SPart<CTDActorTemplate>
{
    using Before = void;
    // The span points at the table and copies nothing; the table is a constant of static storage,
    // so it outlives every use.
    static constexpr std::span<const CFileField<CTDActorTemplate>> kFields{kCommonFields};
};

template <>
struct SPart<CTDActorFromDeckTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CTDActorFromDeckTemplate>> kFields{kDeckFields};
};

// A tower file is three parts deep: the common keys, then those of the deck, then these.
template <>
struct SPart<CTowerTemplate>
{
    using Before = CTDActorFromDeckTemplate;
    static constexpr std::span<const CFileField<CTowerTemplate>> kFields{kTowerFields};
};

// A deck object adds no keys of its own. The empty span still has to be here, since ReadPart,
// WritePart and ReadsKey all ask for kFields; Before brings in the common and the deck keys.
template <>
struct SPart<CDeckObjectTemplate>
{
    using Before = CTDActorFromDeckTemplate;
    static constexpr std::span<const CFileField<CDeckObjectTemplate>> kFields{};
};

// A projectile shares nothing with the actor templates, so its own table is the whole file. A
// "Skin" or "ClassName" in it is reported as an unknown key.
template <>
struct SPart<CTowerProjectileTemplate>
{
    using Before = void;
    static constexpr std::span<const CFileField<CTowerProjectileTemplate>> kFields{kProjectileFields};
};

template <>
struct SPart<CCreepTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CCreepTemplate>> kFields{kCreepFields};
};

template <>
struct SPart<CCowTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CCowTemplate>> kFields{kCowFields};
};

template <>
struct SPart<CGearTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CGearTemplate>> kFields{kGearFields};
};

template <>
struct SPart<CObstacleTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CObstacleTemplate>> kFields{kObstacleFields};
};

// Linked to the obstacle and not straight to the actor, so a grave file may also hold
// "DestroyedByZapper" and the other obstacle keys, between the common ones and its own.
template <>
struct SPart<CGraveTemplate>
{
    using Before = CObstacleTemplate;
    static constexpr std::span<const CFileField<CGraveTemplate>> kFields{kGraveFields};
};

template <>
struct SPart<CBarneyTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CBarneyTemplate>> kFields{kBarneyFields};
};

template <>
struct SPart<CCrateTemplate>
{
    using Before = CTDActorTemplate;
    static constexpr std::span<const CFileField<CCrateTemplate>> kFields{kCrateFields};
};

// The zapper's file stands alone: its table has its own "Skin", "Animations" and "SFX" rows, and
// common keys such as "ClassName" count as unknown. This holds although its loader and saver are
// given the actor template's as parents, because the keys follow Before and not the loader
// classes.
template <>
struct SPart<CZapperTemplate>
{
    using Before = void;
    static constexpr std::span<const CFileField<CZapperTemplate>> kFields{kZapperFields};
};

// The part of T alone.
template <class T>
void ReadPart(const CFileReader& _Reader, T& _Template)
{
    // T is the static type of the reference and picks the table. Passed as a base class, a tower
    // has just the keys of that base read.
    ReadFields(_Reader, SPart<T>::kFields, _Template);
}

template <class T>
void WritePart(Engine::CAhsNode& _Node, const T& _Template)
{
    // Checks the write positions of the table at compile time. It stands here because WritePart is
    // instantiated for each part of a chain, so a table that fails the check stops the build and
    // not a save.
    static_assert(HasWriteOrder(SPart<T>::kFields));
    WriteFields(_Node, SPart<T>::kFields, _Template);
}

// Every part of T's file, the earliest first.
template <class T>
void ReadParts(const CFileReader& _Reader, T& _Template)
{
    // The type argument must be spelled out: left to deduction it would be T again, and the call
    // would never end. The test has to be an if constexpr, since a call for void would not
    // compile. For a grave this runs the obstacle's parts first, which in turn start with the
    // common one.
    if constexpr (!std::is_void_v<typename SPart<T>::Before>)
        ReadParts<typename SPart<T>::Before>(_Reader, _Template);
    ReadPart(_Reader, _Template);
}

// The same walk as ReadParts. The positions given by WrittenAt count within one part and start
// again at 0 in the next: in a tower file "ClassName" comes first, as position 0 of the common
// table, and "Cost", position 0 of the deck table, follows after the last common key.
template <class T>
void WriteParts(Engine::CAhsNode& _Node, const T& _Template)
{
    if constexpr (!std::is_void_v<typename SPart<T>::Before>)
        WriteParts<typename SPart<T>::Before>(_Node, _Template);
    WritePart(_Node, _Template);
}

// Whether the part of T, or a part before it, reads the key.
template <class T>
bool ReadsKey(const Base::CString& _strKey)
{
    // Looks in the class's own table first and then goes back along the chain. "Cost" in a tower
    // file is not in kTowerFields but is found in kDeckFields; in a cow file the search goes from
    // kCowFields to kCommonFields and ends with false.
    for (const CFileField<T>& Field : SPart<T>::kFields)
        if (_strKey == Field.m_szKey)
            return true;
    // The else belongs to the if constexpr, so that no search for void is instantiated at the end
    // of the chain.
    if constexpr (!std::is_void_v<typename SPart<T>::Before>)
        return ReadsKey<typename SPart<T>::Before>(_strKey);
    else
        return false;
}

// The format ignores keys it does not know; said aloud, since a misspelt key
// ("Cots 30") would otherwise leave its value at the default unnoticed.
// A damaged or foreign file may hold nothing but unknown keys: the first
// few are named, the rest counted in one line.
constexpr uint32_t kToldUnknownKeys = 16;

// The function each Load passes to LoadAs. It goes over the top-level keys before it reads any, so
// the warnings are in the log even when a value is then refused. Keys inside a block, such as
// those of a sound entry, are not checked.
template <class T>
void ReadFile(const CFileReader& _Reader, T& _Template)
{
    uint32_t uUnknown = 0;
    // The order in the condition matters: the counter goes up for unknown keys alone, and for all
    // of them, even those past the limit that are no longer named. The line after the loop depends
    // on this full count.
    for (const Engine::CAhsNode* pKey = _Reader.GetRoot().GetFirstChild(); pKey != nullptr;
         pKey = pKey->GetNextSibling())
        if (!ReadsKey<T>(pKey->GetName()) && ++uUnknown <= kToldUnknownKeys)
            Base::CLogger::GetInstance().Log(DataFile::NameOf(_Reader.GetResource()) + ": unknown key \"" +
                                                 pKey->GetName() + "\" ignored",
                                             Base::LogLevel::Warning, 0);
    // With 20 unknown keys, 16 are named one by one and this line reports 20 - 16 = 4 more. With
    // exactly 16 it is not written.
    if (uUnknown > kToldUnknownKeys)
        Base::CLogger::GetInstance().Log(DataFile::NameOf(_Reader.GetResource()) + ": and " +
                                             Base::ConvertToString(uUnknown - kToldUnknownKeys) +
                                             " more unknown keys ignored",
                                         Base::LogLevel::Warning, 0);
    ReadParts(_Reader, _Template);
}
} // namespace

// The table has static storage, so the span stays valid after the call.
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
    // Makes the template under its name before any of the file is read; Load fills it later. The
    // type made here must be the one Load passes to LoadAs.
    return Engine::CreateNamedResource<CTDActorTemplate>(_strName);
}

void CAhsTDActorTemplateLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                     uint32_t _uLength)
{
    LoadAs<CTDActorTemplate>(_Resource, _Reader, _uLength, ReadFile<CTDActorTemplate>);
}

// Reads the common keys alone, whatever class the resource really has, because the handle is typed
// to the base. The search for unknown keys is left to ReadFile, so nothing is logged here about
// keys that belong to other parts. An empty handle is passed over.
void CAhsTDActorTemplateLoader::ReadTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                                             const Engine::CAhsNode& _Root)
{
    if (_Template.Get() != nullptr)
        ReadPart(CFileReader(*_Template, _Root), *_Template);
}

// Reads the deck keys without the common ones. A caller that wants both must also run the actor
// loader's ReadTemplate on the same root.
void CAhsTDActorFromDeckTemplateLoader::ReadTemplate(
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template, const Engine::CAhsNode& _Root)
{
    if (_Template.Get() != nullptr)
        ReadPart(CFileReader(*_Template, _Root), *_Template);
}

Engine::CResourceHandle CAhsObstacleTemplateLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CObstacleTemplate>(_strName);
}

void CAhsObstacleTemplateLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                      uint32_t _uLength)
{
    LoadAs<CObstacleTemplate>(_Resource, _Reader, _uLength, ReadFile<CObstacleTemplate>);
}

// Unlike the two ReadTemplate methods above, this one reads the common part too. A caller must not
// run the actor loader's on the same root as well: the additional texts would then be added to the
// game's text table twice.
void CAhsObstacleTemplateLoader::ReadTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                                              const Engine::CAhsNode& _Root)
{
    if (_Template.Get() != nullptr)
        ReadParts(CFileReader(*_Template, _Root), *_Template);
}

// T alone decides what is made here and which keys Load reads; Parent plays no part in either.
template <class T, class Parent>
Engine::CResourceHandle CAhsFamilyTemplateLoader<T, Parent>::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<T>(_strName);
}

template <class T, class Parent>
void CAhsFamilyTemplateLoader<T, Parent>::Load(const Engine::CResourceHandle& _Resource,
                                               Base::CStreamReader& _Reader, uint32_t _uLength)
{
    // ReadFile follows the chain of SPart, so the parent loader's ReadTemplate is not called on
    // the way and no part is read twice.
    LoadAs<T>(_Resource, _Reader, _uLength, ReadFile<T>);
}

// The member bodies are in this source file, so each family needs its line here; without it, users
// of the loader fail to link. A new family also needs an SPart, a row in each of the two row
// tables and a matching saver line.
template class CAhsFamilyTemplateLoader<CTowerTemplate, CAhsTDActorFromDeckTemplateLoader>;
template class CAhsFamilyTemplateLoader<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateLoader>;
// Based on the plain resource loader, in keeping with its part, which has nothing before it.
template class CAhsFamilyTemplateLoader<CTowerProjectileTemplate, Engine::CResourceLoader>;
template class CAhsFamilyTemplateLoader<CCreepTemplate, CAhsTDActorTemplateLoader>;
template class CAhsFamilyTemplateLoader<CCowTemplate, CAhsTDActorTemplateLoader>;
template class CAhsFamilyTemplateLoader<CGearTemplate, CAhsTDActorTemplateLoader>;
// The parent matches the chain, where the grave comes after the obstacle.
template class CAhsFamilyTemplateLoader<CGraveTemplate, CAhsObstacleTemplateLoader>;
template class CAhsFamilyTemplateLoader<CBarneyTemplate, CAhsTDActorTemplateLoader>;
template class CAhsFamilyTemplateLoader<CCrateTemplate, CAhsTDActorTemplateLoader>;
template class CAhsFamilyTemplateLoader<CZapperTemplate, CAhsTDActorTemplateLoader>;

// ---- Savers ----

void CAhsTDActorTemplateSaver::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    SaveAs<CTDActorTemplate>(_pResource, _Writer, WriteParts<CTDActorTemplate>);
}

// Adds the common keys to a node the caller provides, and no others. Nothing is written to a
// stream here, and an empty handle adds nothing.
void CAhsTDActorTemplateSaver::WriteTemplate(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template,
                                             Engine::CAhsNode& _Node)
{
    if (_Template.Get() != nullptr)
        WritePart(_Node, *_Template);
}

// Adds the deck keys alone; the common ones have to be written by the actor saver's WriteTemplate,
// before this call if the order of a whole file is wanted.
void CAhsTDActorFromDeckTemplateSaver::WriteTemplate(
    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template, Engine::CAhsNode& _Node)
{
    if (_Template.Get() != nullptr)
        WritePart(_Node, *_Template);
}

void CAhsObstacleTemplateSaver::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    SaveAs<CObstacleTemplate>(_pResource, _Writer, WriteParts<CObstacleTemplate>);
}

// Writes the common part as well, as the loader's ReadTemplate reads it, so no separate call for
// the actor keys is needed.
void CAhsObstacleTemplateSaver::WriteTemplate(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template,
                                              Engine::CAhsNode& _Node)
{
    if (_Template.Get() != nullptr)
        WriteParts(_Node, *_Template);
}

template <class T, class Parent>
void CAhsFamilyTemplateSaver<T, Parent>::Save(const Engine::CResourceHandle& _pResource,
                                              Base::CStreamWriter& _Writer)
{
    // SaveAs checks that the handle holds a T before WriteParts runs, so the writers of all parts
    // can rely on a template being there.
    SaveAs<T>(_pResource, _Writer, WriteParts<T>);
}

// The same ten families, with the matching parents, as the loader lines above; keep the two lists
// in step.
template class CAhsFamilyTemplateSaver<CTowerTemplate, CAhsTDActorFromDeckTemplateSaver>;
template class CAhsFamilyTemplateSaver<CDeckObjectTemplate, CAhsTDActorFromDeckTemplateSaver>;
template class CAhsFamilyTemplateSaver<CTowerProjectileTemplate, Engine::CResourceSaver>;
template class CAhsFamilyTemplateSaver<CCreepTemplate, CAhsTDActorTemplateSaver>;
template class CAhsFamilyTemplateSaver<CCowTemplate, CAhsTDActorTemplateSaver>;
template class CAhsFamilyTemplateSaver<CGearTemplate, CAhsTDActorTemplateSaver>;
template class CAhsFamilyTemplateSaver<CGraveTemplate, CAhsObstacleTemplateSaver>;
template class CAhsFamilyTemplateSaver<CBarneyTemplate, CAhsTDActorTemplateSaver>;
template class CAhsFamilyTemplateSaver<CCrateTemplate, CAhsTDActorTemplateSaver>;
template class CAhsFamilyTemplateSaver<CZapperTemplate, CAhsTDActorTemplateSaver>;
} // namespace TD
