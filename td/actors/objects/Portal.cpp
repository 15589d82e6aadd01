#include "td/actors/objects/Portal.h"

#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
constexpr uint32_t ParamPortalOpenTime = 64;
} // namespace

void CPortalStateParams::SetPortal(CPortal* _pPortal)
{
    m_pPortal = _pPortal;
    m_pObstacle = _pPortal;
}

void CPortal::Open()
{
    m_bOpen = true;
    CPortalStateParams Params;
    Params.SetPortal(this);
    ChangeState<CPortalOpenState>(Params);
    UpdateRenderKey();
}

void CPortal::Close()
{
    CPortalStateParams Params;
    Params.SetPortal(this);
    ChangeState<CPortalCloseState>(Params);
    m_bOpen = false;
    UpdateRenderKey();
    m_fOpenTime = 0.0f;
}

bool CPortal::Update(float _fDeltaTime)
{
    if (!CAlienObject::Update(_fDeltaTime))
        return false;
    if (m_bOpen)
    {
        m_fOpenTime += _fDeltaTime;
        if (GetGameServices().GetGameParam(ParamPortalOpenTime) <= m_fOpenTime)
            SetLevel(GetLevelCount());
    }
    return true;
}

bool CPortal::OnZapped()
{
    if (m_bOpen)
        CAlienObject::OnZapped();
    return m_bOpen;
}

void CPortal::Destroy()
{
    CPortalStateParams Params;
    Params.SetPortal(this);
    ChangeState<CObstacleIdleState>(Params);
    m_fOpenTime = 0.0f;
}

void CPortal::OnLevelChanged()
{
    if (m_bOpen)
    {
        if (GetLevel() == GetLevelCount() && GetMap() != nullptr)
            GetMap()->CloseAllPortals();
    }
    else if (GetLevel() != 0)
        SetLevel(0);
}

Base::CString CPortal::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameWhenOpen(_strName, m_bOpen);
}

Base::CString CPortal::NameWhenOpen(const Base::CString& _strName, bool _bOpen)
{
    return _bOpen ? _strName : _strName + "Closed";
}

void CPortal::ListAtLevels(CAnimationNames& _Names, std::initializer_list<const char*> _Played, uint32_t _uFirst,
                           uint32_t _uLast) const
{
    if (_uFirst > _uLast)
        return;
    for (const char* szName : _Played)
    {
        _Names.Add(NameWhenOpen(szName, true));
        _Names.Add(NameWhenOpen(szName, false));
    }
}

void CPortal::ListAnimationNames(CAnimationNames& _Names) const
{
    CAlienObject::ListAnimationNames(_Names);
    // The flag is set before the opening starts and cleared after the
    // closing has: both play under their plain names.
    _Names.Add(CPortalOpenState::AnimationName);
    _Names.Add(CPortalCloseState::AnimationName);
}

void CPortal::UpdateRenderKey()
{
    CAlienObject::UpdateRenderKey();
    SetRenderKey((GetRenderKey() & 0x3FFC3FFFu) | 0x40010000u);
}

bool CPortalState::Init(const Base::CStateParams* _pParams)
{
    CObstacleState::Init(_pParams);
    m_PortalParams = Base::CState::GetParams<CPortalStateParams>(_pParams);
    m_pPortal = m_PortalParams.GetPortal();
    return true;
}

void CPortalState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    PlayTimed(GetAnimationName());
    if (!(m_fLength <= LongestTimedWait))
        m_fLength = LongestTimedWait;
}

bool CPortalState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (IsAnimationOver())
    {
        const CPortalStateParams Params = m_PortalParams;
        m_pActor->ChangeState<CObstacleIdleState>(Params);
    }
    return true;
}
} // namespace TD
