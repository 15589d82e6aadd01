/*
 * Gives several creep kinds their departures from the plain creep. Constructors hand a skill to
 * the creep, which owns it, and keep a raw pointer only where Update() must trigger the skill
 * itself. Both Update() overrides run the base first, then act on the tile underfoot while the
 * creep walks its path. Three kinds mark a change of condition by a suffix on their animation
 * names; one static helper per kind serves both translating and listing, so the names agree.
 * Unmasking and going berserk flip their flag before entering the skill state, because that
 * state's animation name depends on it.
 */
#include "td/actors/creeps/kinds/SkilledCreeps.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/Handle.h"
#include "engine/animation/Animation.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/CreepSkills.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/Tower.h"
#include "td/data/map/TileFlag.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Pixels per tile: parameters give speeds in tiles per second.
constexpr float PixelsPerTile = 77.0f;

// Null without a map or grid, and _pCoord is then left untouched. A non-null result also proves
// that GetMap() is not null, which CTeleporter::Update() relies on. The position is clamped, so a
// creep outside the grid is given a tile at its border.
const CTile* TileUnder(const CCreep& _Creep, STileCoord* _pCoord = nullptr)
{
    CMap* pMap = _Creep.GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return nullptr;
    const STileCoord Coord = pMap->GetClampedTile(_Creep.GetPosition());
    if (_pCoord != nullptr)
        *_pCoord = Coord;
    return pMap->GetTile(Coord.m_uRow, Coord.m_uColumn);
}

// The current level's difficulty; none outside a running game.
float SpeedCap()
{
    return GetGameServices().GetCreepSpeedCap();
}

float SpeedRatio()
{
    return GetGameServices().GetCreepSpeedRatio();
}

template <class TSkill>
TSkill* GiveSkill(CCreep* _pCreep, float _fCoolDown, bool _bReadyAtOnce)
{
    auto pSkill = std::make_unique<TSkill>(_pCreep);
    pSkill->SetCoolDownTime(_fCoolDown);
    if (_bReadyAtOnce)
        pSkill->EndCoolDown();
    // Taken before the move, which empties pSkill. The returned pointer does not own the skill and
    // is good only as long as the creep keeps it.
    TSkill* pKept = pSkill.get();
    _pCreep->AddSkill(std::move(pSkill));
    return pKept;
}
} // namespace

bool IsCreepWalking(const CCreep& _Creep)
{
    const Base::CState* pState = _Creep.GetCurrentState();
    // The types are compared for equality, so a state merely derived from one of these two does
    // not count as walking.
    return pState != nullptr && (pState->GetType() == CCreepGoToCowState::GetStaticType() ||
                                 pState->GetType() == CCreepCarryCowState::GetStaticType());
}

void CClown::OnKilled()
{
    CCreep::OnKilled();
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return;
    // Each tower once however many of the tiles it covers, in the order met:
    // towers crowded in its reach cost in step with their number. Held by
    // handle: a handler of one tower's overclock may take another off the
    // field, and delete it, before its turn.
    std::vector<Base::CHandle<Base::CActor>> Towers;
    // A tower is met once for each of its cells in range; insert() reports true only the first
    // time, so one covering four such cells is listed once.
    std::unordered_set<const CTower*> Met;
    pMap->ForEachCellInRange(GetPosition(), GetGameServices().GetGameParam(RadiusParam), [&](uint8_t _uRow, uint8_t _uColumn) {
        for (CTower* pTower : pMap->GetTowersOnTile(_uRow, _uColumn))
            if (Met.insert(pTower).second)
                Towers.emplace_back(static_cast<Base::CActor*>(pTower));
    });
    // Overclocking waits until the scan is over, so whatever its handlers do to the field cannot
    // disturb the walk over the cells.
    for (const Base::CHandle<Base::CActor>& Tower : Towers)
    {
        CTower* pTower = static_cast<CTower*>(Tower.Get());
        if (pTower != nullptr && pTower->IsActive())
            pTower->Overclock();
    }
}

void CRedNinja::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    // The base sees every message first, the spawning one included; SpawnGeneratedActor() is then
    // called once per message of that type.
    CCreep::OnAnimationMessage(_Message);
    if (_Message.m_TypeID == SpawnMessageType)
        SpawnGeneratedActor();
}

CIncognito::CIncognito(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    // Without a usable template the speed is 0 until a zap sets it. The template's value is taken
    // as it stands, with neither SpeedCap() nor SpeedRatio() applied.
    m_fSpeedValue = _Template.IsValidHandle() && _Template.Get() != nullptr ? _Template->GetValues().m_fSpeed : 0.0f;
    SetThreat(ThreatUnderCover);
}

Base::CString CIncognito::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameUnderCover(_strName, m_bUnderCover);
}

Base::CString CIncognito::NameUnderCover(const Base::CString& _strName, bool _bUnderCover)
{
    return _bUnderCover ? _strName + "UnderCover" : _strName;
}

// Lists both forms of each name, since the creep may play it before or after the zap: "Walk" gives
// "WalkUnderCover" and "Walk".
void CIncognito::ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const
{
    for (const char* szName : _Played)
    {
        _Names.Add(NameUnderCover(szName, true));
        _Names.Add(NameUnderCover(szName, false));
    }
}

void CIncognito::ListAnimationNames(CAnimationNames& _Names) const
{
    CCreep::ListAnimationNames(_Names);
    // The cover is off before the unmasking plays.
    _Names.Add(NameUnderCover(CreepAnimation::Skill, false));
}

void CIncognito::OnZapped()
{
    if (!m_bUnderCover || IsDead())
        return;
    // Cleared before ChangeState(), so that the skill animation gets its plain name, the form
    // ListAnimationNames() adds. It also makes a second zap do nothing.
    m_bUnderCover = false;
    SetThreat(1.0f);
    // The parameter is in tiles per second: 1.5 becomes 115.5 pixels per second, which
    // GetBaseSpeed() returns from now on.
    m_fSpeedValue = GetGameServices().GetGameParam(UnmaskedSpeedParam) * PixelsPerTile;
    // Unmasking is its Skill animation; not over a portal or a jump.
    if (IsCreepWalking(*this))
        ChangeState<CCreepSkillState>(CCreepStateParams(this));
}

CRoadie::CRoadie(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    const float fSpeed = _Template.IsValidHandle() && _Template.Get() != nullptr ? _Template->GetValues().m_fSpeed : 0.0f;
    // The ratio scales the speed and the cap limits what is gained. With a ratio of 1.2 and a cap
    // of 0.5 tiles, 77 becomes 92.4 (below 115.5), while 231 stops at 269.5 instead of 277.2.
    m_fSpeedValue = std::min(fSpeed + SpeedCap() * PixelsPerTile, fSpeed * SpeedRatio());
    SetSpeed(m_fSpeedValue);
}

void CRoadie::GoBerserk()
{
    // Without the death check, SetLife() below would give life back to a dead creep.
    if (m_bBerserk || IsDead())
        return;
    m_bBerserk = true;
    const CCreepStateParams Params(this);
    SetLife(GetGameServices().GetGameParam(BerserkLifeParam));
    const float fParam = GetGameServices().GetGameParam(BerserkSpeedParam);
    // The same rule as in the constructor, but in tiles, with the parameter in place of the
    // template's speed: parameter 2, cap 0.5 and ratio 1.5 give min(2.5, 3.0) = 2.5 tiles, or
    // 192.5 pixels per second.
    const float fSpeed = static_cast<float>(std::min(SpeedCap() + fParam, SpeedRatio() * fParam));
    m_fSpeedValue = fSpeed * PixelsPerTile;
    SetSpeed(m_fSpeedValue);
    // Not over a portal or a jump: it is berserk all the same.
    if (IsCreepWalking(*this) || (GetCurrentState() != nullptr &&
                                   GetCurrentState()->GetType() == CCreepSkillState::GetStaticType()))
        ChangeState<CCreepSkillState>(Params);
}

Base::CString CRoadie::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameBerserk(_strName, m_bBerserk);
}

Base::CString CRoadie::NameBerserk(const Base::CString& _strName, bool _bBerserk)
{
    return _bBerserk ? _strName + "Berserk" : _strName;
}

void CRoadie::ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const
{
    for (const char* szName : _Played)
    {
        _Names.Add(NameBerserk(szName, false));
        _Names.Add(NameBerserk(szName, true));
    }
}

void CRoadie::ListAnimationNames(CAnimationNames& _Names) const
{
    CCreep::ListAnimationNames(_Names);
    // Berserk before its Skill is entered.
    _Names.Add(NameBerserk(CreepAnimation::Skill, true));
}

CFreezer::CFreezer(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    GiveSkill<CFreezeSkill>(this, GetGameServices().GetGameParam(CoolDownParam), true);
}

CMetalGuitarist::CMetalGuitarist(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    // Unlike the freezer's and the professor's, this skill does not have its cool-down ended at
    // creation.
    GiveSkill<CRiffSkill>(this, GetGameServices().GetGameParam(CoolDownParam), false);
}

CProfessor::CProfessor(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    GiveSkill<CShieldSkill>(this, GetGameServices().GetGameParam(CoolDownParam), true);
}

CMaid::CMaid(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    GiveSkill<CVacuumSkill>(this, 0.0f, false);
}

CSoldier::CSoldier(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    m_pRocketJump = GiveSkill<CRocketJumpSkill>(this, 0.0f, true);
}

bool CSoldier::Update(float _fDeltaTime)
{
    // A false from the base ends the update here and is passed on to the caller.
    if (!CCreep::Update(_fDeltaTime))
        return false;
    if (m_bUnarmed || IsDead() || !m_pRocketJump->IsActive() || !IsCreepWalking(*this))
        return true;
    const CTile* pTile = TileUnder(*this);
    if (pTile == nullptr || GetPath() == nullptr)
        return true;
    // IsOnWaypoints() separates the two cases, so at most one holds. A soldier on the waypoints
    // that carries nothing jumps from neither kind of tile.
    const bool bAhead = !IsOnWaypoints() && pTile->HasFlag(CTileFlag::RJStartDummy());
    const bool bBack =
        IsOnWaypoints() && GetCarriedObjective() != nullptr && pTile->HasFlag(CTileFlag::RJEndDummy());
    if (bAhead || bBack)
    {
        // Spent even when the map has nowhere to land: it walks on.
        m_pRocketJump->Use();
        // Set after Use(), so a name translated during that call still lacks the suffix. From the
        // next update on, this flag ends the check early.
        m_bUnarmed = true;
    }
    return true;
}

Base::CString CSoldier::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameUnarmed(_strName, m_bUnarmed);
}

Base::CString CSoldier::NameUnarmed(const Base::CString& _strName, bool _bUnarmed)
{
    return _bUnarmed ? _strName + "Unarmed" : _strName;
}

void CSoldier::ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const
{
    for (const char* szName : _Played)
    {
        _Names.Add(NameUnarmed(szName, false));
        _Names.Add(NameUnarmed(szName, true));
    }
}

CTeleporter::CTeleporter(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template) : CCreep(_Template)
{
    m_pTeleporter = GiveSkill<CTeleporterSkill>(this, CoolDown, false);
    m_pTeleporter->Activate();
}

bool CTeleporter::Update(float _fDeltaTime)
{
    if (!CCreep::Update(_fDeltaTime))
        return false;
    if (IsDead() || !IsCreepWalking(*this))
        return true;
    STileCoord Coord;
    const CTile* pTile = TileUnder(*this, &Coord);
    if (pTile == nullptr)
        return true;
    // Numbers the tiles row by row: with 10 columns, row 2 and column 3 give 23. Stepping onto
    // another tile resets the memory, so coming back to 23 later allows a new try.
    const int32_t iTile = Coord.m_uRow * GetMap()->GetColumnCount() + Coord.m_uColumn;
    if (iTile != m_iOpenedFrom)
        m_iOpenedFrom = -1;
    if (m_iOpenedFrom >= 0 || !pTile->HasFlag(CTileFlag::PortalDummy()))
        return true;
    // Waits until the creep is near the middle of the tile. Squared lengths are compared, which
    // saves a square root: an offset of (3, 4) counts as 25.
    const CFloat2 Delta = GetMap()->GetTileCenter(Coord.m_uRow, Coord.m_uColumn) - GetPosition();
    if (Delta.x * Delta.x + Delta.y * Delta.y >= ReachDistance * ReachDistance)
        return true;
    const CPortal* pPortal = GetMap()->GetPortalOnTile(Coord.m_uRow, Coord.m_uColumn);
    if ((pPortal == nullptr || !pPortal->IsOpen()) && m_pTeleporter->IsActive() && !m_pTeleporter->IsCoolingDown())
    {
        m_pTeleporter->Use();
        // Remembered only when the skill was really used; if it was still cooling down, the next
        // update on this tile tries again.
        m_iOpenedFrom = iTile;
    }
    return true;
}
} // namespace TD
