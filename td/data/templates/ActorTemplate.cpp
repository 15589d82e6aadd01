#include "td/data/templates/ActorTemplate.h"

#include "engine/animation/Animation.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/data/SkinData.h"
#include "engine/sound/Sound.h"
#include "game/Game.h"
#include "game/modifiers/ModifierData.h"
#include "game/params/GameParams.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
namespace
{
// The game resource path of the gear that dismantling a deck element leaves.
constexpr uint32_t kDismantledGearPath = 7;
} // namespace

CTDActorTemplate::CTDActorTemplate() = default;
CTDActorTemplate::~CTDActorTemplate() = default;

const Engine::CTypedResourceHandle<Engine::CAnimation>& CTDActorTemplate::GetAnimation(
    const Base::CString& _strName) const
{
    static const Engine::CTypedResourceHandle<Engine::CAnimation> s_Invalid;
    const auto oFound = m_Animations.find(_strName);
    return oFound != m_Animations.end() ? oFound->second : s_Invalid;
}

const Engine::CTypedResourceHandle<Engine::CSound>& CTDActorTemplate::GetSound(const Base::CString& _strName,
                                                                                bool* _pLoop) const
{
    static const Engine::CTypedResourceHandle<Engine::CSound> s_Invalid;
    const auto oFound = m_Sounds.find(_strName);
    if (oFound == m_Sounds.end())
        return s_Invalid;
    if (_pLoop != nullptr)
        *_pLoop = oFound->second.m_bLoop;
    return oFound->second.m_Sound;
}

void CTDActorTemplate::AddAnimation(const Base::CString& _strName,
                                    const Engine::CTypedResourceHandle<Engine::CAnimation>& _Anim)
{
    m_Animations[_strName] = _Anim;
}

void CTDActorTemplate::AddSound(const Base::CString& _strName,
                                const Engine::CTypedResourceHandle<Engine::CSound>& _Sound, bool _bLoop)
{
    m_Sounds[_strName] = CSoundEntry{_Sound, _bLoop};
}

CTDActorFromDeckTemplate::CTDActorFromDeckTemplate()
{
    // Templates are also read by tools and tests with no game around, and a
    // path table may stop short of the entry: such templates simply have no
    // dismantling gear, rather than ending the program over a tower file.
    Game::CGame* pGame = Game::GetGame();
    const Game::CGameResourcePathManager* pPaths = pGame != nullptr ? pGame->GetGameResourcePathManager() : nullptr;
    const Game::CGameResourcePathsData* pTable = pPaths != nullptr ? pPaths->GetData().Get() : nullptr;
    if (pTable == nullptr || pTable->GetCount() <= kDismantledGearPath || !Engine::HasResourceManager())
        return;
    m_GearTemplate = Engine::GetResourceManager().LoadResource(Game::GetGameResourcePath(kDismantledGearPath));
}

CTDActorFromDeckTemplate::~CTDActorFromDeckTemplate() = default;
} // namespace TD
