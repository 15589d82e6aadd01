/*
 * A left press sets the ring timer to 0, and from then on Update runs Apply each frame through
 * UpdateIfActive, until a left release, or the tool being dropped or put aside, sets the timer
 * back to -1. The mouse handlers only store where the bell is; modifiers are handed out from
 * Update alone, so a pointer at rest keeps ringing. Apply passes the stored position to
 * ApplyModifierInRadius, which visits the cells in range and gives the cows there their modifiers.
 */
#include "td/player/tools/CowBell.h"

#include "engine/resources/data/SkinData.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/player/tools/ToolResourcePaths.h"

namespace TD
{
namespace
{
// The bell's reach in tiles.
constexpr uint32_t CowBellRadiusParam = 29;
} // namespace

CCowBell::CCowBell(CTYXPlayer* _pPlayer) : CPlayerSkill(_pPlayer) {}

CCowBell::~CCowBell() = default;

bool CCowBell::Update(float _fDeltaTime)
{
    if (!CPlayerSkill::Update(_fDeltaTime))
        return false;
    if (m_fRingTimer >= 0.0f)
    {
        UpdateIfActive();
        // Grows after Apply, so the first frame of a ring applies at time 0; adding frame times
        // keeps the timer non-negative, which is what marks the bell as ringing.
        m_fRingTimer += _fDeltaTime;
    }
    return true;
}

void CCowBell::FollowMouse(const Engine::CMouse& _Mouse)
{
    m_RingPosition = _Mouse.GetPosition();
    if (const CMap* pMap = GetMap())
        m_Tile = pMap->GetTileCoord(m_RingPosition, true);
}

bool CCowBell::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (_Button == Engine::MouseButton::LeftButton)
    {
        m_fRingTimer = 0.0f;
        FollowMouse(_Mouse);
        m_RingAnimation = LoadGameResource(PlayerResourcePath::CowBellRingAnimation);
        SetCursorAnimation(m_RingAnimation);
        TraceLevelEvent("CowBellUsed");
    }
    // Another button pressed during a ring also gives true, since the answer is the ring's state
    // and not the button's.
    return IsRinging();
}

bool CCowBell::OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& /*_Delta*/)
{
    if (!IsRinging())
        return false;
    FollowMouse(_Mouse);
    return true;
}

bool CCowBell::OnMouseButtonUp(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type _Button)
{
    if (_Button != Engine::MouseButton::LeftButton)
        return false;
    m_fRingTimer = -1.0f;
    SetCursorAnimation(m_CursorAnimation);
    return true;
}

void CCowBell::OnGrabbed()
{
    CPlayerSkill::OnGrabbed();
    // The base hook may just have dropped a locked tool; going on would show the bell's cursor for
    // a tool no longer held.
    if (IsLocked())
        return;
    m_CursorSkin = LoadGameResource(PlayerResourcePath::CowBellCursorSkin);
    m_CursorAnimation = LoadGameResource(PlayerResourcePath::CowBellCursorAnimation);
    SetCursor(m_CursorSkin, m_CursorAnimation);
}

void CCowBell::Apply()
{
    m_Modifier = LoadGameResource(PlayerResourcePath::CowBellModifier);
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->IsValidTile(m_Tile))
        return;
    ApplyModifierInRadius(*pMap, m_RingPosition, GetGameServices().GetGameParam(CowBellRadiusParam), m_Modifier);
}

void CCowBell::ApplyModifierInRadius(CMap& _Map, const CFloat2& _Position, float _fRadius,
                                     const Engine::CTypedResourceHandle<Game::CModifierData>& _Modifier)
{
    _Map.ForEachCellInRange(_Position, _fRadius, [&](uint8_t _uRow, uint8_t _uColumn) {
        // Copied: a modifier may make a cow leave the tile.
        const std::vector<CCow*> Cows = _Map.GetCowsOnTile(_uRow, _uColumn).ToVector();
        for (CCow* pCow : Cows)
        {
            const ICreepObjective* pObjective = ICreepObjective::FromActor(pCow);
            // An actor without the objective interface passes; only an objective that is present
            // and unavailable is skipped.
            if (pObjective != nullptr && !pObjective->IsAvailable())
                continue;
            if (!_Modifier.IsValidHandle() || !_Modifier->IsLoaded())
                continue;
            // One modifier per cow, moved into it; when none is created the cow stays as it is.
            if (std::unique_ptr<Game::CModifier> pModifier = GetGameServices().CreateModifier(_Modifier))
                pCow->AddModifier(std::move(pModifier));
        }
    });
}
} // namespace TD
