// A placed, self-releasing animation: the effect plays its data's animation
// on a composite controller made from its data and draws it with the
// controller's pivot joint on the effect's position. When the animation ends
// the effect hands itself to the effect manager, which deletes it at its next
// update; the owner draws it until then and may delete it at any time.
#pragma once

#include "base/EventSubscriber.h"
#include "base/Uncopyable.h"
#include "base/maths/Placement.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/VfxData.h"

namespace Engine
{
class CCompositeController;
class CVfxManager;

class CVfx : public IRenderable, public Base::IUncopyable
{
    BASE_DECLARE_TYPE2(CVfx, IRenderable, Base::IUncopyable)
public:
    // At the origin; starts (makes its controller) as soon as the data is
    // loaded, and joins the application's effect manager.
    explicit CVfx(const CTypedResourceHandle<CVfxData>& _Data);
    // Leaves the manager's lists.
    ~CVfx() override;

    const Maths::CTransformation& GetTransformation() const { return m_Placement.GetMatrix(); }
    void SetPosition(float _x, float _y);
    const CFloat3& GetPosition() const { return m_Placement.GetPosition(); }
    // About the effect's position: beams turn and stretch towards a target.
    void SetRotationZ(float _fAngle) { m_Placement.SetRotationZ(_fAngle); }
    void SetScale(float _fX, float _fY);
    const Maths::CPlacement& GetPlacement() const { return m_Placement; }

    // Before the data has loaded, the animation starts when it arrives.
    void Play();
    // Stopping ends the animation, and with it the effect.
    void Stop();
    bool IsPlaying() const { return m_bPlaying; }
    // Nothing to play on: its data is missing, failed to load, made no
    // composite controller, or one whose own file failed. No animation end
    // will ever let it go.
    bool IsUnplayable() const;
    // A played effect with nothing to play on ends as its animation's end
    // would end it. The manager asks at its update, never inside an owner's
    // own call, so an owner that keeps the effect hears of it first.
    void EndIfUnplayable();

    // Null until the data is loaded.
    CCompositeController* GetSkin() const { return m_pSkin; }
    const CTypedResourceHandle<CVfxData>& GetData() const { return m_Data; }

    void Render(CRenderTarget*& _pTarget) override;

protected:
    // Overridden by effects that join and leave a draw list as they play.
    virtual void OnStopped() { m_bPlaying = false; }
    virtual void OnStarted() { m_bPlaying = true; }

private:
    void OnDataLoaded();
    void OnAnimationEnded();

    Maths::CPlacement m_Placement;
    Base::CEventMemberSubscriber<CVfx, void()> m_DataLoadedSubscriber;
    Base::CEventMemberSubscriber<CVfx, void()> m_AnimationEndedSubscriber;
    CCompositeController* m_pSkin = nullptr;
    CTypedResourceHandle<CVfxData> m_Data;
    // The manager it joined, left again at destruction.
    CVfxManager* m_pManager = nullptr;
    bool m_bPlaying = false;
};
} // namespace Engine
