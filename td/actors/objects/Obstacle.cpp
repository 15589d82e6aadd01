/*
 * Holds what obstacles share: a level, a hit flash that doubles as the sign of being under attack,
 * and animation names made from the level. SetLevel, LevelUp and LevelDown all end in the
 * OnLevelChanged hook, where a kind can correct the level. The obstacle does not act on its level
 * itself: its states read level and flash and choose what follows.
 */
#include "td/actors/objects/Obstacle.h"

#include <algorithm>

#include "td/actors/TDActorManager.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Obstacles the zapper cannot harm flash in the colour of dust.
const CColor DustFlashColor(0.302f, 0.278f, 0.2f, 1.0f);
} // namespace

// Unsigned, so taking one off at 0 would wrap to a huge count and hold the assault open; CNinjaLog
// checks for that before it counts down.
uint32_t CAlienObject::s_uCount = 0;

CObstacle::CObstacle(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template)
    : CTDObject(_Template), m_ObstacleTemplate(_Template)
{
    // An obstacle without a valid template counts as one the zapper cannot harm, here as in Update
    // and OnZapped.
    if (!m_ObstacleTemplate.IsValidHandle() || !m_ObstacleTemplate->IsDestroyedByZapper())
        SetHitFlashColor(DustFlashColor);
}

CObstacle::~CObstacle() = default;

bool CObstacle::Update(float _fDeltaTime)
{
    if (!CTDObject::Update(_fDeltaTime))
        return false;
    const bool bZappable = m_ObstacleTemplate.IsValidHandle() && m_ObstacleTemplate->IsDestroyedByZapper();
    // Only a flash still running is renewed. One that has reached 0 stays out, and IsUnderAttack
    // is false from then on.
    if (!bZappable && GetFlashTime() > 0.0f)
        StartFlash();
    return true;
}

void CObstacle::Start()
{
    CObstacleStateParams Params(this);
    ChangeState<CObstacleIdleState>(Params);
}

bool CObstacle::OnZapped()
{
    if (!m_ObstacleTemplate.IsValidHandle() || !m_ObstacleTemplate->IsDestroyedByZapper())
        return false;
    // The flash is all a zap does here: IsUnderAttack reads it, and the idle state then moves on
    // to BeingDestroyed.
    StartFlash();
    return true;
}

CObstacle* CObstacle::CreateOnTile(CMap& _Map, const Engine::CResourceHandle& _Template, uint8_t _uRow,
                                   uint8_t _uColumn)
{
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (!_Template.IsValidHandle() || pManager == nullptr)
        return nullptr;
    return pManager->SpawnActor(SActorSpawn<CObstacle>{
        .m_Template = _Template, .m_Position = _Map.GetTileCenter(_uRow, _uColumn), .m_pMap = &_Map, .m_pParent = &_Map});
}

void CObstacle::Render(Engine::CRenderTarget*& _pTarget)
{
    CTDObject::Render(_pTarget);
    if (GetFlashTime() > 0.0f)
        RenderFlash(_pTarget);
}

void CObstacle::SetLevel(uint32_t _uLevel)
{
    // The level is not limited here, and the hook runs even when the value is the same.
    m_uLevel = _uLevel;
    OnLevelChanged();
}

void CObstacle::LevelUp()
{
    ++m_uLevel;
    OnLevelChanged();
}

void CObstacle::LevelDown()
{
    if (m_uLevel > 0)
        --m_uLevel;
    OnLevelChanged();
}

bool CObstacle::IsFalling() const
{
    // The cast also matches states derived from the destruction, such as the ninja log's respawn
    // state.
    return Base::DynamicCast<CObstacleDestructionState>(GetCurrentState()) != nullptr;
}

void CObstacle::OnDestroy()
{
    m_Destroyed.Call();
    SpawnGeneratedActor();
}

Base::CString CObstacle::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameAtLevel(_strName, m_uLevel);
}

Base::CString CObstacle::NameAtLevel(const Base::CString& _strName, uint32_t _uLevel)
{
    if (_uLevel == 0)
        return _strName;
    return _strName + "Level" + Base::ConvertToString(_uLevel + 1);
}

void CObstacle::ListAtLevels(CAnimationNames& _Names, std::initializer_list<const char*> _Played, uint32_t _uFirst,
                             uint32_t _uLast) const
{
    _Names.AddTranslated(_Played, _uFirst, _uLast, &CObstacle::NameAtLevel);
}

void CObstacle::ListAnimationNames(CAnimationNames& _Names) const
{
    // A count of 0 is taken as 1, since 0 - 1 would wrap. With a count of 4, uLast is 3: Idle and
    // BeingDestroyed are listed at levels 0 to 3, the transition at 1 to 3, the growth at 0 to 2.
    const uint32_t uLast = std::max(GetLevelCount(), 1u) - 1;
    ListAtLevels(_Names, {CObstacleIdleState::AnimationName, CObstacleBeingDestroyedState::AnimationName}, 0, uLast);
    // A level gained below the count shows its transition, a level lost the
    // growth back; the destruction sets the level to 0 before it plays.
    ListAtLevels(_Names, {CObstacleLevelTransitionState::AnimationName}, 1, uLast);
    // With a single level uLast is 0, and uLast - 1 would wrap to a huge range.
    if (uLast >= 1)
        ListAtLevels(_Names, {CObstacleGrowthLevelTransitionState::AnimationName}, 0, uLast - 1);
    ListAtLevels(_Names, {CObstacleDestructionState::AnimationName}, 0, 0);
}

void CAlienObject::UpdateRenderKey()
{
    CObstacle::UpdateRenderKey();
    // Added after the base has run, so the bits go on top of the key it leaves.
    SetRenderKey(GetRenderKey() | 0x18000u);
}
} // namespace TD
