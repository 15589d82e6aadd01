// The ice over a tower being frozen: an actor of its own on top of the
// tower, at level 1 while it grows and 2 once complete, which the tower sets.
// Its states show the level: it forms, idles, grows when the level rises and
// breaks up and leaves when the level falls or is 0.
#pragma once

#include <cstdint>

#include "base/State.h"
#include "td/actors/TDActor.h"

namespace TD
{
class CFrost : public CTDActor
{
    BASE_DECLARE_TYPE(CFrost, CTDActor)
public:
    explicit CFrost(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    // Leaves the map's draw list when it still has a map.
    ~CFrost() override;

    void Accept(IActorTool* /*_pTool*/) override {}
    void Start() override;

    // Never above 2; the level reached.
    uint8_t IncreaseLevel();
    void SetFrozen() { m_uLevel = 2; }
    // Level 0: its states break it up. Always false.
    bool Thaw();
    bool IsPartlyFrozen() const { return m_uLevel == 1; }
    bool IsFrozen() const { return m_uLevel == 2; }
    uint8_t GetLevel() const { return m_uLevel; }
    // Out of the draw list and off the map, states popped, destroyed by its
    // parent.
    void Remove();

    void Render(Engine::CRenderTarget*& _pTarget) override;
    // Its states' names at each level (made at level 0, or at 2 by a freeze).
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // At level 2 the name followed by "2" (Idle2); below, unchanged.
    static Base::CString NameAtLevel(const Base::CString& _strName, uint32_t _uLevel);

protected:
    void OnMapSet() override;
    // At level 2 the names carry the level ("Idle2").
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void UpdateRenderKey() override;

private:
    uint8_t m_uLevel = 0;
};

class CFrostStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CFrostStateParams, Base::CStateParams)
public:
    CFrostStateParams() = default;
    explicit CFrostStateParams(CFrost* _pFrost) : m_pFrost(_pFrost) {}

    CFrost* m_pFrost = nullptr;
};

class CFrostState : public Base::CState
{
    BASE_DECLARE_TYPE(CFrostState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    virtual const CFrostStateParams& GetParams() const { return m_Params; }

protected:
    // Plays the animation and keeps its length, no longer than the longest
    // timed wait: ice breaking up for good would stay on show over a tower
    // that thawed.
    void Play(const char* _szAnimation);
    bool IsAnimationOver() const { return GetTimeInState() >= m_fDuration; }

    CFrost* m_pFrost = nullptr;
    CFrostStateParams m_Params;
    float m_fDuration = 0.0f;
};

class CFrostCreateState : public CFrostState
{
    BASE_DECLARE_TYPE(CFrostCreateState, CFrostState)
public:
    static constexpr const char* AnimationName = "Create";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CFrostIdleState : public CFrostState
{
    BASE_DECLARE_TYPE(CFrostIdleState, CFrostState)
public:
    static constexpr const char* AnimationName = "Idle";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    uint8_t m_uSeenLevel = 0;
};

class CFrostGrowState : public CFrostState
{
    BASE_DECLARE_TYPE(CFrostGrowState, CFrostState)
public:
    static constexpr const char* AnimationName = "Freeze";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CFrostDestroyState : public CFrostState
{
    BASE_DECLARE_TYPE(CFrostDestroyState, CFrostState)
public:
    static constexpr const char* AnimationName = "Destroy";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};
} // namespace TD
