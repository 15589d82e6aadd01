/*
 * Joins effect data, a composite controller and the application's effect manager into one playable
 * effect. The controller is made once the data has loaded, and a Play that comes earlier is only
 * remembered until then. An effect ends through its animation, a Stop or the finding that it can
 * never play; it is then handed to the manager for release before OnStopped runs.
 */
#include "engine/animation/Vfx.h"

#include "base/Assert.h"
#include "engine/animation/CompositeController.h"
#include "engine/animation/VfxManager.h"
#include "engine/app/Application.h"
#include "engine/render/RenderTarget.h"

namespace Engine
{
CVfx::CVfx(const CTypedResourceHandle<CVfxData>& _Data) : m_Data(_Data)
{
    m_DataLoadedSubscriber.Set(this, &CVfx::OnDataLoaded);
    m_AnimationEndedSubscriber.Set(this, &CVfx::OnAnimationEnded);
    if (CVfxData* pData = m_Data.Get())
    {
        // m_bPlaying is still false here, so OnDataLoaded makes the controller without reaching
        // Play and its virtual OnStarted from the constructor.
        if (pData->IsLoaded())
            OnDataLoaded();
        else
            pData->RegisterToEventLoaded(&m_DataLoadedSubscriber);
    }
    else
    {
        Base::Assert(false, "_Data.IsValidHandle()", "", 0);
    }
    CApplication* pApplication = GetApplication();
    m_pManager = pApplication != nullptr ? pApplication->GetVfxManager() : nullptr;
    if (m_pManager != nullptr)
        m_pManager->AddVfx(this);
}

CVfx::~CVfx()
{
    if (m_pManager != nullptr)
        m_pManager->RemoveVfx(this);
    if (CVfxData* pData = m_Data.Get())
        pData->UnregisterFromEventLoaded(&m_DataLoadedSubscriber);
    // Taken off before the delete, so an end raised while the controller goes cannot reach this
    // half-destroyed effect.
    if (m_pSkin != nullptr)
        m_pSkin->UnregisterFromEventAnimationEnded(&m_AnimationEndedSubscriber);
    delete m_pSkin;
    m_pSkin = nullptr;
    m_Data.Release();
}

void CVfx::SetPosition(float _x, float _y)
{
    m_Placement.SetPosition(CFloat3(_x, _y, 0.0f));
}

void CVfx::SetScale(float _fX, float _fY)
{
    m_Placement.SetScaleX(_fX);
    m_Placement.SetScaleY(_fY);
}

void CVfx::OnDataLoaded()
{
    CVfxData* pData = m_Data.Get();
    if (pData == nullptr || m_pSkin != nullptr)
        return;
    pData->UnregisterFromEventLoaded(&m_DataLoadedSubscriber);
    m_pSkin = CCompositeController::CreateFromData(pData->GetCompositeController());
    // A waiting Play stays marked as playing, which lets EndIfUnplayable end the effect later.
    if (m_pSkin == nullptr)
        return;
    m_pSkin->RegisterToEventAnimationEnded(&m_AnimationEndedSubscriber);
    // A Play that came before the data starts now.
    if (m_bPlaying)
    {
        m_bPlaying = false;
        Play();
    }
}

void CVfx::Play()
{
    m_bPlaying = true;
    if (m_pSkin == nullptr)
        return;
    const CVfxData* pData = m_Data.Get();
    m_pSkin->PlayAnimation(pData->GetAnimation(), pData->IsLooping());
    OnStarted();
}

void CVfx::Stop()
{
    const bool bWasPlaying = m_bPlaying;
    m_bPlaying = false;
    if (m_pSkin != nullptr && m_pSkin->GetAnimationTrack() != nullptr)
    {
        // The animation's end brings OnAnimationEnded, which releases the effect; going on below
        // would release it twice.
        m_pSkin->StopAnimation();
        return;
    }
    // No animation whose stop would end it (its data still coming, or none
    // to play on): a played effect ends here all the same.
    if (!bWasPlaying)
        return;
    if (m_pManager != nullptr)
        m_pManager->ReleaseVfx(this);
    OnStopped();
}

bool CVfx::IsUnplayable() const
{
    if (m_pSkin != nullptr)
        return m_pSkin->HasNoSkeletonToCome();
    // With no controller, loaded data counts as unplayable too: OnDataLoaded has already had its
    // chance to make one.
    const CVfxData* pData = m_Data.Get();
    // Data still loading may yet make the controller.
    return pData == nullptr || pData->IsLoadFailed() || pData->IsLoaded();
}

void CVfx::EndIfUnplayable()
{
    if (!m_bPlaying || !IsUnplayable())
        return;
    if (m_pManager != nullptr)
        m_pManager->ReleaseVfx(this);
    OnStopped();
}

void CVfx::OnAnimationEnded()
{
    // Dropped at the first end, so a later one from the same controller cannot release the effect
    // again.
    m_pSkin->UnregisterFromEventAnimationEnded(&m_AnimationEndedSubscriber);
    if (m_pManager != nullptr)
        m_pManager->ReleaseVfx(this);
    OnStopped();
}

void CVfx::Render(CRenderTarget*& _pTarget)
{
    if (m_pSkin == nullptr)
        return;
    // The pivot offset first, then the placement: the pivot joint lands on
    // the effect's position.
    Maths::CTransformation Top = _pTarget->PushTransformation();
    const CFloat3 Pivot = m_pSkin->GetPivotPosition();
    // With the pivot at (3, 2), the effect at (100, 50) and a scale of 2, the point (4, 2) becomes
    // (1, 0) and then (102, 50).
    Top.Translate(-Pivot.x, -Pivot.y, -Pivot.z);
    Maths::CTransformation Combined;
    Top.Multiply(m_Placement.GetMatrix(), &Combined);
    _pTarget->SetTransformation(Combined);
    m_pSkin->Render(_pTarget);
    _pTarget->PopTransformation();
}
} // namespace Engine
