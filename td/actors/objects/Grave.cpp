/*
 * Sends out squads of aliens on timers, then ends the grave by raising its level to the level
 * count. After an opening delay, Update uses one of two timers: the squad timer while the current
 * squad is empty, the alien timer once it has begun. m_uAliensInSquad makes that choice, and
 * SpawnAlien raises it. A counter shared between graves goes up in the constructor and down in the
 * destructor.
 */
#include "td/actors/objects/Grave.h"

#include "td/actors/TDActorManager.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/actors/GameServices.h"

namespace TD
{
CGrave::CGrave(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template)
    : CAlienObject(_Template), m_GraveTemplate(_Template.Cast<CGraveTemplate>())
{
    // The squad timer starts full, so the first squad does not wait a further interval once the
    // opening delay is over.
    if (m_GraveTemplate.IsValidHandle())
        m_fSquadTimer = m_GraveTemplate->m_fTimeBetween2Squads;
    ++GetCountRef();
}

CGrave::~CGrave()
{
    // The test keeps the shared counter from going below zero.
    if (GetCount() > 0)
        --GetCountRef();
}

void CGrave::ListAnimationNames(CAnimationNames& _Names) const
{
    CAlienObject::ListAnimationNames(_Names);
    ListAtLevels(_Names, {CObstacleSpawnState::AnimationName}, 0, 0);
}

void CGrave::Start()
{
    CObstacleStateParams Params(this);
    ChangeState<CObstacleSpawnState>(Params);
}

bool CGrave::Update(float _fDeltaTime)
{
    if (!CAlienObject::Update(_fDeltaTime))
        return false;
    const CGraveTemplate* pTemplate = m_GraveTemplate.Get();
    m_fAge += _fDeltaTime;
    if (pTemplate == nullptr)
    {
        // Without its data the grave would hold the assault open for ever.
        if (GetLevel() < GetLevelCount())
            SetLevel(GetLevelCount());
        return true;
    }
    // Brought down, it plays its destruction at level 0: it sends nobody
    // more while it crumbles.
    if (m_fAge <= pTemplate->m_fTimeBeforeFirstSquad || IsFalling())
        return true;
    // With 3 aliens per squad, the third SpawnAlien brings the count to 3 and the next active
    // update lands here. It only closes the squad; the wait for the next one starts from 0 an
    // update later.
    if (m_uAliensInSquad == pTemplate->m_uAlienPerSquad)
    {
        ++m_uSquadsSpawned;
        m_fAlienTimer = 0.0f;
        m_fSquadTimer = 0.0f;
        m_uAliensInSquad = 0;
        // Squads of no alien never reach the spawn below that ends the
        // grave: it ends here once they are spent, so the assault can end.
        if (pTemplate->m_uAlienPerSquad == 0 && m_uSquadsSpawned >= pTemplate->m_uSquadCount &&
            GetLevel() < GetLevelCount())
            SetLevel(GetLevelCount());
        return true;
    }
    if (GetLevel() >= GetLevelCount())
        return true;
    if (m_uAliensInSquad == 0)
    {
        m_fSquadTimer += _fDeltaTime;
        if (m_fSquadTimer >= pTemplate->m_fTimeBetween2Squads)
        {
            // The wait also runs after the last squad: with 2 squads, the third time it is over
            // finds 2 spawned and ends the grave.
            if (m_uSquadsSpawned < pTemplate->m_uSquadCount)
                SpawnAlien();
            else
                SetLevel(GetLevelCount());
        }
    }
    else
    {
        m_fAlienTimer += _fDeltaTime;
        if (m_fAlienTimer >= pTemplate->m_fTimeBetween2Aliens)
            SpawnAlien();
    }
    return true;
}

void CGrave::SpawnAlien()
{
    // Counted before the spawn can fail, so the squad still fills up and the grave can finish even
    // if no alien appears.
    ++m_uAliensInSquad;
    m_fAlienTimer = 0.0f;
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pManager == nullptr)
        return;
    // Update returns early on a null template, so the handle can be read here.
    if (CTDActor* pAlien = pManager->SpawnActor(SActorSpawn<CTDActor>{.m_Template = m_GraveTemplate->m_AlienTemplate,
                                                                      .m_Position = GetPosition(),
                                                                      .m_pMap = GetMap(),
                                                                      .m_pParent = GetParentActor(),
                                                                      .m_Prepare = [this](CTDActor& _Alien)
                                                                      { PassGeneratedLineTo(_Alien); }}))
        pAlien->Generate();
}
} // namespace TD
