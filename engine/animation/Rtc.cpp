/*
 * Runs a cut-scene as a chain of events: the data's loading creates the controller, the
 * controller's animation end moves to the next scene, and the end after the last scene finishes
 * the whole. Play and Stop may come at any point of that chain, including from handlers it calls.
 * A depth count therefore tells when deletion must wait, and a change count tells whether a
 * handler has already decided what plays next.
 */
#include "engine/animation/Rtc.h"


#include "base/Assert.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/CompositeController.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/app/Application.h"
#include "engine/render/RenderTarget.h"

namespace Engine
{
namespace
{
// Marks the cut-scene busy while one of its callbacks runs.
class CBusyScope
{
public:
    // A count and not a flag, because scopes nest: OnSceneAnimationEnded holds one while NextScene
    // opens and closes another, and the cut-scene must still be busy when End follows.
    explicit CBusyScope(uint32_t& _uDepth) : m_uDepth(_uDepth) { ++m_uDepth; }
    ~CBusyScope() { --m_uDepth; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    uint32_t& m_uDepth;
};
} // namespace

// The display node joins the tree at once but carries no renderable until Play finds a controller,
// so a waiting or stopped cut-scene draws nothing.
CRtc::CRtc(const CTypedResourceHandle<CRtcData>& _Data) : m_Data(_Data)
{
    m_Subscriber.Set(this, &CRtc::OnDataLoaded);
    m_pDisplayNode = new CDisplayTree::CDisplayNode();
    CApplication* pApplication = GetApplication();
    if (CDisplayTree* pTree = pApplication != nullptr ? pApplication->GetDisplayTree() : nullptr)
        pTree->GetRoot()->AddChildOnEnd(m_pDisplayNode);

    CRtcData* pData = m_Data.Get();
    Base::Assert(pData != nullptr, "_Data.IsValidHandle()", "", 0);
    if (pData == nullptr)
        return;
    if (pData->IsLoaded())
        OnDataLoaded();
    else
        pData->RegisterToEventLoaded(&m_Subscriber);
}

CRtc::~CRtc()
{
    ReleaseHandleId();
    m_EventRtcDestroyed.Call(this);
    if (m_pDisplayNode != nullptr)
        RemoveFromDisplayTree();
    // m_Subscriber is a member and must leave the list it is in before it dies: the controller's
    // once there is one, the data's until then.
    if (m_pController != nullptr)
    {
        m_pController->UnregisterFromEventAnimationEnded(&m_Subscriber);
        delete m_pController;
        m_pController = nullptr;
    }
    else if (CRtcData* pData = m_Data.Get())
    {
        pData->UnregisterFromEventLoaded(&m_Subscriber);
    }
    // Whoever still listens is let go with the cut-scene.
    m_EventRtcEnded.RemoveAllSubscribers();
    m_EventRtcSceneEnded.RemoveAllSubscribers();
    m_Data.Release();
}

void CRtc::OnDataLoaded()
{
    CRtcData* pData = m_Data.Get();
    if (pData == nullptr || m_pController != nullptr)
        return;
    // One subscriber serves both events, so it leaves the data's list before being bound to the
    // other method.
    pData->UnregisterFromEventLoaded(&m_Subscriber);
    m_Subscriber.Set(this, &CRtc::OnSceneAnimationEnded);
    m_pController = CCompositeController::CreateFromData(pData->GetCompositeController());
    if (m_pController == nullptr)
        return;
    m_pController->RegisterToEventAnimationEnded(&m_Subscriber);
    // A Play that came before the data starts scene 0 now.
    if (m_bPlaying)
    {
        m_bPlaying = false;
        Play();
    }
}

const CRtcScene* CRtc::GetCurrentSceneData() const
{
    const CRtcData* pData = m_Data.Get();
    if (pData == nullptr || m_uCurrentScene >= pData->GetSceneCount())
        return nullptr;
    return &pData->GetScene(m_uCurrentScene);
}

void CRtc::PlayCurrentScene()
{
    // Needs a controller: callers check IsStarted first. A scene index out of range plays nothing.
    if (const CRtcScene* pScene = GetCurrentSceneData())
        m_pController->PlayAnimation(pScene->m_Animation, pScene->m_bLoop);
}

void CRtc::Play()
{
    const CBusyScope Busy(m_uBusyDepth);
    ++m_uChangeCount;
    // Set before the check, so that a Play made too early is remembered for OnDataLoaded.
    m_bPlaying = true;
    if (!IsStarted())
        return;
    PlayCurrentScene();
    if (m_pDisplayNode != nullptr)
        m_pDisplayNode->m_Data = this;
}

void CRtc::Stop()
{
    const CBusyScope Busy(m_uBusyDepth);
    Rewind();
}

void CRtc::Rewind()
{
    ++m_uChangeCount;
    m_bPlaying = false;
    if (IsStarted())
    {
        // Stopping the animation reports its end, which must not move on to
        // the next scene nor end the cut-scene.
        m_bStoppingAnimation = true;
        m_pController->StopAnimation();
        m_bStoppingAnimation = false;
        if (m_pDisplayNode != nullptr)
            m_pDisplayNode->m_Data = nullptr;
    }
    m_uCurrentScene = 0;
}

bool CRtc::IsLastScene() const
{
    const CRtcData* pData = m_Data.Get();
    // With 3 scenes, scene 2 is the last as 2 + 1 >= 3. Adding to the index, not subtracting from
    // the count, keeps a count of 0 from wrapping.
    return pData == nullptr || m_uCurrentScene + 1 >= pData->GetSceneCount();
}

bool CRtc::NextScene()
{
    const CBusyScope Busy(m_uBusyDepth);
    if (!IsStarted() || IsLastScene())
        return false;
    // Done before the index moves, since the flag belongs to the scene being left.
    if (const CRtcScene* pScene = GetCurrentSceneData(); pScene != nullptr && pScene->m_bCleanAtEnd)
        m_pController->RemoveAllChildren();
    ++m_uCurrentScene;
    // If this gives 7 and a handler calls Stop, the count becomes 8 and the next scene is not
    // started. The result is still true, so OnSceneAnimationEnded does not go on to End. Handlers
    // already see the new scene index.
    const uint32_t uChange = ++m_uChangeCount;
    m_EventRtcSceneEnded.Call(this);
    // A handler that stopped, played or moved the cut-scene on leaves it as
    // that call made just after the event would.
    if (m_uChangeCount == uChange)
        PlayCurrentScene();
    return true;
}

void CRtc::OnSceneAnimationEnded()
{
    // Only the scene's own end moves on: a cut-scene moved on with NextScene
    // while stopped ends as well when its last scene does.
    if (m_bStoppingAnimation)
        return;
    const CBusyScope Busy(m_uBusyDepth);
    if (NextScene())
        return;
    End();
}

bool CRtc::IsUnplayable() const
{
    const CRtcData* pData = m_Data.Get();
    return pData == nullptr || pData->IsLoadFailed();
}

void CRtc::EndIfUnplayable()
{
    // End clears m_bPlaying through Rewind, so asking again at later updates does nothing unless
    // it is played again.
    if (!m_bPlaying || !IsUnplayable())
        return;
    const CBusyScope Busy(m_uBusyDepth);
    End();
}

void CRtc::End()
{
    // Rewinding comes first, so the handlers below find the cut-scene stopped at scene 0. Both
    // callers hold a busy scope across them.
    Rewind();
    CApplication* pApplication = GetApplication();
    if (CRtcPlayer* pPlayer = pApplication != nullptr ? pApplication->GetRtcPlayer() : nullptr)
        pPlayer->DestroyRtc(this);
    // NextScene raises this only when it moves on, so the last scene's end is told here, ahead of
    // the cut-scene's own.
    m_EventRtcSceneEnded.Call(this);
    m_EventRtcEnded.Call(this);
}

bool CRtc::IsBusy() const
{
    if (m_uBusyDepth > 0)
        return true;
    // Its track may be raising a message whose listener lets it go.
    const CAnimationTrack* pTrack = m_pController != nullptr ? m_pController->GetAnimationTrack() : nullptr;
    return pTrack != nullptr && pTrack->IsRaisingEvent();
}

void CRtc::RemoveFromDisplayTree()
{
    if (m_pDisplayNode == nullptr)
        return;
    // After this the node is null, which Play, Rewind and the destructor check for; the cut-scene
    // plays on without it.
    m_pDisplayNode->DestroyChildren();
    if (CDisplayTree::CDisplayNode* pParent = m_pDisplayNode->GetParent())
        pParent->RemoveChild(m_pDisplayNode);
    delete m_pDisplayNode;
    m_pDisplayNode = nullptr;
}

void CRtc::Render(CRenderTarget*& _pTarget)
{
    const CRtcScene* pScene = GetCurrentSceneData();
    // A scene found means the data resolved, so m_Data can be followed here. The background goes
    // in before the controller draws.
    if (pScene != nullptr && pScene->m_Background.IsValidHandle())
        _pTarget->AddQuad(m_Data->GetArea(), pScene->m_Background, CColor(1.0f, 1.0f, 1.0f, 1.0f));
    if (m_pController != nullptr)
        m_pController->Render(_pTarget);
}
} // namespace Engine
