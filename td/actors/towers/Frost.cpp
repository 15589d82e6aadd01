/*
 * Runs the ice as a small state machine that watches a number. The level methods only write
 * m_uLevel; the idle state compares it with the level it last saw and picks growing or breaking
 * up, while the other states wait for their animation to end. The level also selects the animation
 * names. The sequence ends in the destroy state, which calls Remove.
 */
#include "td/actors/towers/Frost.h"

#include "td/field/Map.h"

namespace TD
{
CFrost::CFrost(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) : CTDActor(_Template) {}

CFrost::~CFrost()
{
    // The states reach back to this part as they leave.
    PopAllStates();
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
}

void CFrost::Start()
{
    ChangeState<CFrostCreateState>(CFrostStateParams(this));
}

uint8_t CFrost::IncreaseLevel()
{
    if (m_uLevel < 2)
        ++m_uLevel;
    return m_uLevel;
}

bool CFrost::Thaw()
{
    m_uLevel = 0;
    return false;
}

// The map is needed to leave the draw list, so it is cleared only afterwards; the destructor then
// finds no map and does not remove the frost a second time.
void CFrost::Remove()
{
    CMap* pMap = GetMap();
    if (pMap != nullptr)
        pMap->RemoveRenderable(this);
    SetMap(nullptr);
    Despawn();
}

void CFrost::Render(Engine::CRenderTarget*& _pTarget)
{
    CTDActor::Render(_pTarget);
    if (GetHitFlash().IsRunning())
        RenderFlash(_pTarget);
}

void CFrost::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddRenderable(this);
}

Base::CString CFrost::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameAtLevel(_strName, m_uLevel);
}

Base::CString CFrost::NameAtLevel(const Base::CString& _strName, uint32_t _uLevel)
{
    return _uLevel == 2 ? _strName + "2" : _strName;
}

void CFrost::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddTranslated({CFrostCreateState::AnimationName, CFrostIdleState::AnimationName,
                          CFrostGrowState::AnimationName, CFrostDestroyState::AnimationName},
                         0, 2, &CFrost::NameAtLevel);
}

void CFrost::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0x14000u);
}

bool CFrostState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    const CFrostStateParams& Params = Base::CState::GetParams<CFrostStateParams>(_pParams);
    m_pFrost = Params.m_pFrost;
    // Kept so that each state can hand the same block to the one after it.
    m_Params.m_pFrost = Params.m_pFrost;
    return true;
}

void CFrostState::Play(const char* _szAnimation)
{
    m_fDuration = BoundedWait(m_pFrost != nullptr ? m_pFrost->SetAnimation(_szAnimation) : 0.0f);
}

void CFrostCreateState::OnEnter(Base::CState* _pPreviousState)
{
    CFrostState::OnEnter(_pPreviousState);
    Play(AnimationName);
}

bool CFrostCreateState::Update(float _fDeltaTime)
{
    CFrostState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pFrost->ChangeState<CFrostIdleState>(m_Params);
    return true;
}

void CFrostIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CFrostState::OnEnter(_pPreviousState);
    Play(AnimationName);
    // Taken on entry, so a rise from 1 to 2 during the create animation goes straight to the idle
    // of level 2, without the grow state.
    m_uSeenLevel = m_pFrost != nullptr ? m_pFrost->GetLevel() : 0;
}

bool CFrostIdleState::Update(float _fDeltaTime)
{
    CFrostState::Update(_fDeltaTime);
    const uint8_t uLevel = m_pFrost->GetLevel();
    // With 1 seen, a level of 2 grows and a level of 0 breaks up. A frost thawed during another
    // state enters with 0 already seen, so no fall shows; the separate test for 0 still breaks it
    // up.
    if (uLevel > m_uSeenLevel)
        m_pFrost->ChangeState<CFrostGrowState>(m_Params);
    else if (uLevel < m_uSeenLevel || uLevel == 0)
        m_pFrost->ChangeState<CFrostDestroyState>(m_Params);
    m_uSeenLevel = uLevel;
    return true;
}

void CFrostGrowState::OnEnter(Base::CState* _pPreviousState)
{
    CFrostState::OnEnter(_pPreviousState);
    Play(AnimationName);
}

bool CFrostGrowState::Update(float _fDeltaTime)
{
    CFrostState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pFrost->ChangeState<CFrostIdleState>(m_Params);
    return true;
}

void CFrostDestroyState::OnEnter(Base::CState* _pPreviousState)
{
    CFrostState::OnEnter(_pPreviousState);
    Play(AnimationName);
}

// The level is not read any more: a rise during the break-up does not bring this frost back.
bool CFrostDestroyState::Update(float _fDeltaTime)
{
    CFrostState::Update(_fDeltaTime);
    if (IsAnimationOver())
    {
        // The frost and this state go with it.
        m_pFrost->Remove();
        return false;
    }
    return true;
}
} // namespace TD
