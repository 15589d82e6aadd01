// A cut-scene: its scenes play one after the other on one composite
// controller, each over an optional background. When the last scene's
// animation ends, the cut-scene hands itself to the cut-scene player, then
// says so (RtcSceneEnded, RtcEnded); the player deletes it at its next update.
// It draws through its own node of the display tree while it plays; owners
// that draw it themselves take it out of the tree.
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/render/DisplayTree.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/RtcData.h"

namespace Engine
{
class CCompositeController;

class CRtc : public IRenderable, public Base::CHandled<CRtc>
{
    BASE_DECLARE_TYPE(CRtc, IRenderable)
public:
    using RtcEvent = Base::CEvent<void(CRtc*)>;

    // Stopped at scene 0; starts (makes its controller) as soon as the data
    // is loaded.
    explicit CRtc(const CTypedResourceHandle<CRtcData>& _Data);
    ~CRtc() override;

    // Plays the current scene; before the data has loaded, scene 0 starts
    // when it arrives.
    void Play();
    // Back to scene 0, not drawn.
    void Stop();
    // Leaves the current scene for the next one; false on the last scene or
    // before the data has loaded.
    bool NextScene();
    bool IsLastScene() const;

    bool IsPlaying() const { return m_bPlaying; }
    uint32_t GetCurrentScene() const { return m_uCurrentScene; }
    // Null until the data is loaded.
    CCompositeController* GetCompositeController() const { return m_pController; }
    const CTypedResourceHandle<CRtcData>& GetData() const { return m_Data; }
    // Null once taken out of the display tree.
    CDisplayTree::CDisplayNode* GetDisplayNode() const { return m_pDisplayNode; }
    // True while the cut-scene is inside one of its own callbacks: deleting
    // it then must wait.
    bool IsBusy() const;
    // Whether a file of the cut-scene failed to load: its scenes' ends never
    // come.
    bool IsUnplayable() const;
    // Played while unplayable, it ends as its last scene would have: it
    // hands itself to the player and tells its end. The player asks at each
    // update.
    void EndIfUnplayable();

    void RegisterToEventRtcEnded(RtcEvent::Subscriber* _pS) { m_EventRtcEnded.AddSubscriber(_pS); }
    void UnregisterFromEventRtcEnded(RtcEvent::Subscriber* _pS) { m_EventRtcEnded.RemoveSubscriber(_pS); }
    void RegisterToEventRtcSceneEnded(RtcEvent::Subscriber* _pS) { m_EventRtcSceneEnded.AddSubscriber(_pS); }
    void UnregisterFromEventRtcSceneEnded(RtcEvent::Subscriber* _pS)
    {
        m_EventRtcSceneEnded.RemoveSubscriber(_pS);
    }
    // For holders that keep their own subscription lists.
    RtcEvent& GetEventRtcEnded() { return m_EventRtcEnded; }
    RtcEvent& GetEventRtcSceneEnded() { return m_EventRtcSceneEnded; }
    // Raised first thing in the destructor, while the other events still
    // exist: holders of subscriptions drop them there.
    void RegisterToEventRtcDestroyed(RtcEvent::Subscriber* _pS) { m_EventRtcDestroyed.AddSubscriber(_pS); }
    void UnregisterFromEventRtcDestroyed(RtcEvent::Subscriber* _pS) { m_EventRtcDestroyed.RemoveSubscriber(_pS); }
    // Scripts keep handles past DestroyRtc: they hold a Base::CHandle,
    // which stops resolving as the destruction starts.

    // For owners that draw the cut-scene themselves.
    void RemoveFromDisplayTree();
    // The scene's background over the data's rectangle, then the controller.
    void Render(CRenderTarget*& _pTarget) override;

private:
    void OnDataLoaded();
    void OnSceneAnimationEnded();
    // Rewound, handed to the player for deletion, its end told.
    void End();
    void PlayCurrentScene();
    // Not playing, not drawn, back at scene 0.
    void Rewind();
    bool IsStarted() const { return m_pController != nullptr; }
    // Null when the data has no such scene.
    const CRtcScene* GetCurrentSceneData() const;

    // Listens to the data's Loaded event first, then to the controller's
    // AnimationEnded.
    Base::CEventMemberSubscriber<CRtc, void()> m_Subscriber;
    CCompositeController* m_pController = nullptr;
    uint32_t m_uCurrentScene = 0;
    CTypedResourceHandle<CRtcData> m_Data;
    CDisplayTree::CDisplayNode* m_pDisplayNode = nullptr;
    RtcEvent m_EventRtcEnded;
    RtcEvent m_EventRtcSceneEnded;
    RtcEvent m_EventRtcDestroyed;
    bool m_bPlaying = false;
    // Set while Rewind stops the controller's animation, whose end event
    // then comes from the stop, not from the scene.
    bool m_bStoppingAnimation = false;
    uint32_t m_uBusyDepth = 0;
    // Counts plays, stops and scene changes: a scene-end handler that made
    // one has the last word over the scene change that raised it.
    uint32_t m_uChangeCount = 0;
};
} // namespace Engine
