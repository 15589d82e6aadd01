/*
 * Carries out the effects of the creeps' skills. A self-used skill fires from its own update once
 * it is ready and allowed. The animated ones then only put the creep in its skill state and listen
 * to its skin, and their effect runs later, when the awaited animation message arrives. Area
 * effects first gather the actors on the tiles within a radius read from the game parameters, then
 * act on that list, so they need a map with a grid. The rocket jump and the teleporter hand the
 * work to the creep.
 */
#include "td/actors/creeps/kinds/CreepSkills.h"

#include <unordered_set>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Skin.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/objects/ShieldModifier.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Each actor of the tile lists once, however many of the visited tiles it
// covers, in the order met: a crowd costs in step with its size.
template <class TFamily, class T>
void CollectOnTiles(const CMap& _Map, const CFloat2& _Position, float _fRadius,
                    CMapActorView<TFamily> (CMap::*_pOnTile)(uint8_t, uint8_t) const, std::vector<T*>* _pFound)
{
    std::unordered_set<const T*> Met;
    _Map.ForEachCellInRange(_Position, _fRadius, [&](uint8_t _uRow, uint8_t _uColumn) {
        for (TFamily* pActor : (_Map.*_pOnTile)(_uRow, _uColumn))
        {
            // The element type of the caller's vector is the filter: a vector of roadies leaves
            // out the other creeps of the tile.
            T* pFound = Base::DynamicCast<T>(pActor);
            // The insertion succeeds only at the first meeting: an actor covering four visited
            // tiles is met four times and pushed once.
            if (pFound != nullptr && Met.insert(pFound).second)
                _pFound->push_back(pFound);
        }
    });
}
} // namespace

bool CSelfUsedCreepSkill::Update(float _fDeltaTime)
{
    const bool bReady = Game::CSkill::Update(_fDeltaTime);
    if (bReady && CanUseNow())
        Use();
    // The readiness found before the use, so it is true as well when CanUseNow held the skill
    // back.
    return bReady;
}

CAnimatedCreepSkill::CAnimatedCreepSkill(CCreep* _pCreep) : CSelfUsedCreepSkill(_pCreep)
{
    // Only binds the method; the skin learns of the subscriber in OnUsed.
    m_MessageSubscriber.Set(this, &CAnimatedCreepSkill::OnAnimationMessage);
}

CAnimatedCreepSkill::~CAnimatedCreepSkill()
{
    // The subscriber is a member of this skill, so the skin must not keep its address past this
    // point.
    Unsubscribe();
}

void CAnimatedCreepSkill::ListPlayedNames(std::vector<const char*>& _Names) const
{
    _Names.push_back(CreepAnimation::Skill);
}

bool CAnimatedCreepSkill::CanUseNow() const
{
    return m_pCreep != nullptr && IsCreepWalking(*m_pCreep);
}

void CAnimatedCreepSkill::OnUsed()
{
    m_pCreep->ChangeState<CCreepSkillState>(CCreepStateParams(m_pCreep));
    // An animation cut short before its message leaves the subscription standing, and the next use
    // must not register a second time. Without a skin no message is awaited and the effect does
    // not come.
    if (!m_bSubscribed && m_pCreep->GetSkin() != nullptr)
    {
        m_pCreep->GetSkin()->RegisterToEventAnimationMessage(&m_MessageSubscriber);
        m_bSubscribed = true;
    }
}

void CAnimatedCreepSkill::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    if (_Message.m_TypeID != ActMessageType)
        return;
    // One effect per use: a second message of this type finds nobody listening until the skill is
    // used again.
    Unsubscribe();
    // The creep may have died or left the map since the animation began. The Act methods use the
    // map unchecked and rely on this test.
    if (!m_pCreep->IsOutOfPlay() && m_pCreep->GetMap() != nullptr && m_pCreep->GetMap()->HasGrid())
        Act();
}

void CAnimatedCreepSkill::Unsubscribe()
{
    // The flag comes first, so a skill that is not listening leaves the creep untouched.
    if (m_bSubscribed && m_pCreep->GetSkin() != nullptr)
        m_pCreep->GetSkin()->UnregisterFromEventAnimationMessage(&m_MessageSubscriber);
    m_bSubscribed = false;
}

void CFreezeSkill::Act()
{
    std::vector<CTower*> Towers;
    CollectOnTiles(*m_pCreep->GetMap(), m_pCreep->GetPosition(), GetGameServices().GetGameParam(RadiusParam),
                   &CMap::GetTowersOnTile<>, &Towers);
    for (CTower* pTower : Towers)
        if (pTower->IsActive())
            pTower->Freeze();
}

void CRiffSkill::Act()
{
    std::vector<CRoadie*> Roadies;
    CollectOnTiles(*m_pCreep->GetMap(), m_pCreep->GetPosition(), GetGameServices().GetGameParam(RadiusParam),
                   &CMap::GetCreepsOnTile<>, &Roadies);
    for (CRoadie* pRoadie : Roadies)
        pRoadie->GoBerserk();
}

CShieldSkill::CShieldSkill(CCreep* _pCreep) : CAnimatedCreepSkill(_pCreep)
{
    // The handle then stays empty and Act returns without shielding.
    if (!Engine::HasResourceManager())
        return;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Base::CFileName File(ModifierFile);
    Engine::CResourceHandle Found = Manager.GetLoadedResource(File.GetFullFileName());
    if (!Found.IsValidHandle())
        Found = Manager.LoadResource(File);
    m_ModifierData = Engine::CTypedResourceHandle<Game::CModifierData>(Found);
    if (Game::CModifierData* pData = m_ModifierData.Get())
        pData->SetDuration(GetGameServices().GetGameParam(DurationParam));
}

CShieldSkill::~CShieldSkill() = default;

void CShieldSkill::Act()
{
    Game::CModifierData* pData = m_ModifierData.Get();
    if (pData == nullptr)
        return;
    // A data file still loading at construction has since put its own
    // duration back.
    pData->SetDuration(GetGameServices().GetGameParam(DurationParam));
    std::vector<CCreep*> Creeps;
    CollectOnTiles(*m_pCreep->GetMap(), m_pCreep->GetPosition(), GetGameServices().GetGameParam(RadiusParam),
                   &CMap::GetCreepsOnTile<>, &Creeps);
    // Each creep gets a modifier of its own, while the data behind the handle is common to them.
    for (CCreep* pCreep : Creeps)
        if (!pCreep->IsOutOfPlay())
            pCreep->AddModifier(std::make_unique<CShieldModifier>(m_ModifierData));
}

void CVacuumSkill::OnUsed()
{
    CMap* pMap = m_pCreep->GetMap();
    // No animation message precedes this skill, so it makes for itself the checks the animated
    // ones make before Act.
    if (m_pCreep->IsOutOfPlay() || pMap == nullptr || !pMap->HasGrid())
        return;
    std::vector<CTDActor*> Actors;
    CollectOnTiles(*pMap, m_pCreep->GetPosition(), GetGameServices().GetGameParam(RadiusParam),
                   &CMap::GetActorsOnTile<>, &Actors);
    for (CTDActor* pActor : Actors)
        if (pActor->CanBeVacuumed())
            pActor->Vacuum(m_pCreep->GetPosition());
}

void CRocketJumpSkill::ListPlayedNames(std::vector<const char*>& _Names) const
{
    _Names.insert(_Names.end(), {CreepAnimation::Skill, CreepAnimation::Jumping, CreepAnimation::Land});
}

void CRocketJumpSkill::OnUsed()
{
    // Holds the outcome of the latest use: a refused jump sets it back to false.
    m_bJumped = m_pCreep->StartRocketJump();
}

void CTeleporterSkill::ListPlayedNames(std::vector<const char*>& _Names) const
{
    _Names.push_back(CreepAnimation::OpenPortal);
}

void CTeleporterSkill::OnUsed()
{
    m_pCreep->ChangeState<CCreepOpenPortalState>(CCreepStateParams(m_pCreep));
}
} // namespace TD
