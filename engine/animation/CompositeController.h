// Everything animated on screen: a copy of its data's skeleton driven by one
// animation track, plus the sub-controllers its animation imports onto its
// joints while it plays (Import messages) and starts animations on
// (SetAnimation messages). Other messages go on to its own listeners.
#pragma once

#include <map>
#include <set>

#include "base/Array.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "base/maths/Vector3.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Skeleton.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/CompositeControllerData.h"

namespace Engine
{
class CAnimationPlayer;
class CAnimationTrack;

class CCompositeController : public IRenderable
{
    BASE_DECLARE_TYPE(CCompositeController, IRenderable)
public:
    // The message types a controller carries out itself.
    static constexpr int32_t ImportMessageType = AnimationMessageType::Import;
    static constexpr int32_t SetAnimationMessageType = AnimationMessageType::SetAnimation;
    // Imports nest and multiply as their animations say: an animation that
    // imports and starts itself would do so without end. Past these bounds
    // an import is refused.
    static constexpr uint32_t MaxImportDepth = 64;
    static constexpr uint32_t MaxImportedBelowTop = 4096;
    // An import may hang below a joint of one imported before it, so the
    // chain of joints grows with every file; walks to the root follow it.
    static constexpr uint32_t MaxJointDepth = 4096;

    explicit CCompositeController(const CTypedResourceHandle<CCompositeControllerData>& _Data);
    ~CCompositeController() override;

    // A skin for skin data, a plain controller otherwise; null, after a
    // report, for an invalid handle.
    static CCompositeController* CreateFromData(const CTypedResourceHandle<CCompositeControllerData>& _Data);

    // Gives the controller's track the animation (rewinding it when it is
    // another one) and plays it from the track's time.
    void PlayAnimation(const CTypedResourceHandle<CAnimation>& _Animation, bool _bLoop);
    // These do nothing before the first PlayAnimation.
    void StopAnimation();
    void ResumeAnimation(bool _bLoop);
    void SetAnimationSpeedRatio(float _fRatio);
    void SetAnimationTime(float _fTime);
    // Invalid before the first PlayAnimation.
    CTypedResourceHandle<CAnimation> GetAnimation() const;
    CAnimationTrack* GetAnimationTrack() const { return m_pAnimationTrack; }

    // Null until the data is loaded.
    CSkeleton* GetSkeleton() const { return m_pSkeleton; }
    // Its data failed before it loaded: no skeleton will come, and an
    // animation played on it has no joints to move and never ends.
    bool HasNoSkeletonToCome() const;
    const CTypedResourceHandle<CCompositeControllerData>& GetData() const { return m_Data; }
    // World position of the joint named "Pivot"; zero without one.
    CFloat3 GetPivotPosition() const;
    // The root joint's translation; rotation and scale stay.
    void SetPosition(float _x, float _y, float _z);

    const Base::CArray<CCompositeController*>& GetChildren() const { return m_Children; }
    // Null when no imported child bears the name.
    CCompositeController* GetNamedChild(const Base::CString& _strName) const;
    bool IsDestroyedAtEnd() const { return m_bDestroyAtEnd; }
    // Unplugs and deletes every imported child (a cut-scene cleans up its
    // scene this way).
    void RemoveAllChildren();

    void RegisterToEventAnimationEnded(Base::CEventSubscriber<void()>* _pSubscriber)
    {
        m_EventAnimationEnded.AddSubscriber(_pSubscriber);
    }
    void UnregisterFromEventAnimationEnded(Base::CEventSubscriber<void()>* _pSubscriber)
    {
        m_EventAnimationEnded.RemoveSubscriber(_pSubscriber);
    }
    void RegisterToEventAnimationMessage(Base::CEventSubscriber<void(const CAnimationMessage&)>* _pSubscriber)
    {
        m_EventAnimationMessage.AddSubscriber(_pSubscriber);
    }
    void UnregisterFromEventAnimationMessage(Base::CEventSubscriber<void(const CAnimationMessage&)>* _pSubscriber)
    {
        m_EventAnimationMessage.RemoveSubscriber(_pSubscriber);
    }

    // Renders the children in import order.
    void Render(CRenderTarget*& _pTarget) override;

protected:
    void RenderChildren(CRenderTarget*& _pTarget);

private:
    using TrackSubscriber = Base::CEventMemberSubscriber<CCompositeController, void(CAnimationTrack*)>;

    void OnDataLoaded();
    void OnTrackMessage(CAnimationTrack* _pTrack, const CAnimationMessage& _Message);
    void OnTrackEnded(CAnimationTrack* _pTrack);
    void OnTrackLooped(CAnimationTrack* _pTrack);

    // _pSource is the track that raised the message: the reports name its
    // animation.
    void Import(const CTypedResourceHandle<CCompositeControllerData>& _controllerData,
                const Base::CHierarchicalName& _JointPath, const Base::CString& _strInstanceName,
                const CAnimationTrack* _pSource);
    void SetChildAnimation(const CTypedResourceHandle<CAnimation>& _pAnimationHandle, bool _bLoop,
                           bool _bDestroyAtEnd, const Base::CString& _strInstanceName,
                           const CAnimationTrack* _pSource);
    // " (in <animation> played on <this controller's data>)".
    Base::CString DescribeSource(const CAnimationTrack* _pTrack) const;
    // Reports a fault of the data, with its source, once in this
    // controller's life.
    void TellOnce(const char* _szExpression, const Base::CString& _strMessage, const CAnimationTrack* _pSource);
    // Children imported onto the child's joints go first, unless the caller
    // already removed every child imported after it.
    void RemoveChild(CCompositeController* _pChild, bool _bPluggedFirst = true);

    CSkeleton* m_pSkeleton = nullptr;
    CAnimationTrack* m_pAnimationTrack = nullptr;
    Base::CEventMemberSubscriber<CCompositeController, void(CAnimationTrack*, const CAnimationMessage&)>
        m_TrackMessageSubscriber;
    TrackSubscriber m_TrackEndedSubscriber;
    TrackSubscriber m_TrackLoopedSubscriber;
    Base::CEventMemberSubscriber<CCompositeController, void()> m_DataLoadedSubscriber;
    Base::CEvent<void()> m_EventAnimationEnded;
    Base::CEvent<void(const CAnimationMessage&)> m_EventAnimationMessage;
    CTypedResourceHandle<CCompositeControllerData> m_Data;
    Base::CArray<CCompositeController*> m_Children;
    std::map<CAnimationTrack*, CCompositeController*> m_PlayingAnimations;
    std::map<Base::CString, CCompositeController*> m_NamedChildren;
    std::set<Base::CString> m_ToldFaults;
    bool m_bLooped = false;
    bool m_bDestroyAtEnd = false;
    // The controller that is no one's child, which outlives every
    // controller below it, and how deep below it this one was imported.
    CCompositeController* m_pTop = this;
    uint32_t m_uImportDepth = 0;
    // On the top controller: how many controllers are imported below it.
    uint32_t m_uImportedBelow = 0;
};
} // namespace Engine
