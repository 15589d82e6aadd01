// The aliens' portal: an obstacle that opens for creeps, stays open for
// game parameter 64 seconds or until it is zapped down, and then closes
// with every other portal of the map. It is never removed: destroyed, it
// only goes back to idle. Closed, it plays its names with "Closed" added.
#pragma once

#include "td/actors/objects/ObstacleStates.h"

namespace TD
{
class CPortal;

class CPortalStateParams : public CObstacleStateParams
{
    BASE_DECLARE_TYPE(CPortalStateParams, CObstacleStateParams)
public:
    // Stores the portal as the obstacle too.
    void SetPortal(CPortal* _pPortal);
    CPortal* GetPortal() const { return m_pPortal; }

private:
    CPortal* m_pPortal = nullptr;
};

class CPortal : public CAlienObject
{
    BASE_DECLARE_TYPE(CPortal, CAlienObject)
public:
    using CAlienObject::CAlienObject;

    // Opening an open portal enters a new open state; the open time goes on.
    void Open();
    // The flag goes after the state change, and the open time with it.
    void Close();
    bool IsOpen() const { return m_bOpen; }
    float GetOpenTime() const { return m_fOpenTime; }

    bool Update(float _fDeltaTime) override;
    // Only an open portal reacts to the zapper.
    bool OnZapped() override;
    // Back to idle: the portal stays on the map.
    void Destroy() override;
    // An obstacle's names, open and closed, and the opening and closing.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // A name as the portal plays it: closed, followed by "Closed".
    static Base::CString NameWhenOpen(const Base::CString& _strName, bool _bOpen);

protected:
    void OnLevelChanged() override;
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    // Its level never shows: each name open and closed.
    void ListAtLevels(CAnimationNames& _Names, std::initializer_list<const char*> _Played, uint32_t _uFirst,
                      uint32_t _uLast) const override;
    // Beneath every other actor of the map.
    void UpdateRenderKey() override;

private:
    bool m_bOpen = false;
    float m_fOpenTime = 0.0f;
};

class CPortalState : public CObstacleState
{
    BASE_DECLARE_TYPE(CPortalState, CObstacleState)
public:
    // The longest the opening or the closing waits for its animation
    // (seconds): an animation file may say it lasts for ages, and a portal
    // kept in its opening would stay out of the zapper's reach while open.
    static constexpr float LongestTimedWait = CObstacle::LongestTimedWait;

    // The obstacle's block first, then a portal block (fatal otherwise).
    bool Init(const Base::CStateParams* _pParams) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    // Idle once the animation has played.
    bool Update(float _fDeltaTime) override;
    CPortal* GetPortal() const { return m_pPortal; }

protected:
    virtual const char* GetAnimationName() const = 0;

    CPortalStateParams m_PortalParams;
    CPortal* m_pPortal = nullptr;
};

class CPortalOpenState : public CPortalState
{
    BASE_DECLARE_TYPE(CPortalOpenState, CPortalState)
public:
    static constexpr const char* AnimationName = "Open";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CPortalCloseState : public CPortalState
{
    BASE_DECLARE_TYPE(CPortalCloseState, CPortalState)
public:
    static constexpr const char* AnimationName = "Close";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};
} // namespace TD
