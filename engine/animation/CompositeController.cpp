/*
 * Plays an animation on its own copy of a skeleton and builds a tree of child controllers as the
 * animation's messages ask for it. PlayAnimation gets one track from the animation player; the
 * track calls back into OnTrackMessage, which imports children onto joints, starts animations on
 * them or passes the message to the listeners. The end of a child's track may remove that child.
 * Children are plugged joint to joint, so they must go before the skeleton they hang on, and
 * imports at any level count on the shared m_pTop.
 */
#include "engine/animation/CompositeController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Skin.h"
#include "engine/app/Application.h"
#include "engine/resources/data/SkinData.h"

namespace Engine
{
namespace
{
// Null when there is no application or it has no player; this is reported here, and callers test
// the result before using it.
CAnimationPlayer* GetPlayer()
{
    CApplication* pApplication = GetApplication();
    CAnimationPlayer* pPlayer = pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr;
    Base::Assert(pPlayer != nullptr, "GetApplication()->GetAnimationPlayer()", "", 0);
    return pPlayer;
}

// Parameters are counted by the message handlers when the animation loads;
// one made by hand may lack some, which then read as empty.
Base::CString Parameter(const CAnimationMessage& _Message, size_t _uIndex)
{
    return _uIndex < _Message.m_ParamArray.GetSize() ? _Message.m_ParamArray[_uIndex] : Base::CString();
}

// How many joints lie above the joint, up to the root of the whole tree.
uint32_t DepthOf(const CJoint* _pJoint)
{
    // A root gives 0. An imported skeleton's root has a joint of the importing controller as
    // parent, so the walk goes on through all the controllers above.
    uint32_t uDepth = 0;
    for (const CJoint* pJoint = _pJoint->GetParent(); pJoint != nullptr; pJoint = pJoint->GetParent())
        ++uDepth;
    return uDepth;
}

// How many joints the longest path below the root goes down.
uint32_t HeightBelow(const CJoint* _pRoot)
{
    uint32_t uHeight = 0;
    // A list of pending joints takes the place of recursion, so a deep skeleton from a file does
    // not use up the call stack. A lone root gives 0, a root with a child and a grandchild 2.
    std::vector<std::pair<const CJoint*, uint32_t>> Pending{{_pRoot, 0}};
    while (!Pending.empty())
    {
        // The pair is copied, as pop_back destroys the element that a reference would name.
        const auto [pJoint, uDepth] = Pending.back();
        Pending.pop_back();
        uHeight = std::max(uHeight, uDepth);
        for (const CJoint* pChild = pJoint->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
            Pending.emplace_back(pChild, uDepth + 1);
    }
    return uHeight;
}
} // namespace

CCompositeController::CCompositeController(const CTypedResourceHandle<CCompositeControllerData>& _Data)
    : m_Data(_Data)
{
    m_TrackMessageSubscriber.Set(this, &CCompositeController::OnTrackMessage);
    m_TrackEndedSubscriber.Set(this, &CCompositeController::OnTrackEnded);
    m_TrackLoopedSubscriber.Set(this, &CCompositeController::OnTrackLooped);
    m_DataLoadedSubscriber.Set(this, &CCompositeController::OnDataLoaded);

    CCompositeControllerData* pData = m_Data.Get();
    Base::Assert(pData != nullptr, "_controllerData.IsValidHandle()", "", 0);
    if (pData == nullptr)
        return;
    // Data that is already loaded will not raise the event for this controller any more, so the
    // skeleton is made at once; otherwise m_pSkeleton stays null until the event comes.
    if (pData->IsLoaded())
        OnDataLoaded();
    else
        pData->RegisterToEventLoaded(&m_DataLoadedSubscriber);
}

CCompositeController::~CCompositeController()
{
    if (CCompositeControllerData* pData = m_Data.Get())
        pData->UnregisterFromEventLoaded(&m_DataLoadedSubscriber);
    // The children's joints hang below joints of m_pSkeleton, so they are unplugged before it is
    // deleted at the end.
    RemoveAllChildren();
    if (m_pAnimationTrack != nullptr)
    {
        // The player may keep the track until its next update when it is raising an event, so the
        // track can outlive this controller and must not keep pointers to its subscribers.
        m_pAnimationTrack->UnregisterFromEventAnimationMessage(&m_TrackMessageSubscriber);
        m_pAnimationTrack->UnregisterFromEventEnded(&m_TrackEndedSubscriber);
        m_pAnimationTrack->UnregisterFromEventLooped(&m_TrackLoopedSubscriber);
        if (CAnimationPlayer* pPlayer = GetPlayer())
            pPlayer->DestroyTrack(m_pAnimationTrack);
        m_pAnimationTrack = nullptr;
    }
    Base::Assert(m_Children.IsEmpty(), "m_Children.IsEmpty()", "", 0);
    delete m_pSkeleton;
}

CCompositeController* CCompositeController::CreateFromData(
    const CTypedResourceHandle<CCompositeControllerData>& _Data)
{
    const CCompositeControllerData* pData = _Data.Get();
    Base::Assert(pData != nullptr, "_controllerData.IsValidHandle()", "", 0);
    if (pData == nullptr)
        return nullptr;
    // Skin data needs the derived controller. Either way the caller owns the result: Import keeps
    // it in m_Children and RemoveChild deletes it.
    if (pData->IsTypeOf(Base::CTypeInfo<CSkinData>::GetID()))
        return new CSkin(_Data.Cast<CSkinData>());
    return new CCompositeController(_Data);
}

bool CCompositeController::HasNoSkeletonToCome() const
{
    // False while the data is still loading, so a caller can tell a skeleton that is late from one
    // that will not come.
    const CCompositeControllerData* pData = m_Data.Get();
    return m_pSkeleton == nullptr && (pData == nullptr || pData->IsLoadFailed());
}

void CCompositeController::OnDataLoaded()
{
    CCompositeControllerData* pData = m_Data.Get();
    if (pData == nullptr || m_pSkeleton != nullptr)
        return;
    pData->UnregisterFromEventLoaded(&m_DataLoadedSubscriber);
    // Each controller moves joints of its own, and the data's skeleton stays as loaded for the
    // others. Data without a skeleton still gives an empty one, so a null m_pSkeleton means that
    // the data has not arrived.
    m_pSkeleton = new CSkeleton();
    if (const CSkeleton* pSource = pData->GetSkeleton())
        m_pSkeleton->Copy(*pSource);
    // A track started before the data arrived has no root joint, and its time, keys and messages
    // stand still until it gets one here.
    if (m_pAnimationTrack != nullptr)
        m_pAnimationTrack->SetRootJoint(m_pSkeleton->GetRoot());
}

void CCompositeController::PlayAnimation(const CTypedResourceHandle<CAnimation>& _Animation, bool _bLoop)
{
    CAnimationPlayer* pPlayer = GetPlayer();
    if (pPlayer == nullptr)
        return;
    // Cleared before Play, which raises the messages due at the current time at once: the new
    // first pass may import and start children again.
    m_bLooped = false;
    if (m_pAnimationTrack != nullptr)
    {
        Base::Assert(m_pAnimationTrack->IsActive() || m_pAnimationTrack->IsStopped(),
                     "m_pAnimationTrack->IsActive() || m_pAnimationTrack->IsStopped()", "", 0);
        // The same animation leaves the track where it is: a running one goes on from its present
        // time, while an ended one starts at 0 because Stop has rewound it.
        pPlayer->SetTrackAnimation(m_pAnimationTrack, _Animation);
    }
    else
    {
        m_pAnimationTrack =
            pPlayer->CreateTrack(m_pSkeleton != nullptr ? m_pSkeleton->GetRoot() : nullptr, _Animation);
        // Subscribed before Play below, or the messages at time 0 would be raised without reaching
        // this controller.
        m_pAnimationTrack->RegisterToEventAnimationMessage(&m_TrackMessageSubscriber);
        m_pAnimationTrack->RegisterToEventLooped(&m_TrackLoopedSubscriber);
        m_pAnimationTrack->RegisterToEventEnded(&m_TrackEndedSubscriber);
    }
    m_pAnimationTrack->Play(_bLoop);
}

void CCompositeController::StopAnimation()
{
    if (m_pAnimationTrack != nullptr)
        m_pAnimationTrack->Stop();
}

void CCompositeController::ResumeAnimation(bool _bLoop)
{
    // Unlike PlayAnimation this leaves m_bLooped alone, so an animation that has already looped
    // does not import its children again.
    if (m_pAnimationTrack != nullptr)
        m_pAnimationTrack->Play(_bLoop);
}

void CCompositeController::SetAnimationSpeedRatio(float _fRatio)
{
    // Without a track the ratio is dropped, not kept for a later one, so it has to be set after
    // PlayAnimation.
    if (m_pAnimationTrack != nullptr)
        m_pAnimationTrack->SetSpeedRatio(_fRatio);
}

void CCompositeController::SetAnimationTime(float _fTime)
{
    if (m_pAnimationTrack != nullptr)
        m_pAnimationTrack->SetTime(_fTime);
}

CTypedResourceHandle<CAnimation> CCompositeController::GetAnimation() const
{
    return m_pAnimationTrack != nullptr ? m_pAnimationTrack->GetAnimation() : CTypedResourceHandle<CAnimation>();
}

CFloat3 CCompositeController::GetPivotPosition() const
{
    // A skeleton without a joint of this name, or one not there yet, has its pivot at the origin,
    // and Import then leaves the child unshifted.
    CJoint* pPivot = m_pSkeleton != nullptr ? m_pSkeleton->GetRoot()->FindJointByName("Pivot") : nullptr;
    return pPivot != nullptr ? pPivot->GetWorldTransformation().GetTranslation() : CFloat3(0.0f, 0.0f, 0.0f);
}

void CCompositeController::SetPosition(float _x, float _y, float _z)
{
    if (m_pSkeleton != nullptr)
        m_pSkeleton->GetRoot()->SetPosition(_x, _y, _z);
}

CCompositeController* CCompositeController::GetNamedChild(const Base::CString& _strName) const
{
    const auto oIter = m_NamedChildren.find(_strName);
    return oIter != m_NamedChildren.end() ? oIter->second : nullptr;
}

void CCompositeController::Render(CRenderTarget*& _pTarget)
{
    RenderChildren(_pTarget);
}

void CCompositeController::RenderChildren(CRenderTarget*& _pTarget)
{
    // The target is passed by reference, so a child that changes it changes it for the children
    // after it and for the caller.
    for (CCompositeController* pChild : m_Children)
        pChild->Render(_pTarget);
}

void CCompositeController::OnTrackLooped(CAnimationTrack* /*_pTrack*/)
{
    // The track raises this before it applies the new pass, so the flag is already up when a
    // message at time 0 falls due again.
    m_bLooped = true;
}

void CCompositeController::OnTrackEnded(CAnimationTrack* _pTrack)
{
    // Two kinds of track call here: the controller's own, whose end goes to the listeners, and
    // those of children started by SetChildAnimation.
    if (_pTrack == m_pAnimationTrack)
    {
        m_EventAnimationEnded.Call();
        return;
    }
    const auto oIter = m_PlayingAnimations.find(_pTrack);
    Base::Assert(oIter != m_PlayingAnimations.end(), "oIter != m_PlayingAnimations.End()", "", 0);
    if (oIter == m_PlayingAnimations.end())
        return;
    // Read before the erase, which makes the iterator invalid.
    CCompositeController* pChild = oIter->second;
    m_PlayingAnimations.erase(oIter);
    // The child's track is still raising its end here, so the player only parks it when the
    // child's destructor hands it over.
    if (pChild->m_bDestroyAtEnd)
        RemoveChild(pChild);
}

void CCompositeController::OnTrackMessage(CAnimationTrack* _pTrack, const CAnimationMessage& _Message)
{
    // Imports and child animations belong to the first pass: a looping
    // animation would otherwise import its children again at every wrap.
    if (!m_bLooped && _Message.m_TypeID == ImportMessageType)
    {
        // Parameter 0 is the file, which comes here already loaded or loading as m_ResourceUsed; 1
        // is the joint path and 2 the instance name.
        Import(_Message.m_ResourceUsed, Base::CHierarchicalName(Parameter(_Message, 1)), Parameter(_Message, 2),
               _pTrack);
        return;
    }
    if (!m_bLooped && _Message.m_TypeID == SetAnimationMessageType)
    {
        // Parameters 1 to 3 are loop, destroy at end and instance name: "false", "true" and an
        // empty name play the animation once on the last imported child and then remove it.
        SetChildAnimation(_Message.m_ResourceUsed, Base::ConvertToBool(Parameter(_Message, 1)),
                          Base::ConvertToBool(Parameter(_Message, 2)), Parameter(_Message, 3),
                          _pTrack);
        return;
    }
    // Once the animation has looped, Import and SetAnimation messages come down here too and reach
    // the listeners like the others.
    m_EventAnimationMessage.Call(_Message);
}

Base::CString CCompositeController::DescribeSource(const CAnimationTrack* _pTrack) const
{
    const CAnimation* pAnimation = _pTrack != nullptr ? _pTrack->GetAnimation().Get() : nullptr;
    const CCompositeControllerData* pData = m_Data.Get();
    return " (in " + (pAnimation != nullptr ? pAnimation->GetName() : Base::CString("an animation")) +
           " played on " + (pData != nullptr ? pData->GetName() : Base::CString("a controller")) + ")";
}

void CCompositeController::TellOnce(const char* _szExpression, const Base::CString& _strMessage,
                                    const CAnimationTrack* _pSource)
{
    // The animation and the controller data are part of the text that is compared, so the same
    // fault in another animation is told again.
    const Base::CString strReport = _strMessage + DescribeSource(_pSource);
    // A replayed animation meets the same fault again and again.
    if (!m_ToldFaults.insert(strReport).second)
        return;
    Base::AssertMsg(false, _szExpression, strReport.c_str(), "", 0);
}

void CCompositeController::Import(const CTypedResourceHandle<CCompositeControllerData>& _controllerData,
                                  const Base::CHierarchicalName& _JointPath, const Base::CString& _strInstanceName,
                                  const CAnimationTrack* _pSource)
{
    // Everything is checked before the child is made, so a refused import
    // leaves the joints and the children as they were. What the message
    // names comes from a file: an animation made for another skin, or a
    // damaged one, is told and the import skipped; play goes on.
    Base::Assert(_controllerData.IsValidHandle(), "_controllerData.IsValidHandle()", "", 0);
    if (!_controllerData.IsValidHandle() || m_pSkeleton == nullptr)
        return;
    // The search also reaches joints of children imported earlier, since their roots hang below
    // joints of this skeleton.
    CJoint* pJoint = m_pSkeleton->GetRoot()->FindJointByPath(_JointPath);
    if (pJoint == nullptr)
    {
        TellOnce("pJoint", "Unkown joint name '" + _JointPath.GetName() + "' in Import Message", _pSource);
        return;
    }
    // Only names have to be unique; there may be many children without one, and SetChildAnimation
    // reaches such a child only while it is the last imported.
    if (!_strInstanceName.empty() && m_NamedChildren.find(_strInstanceName) != m_NamedChildren.end())
    {
        TellOnce("m_NamedChildren.Find(_strInstanceName) == m_NamedChildren.End()",
                 "An element imported named '" + _strInstanceName + "' already exist in the controller!",
                 _pSource);
        return;
    }

    // The depth limits how far imports nest, the count on m_pTop how many children live in the
    // whole tree. Together they end a chain of animations that would import each other without
    // end.
    if (m_uImportDepth >= MaxImportDepth || m_pTop->m_uImportedBelow >= MaxImportedBelowTop)
    {
        TellOnce("m_uImportDepth < MaxImportDepth && m_pTop->m_uImportedBelow < MaxImportedBelowTop",
                 "Import refused: imports nest too deep or are too many below one controller", _pSource);
        return;
    }

    // The imported joints hang below that joint, perhaps one of an earlier
    // import: the chain from the root grows with every file imported so.
    const CCompositeControllerData* pData = _controllerData.Get();
    // The sum is the depth of the deepest new joint. With 3 joints above pJoint and a longest path
    // of 2 below the imported root, the root lies at 3 + 1 = 4 and the deepest joint at 6. Data
    // that is not loaded has no skeleton to measure yet.
    if (pData != nullptr && pData->IsLoaded() && pData->GetSkeleton() != nullptr &&
        DepthOf(pJoint) + 1 + HeightBelow(pData->GetSkeleton()->GetRoot()) > MaxJointDepth)
    {
        TellOnce("DepthOf(pJoint) + 1 + HeightBelow(pRoot) <= MaxJointDepth",
                 "Import refused: its joints would lie more than " + Base::ConvertToString(MaxJointDepth) +
                     " joints deep",
                 _pSource);
        return;
    }

    CCompositeController* pChild = CreateFromData(_controllerData);
    Base::Assert(pChild != nullptr, "pChild", "", 0);
    if (pChild == nullptr)
        return;
    // Handing on the same top lets the imports of this child count there as well; RemoveChild
    // takes the count back through the same pointer.
    pChild->m_pTop = m_pTop;
    pChild->m_uImportDepth = m_uImportDepth + 1;
    ++m_pTop->m_uImportedBelow;
    m_Children.Add(pChild);
    // Taken before the child is plugged in, while world positions are still measured within its
    // own skeleton. A pivot at (2, 0, 1) puts the root at (-2, 0, -1), so that the pivot, not the
    // root, comes to lie on the joint when the root starts unmoved.
    const CFloat3 Pivot = pChild->GetPivotPosition();
    pChild->SetPosition(-Pivot.x, -Pivot.y, -Pivot.z);
    // The child's joints follow the joint from now on.
    if (pChild->m_pSkeleton != nullptr)
        pJoint->AddChildOnEnd(pChild->m_pSkeleton->GetRoot());
    if (!_strInstanceName.empty())
        m_NamedChildren[_strInstanceName] = pChild;
}

void CCompositeController::SetChildAnimation(const CTypedResourceHandle<CAnimation>& _pAnimationHandle, bool _bLoop,
                                             bool _bDestroyAtEnd, const Base::CString& _strInstanceName,
                                             const CAnimationTrack* _pSource)
{
    Base::Assert(_pAnimationHandle.IsValidHandle(), "_pAnimationHandle.IsValidHandle()", "", 0);
    if (!_pAnimationHandle.IsValidHandle())
        return;
    // Which children exist depends on what this controller played before,
    // so a file cannot be refused for naming one: told, and nothing starts.
    if (m_Children.IsEmpty())
    {
        TellOnce("m_Children.GetSize() > 0", "Animation message sent but no skin has been imported", _pSource);
        return;
    }

    // Import adds at the end, so this is the child imported last among those still there.
    CCompositeController* pChild = m_Children[m_Children.GetSize() - 1];
    if (!_strInstanceName.empty())
    {
        pChild = GetNamedChild(_strInstanceName);
        if (pChild == nullptr)
        {
            TellOnce("oIter != m_NamedChildren.End()",
                     "SetAnim message did not found element imported with the name '" + _strInstanceName + "'",
                     _pSource);
            return;
        }
    }

    pChild->PlayAnimation(_pAnimationHandle, _bLoop);
    CAnimationTrack* pTrack = pChild->m_pAnimationTrack;
    if (pTrack == nullptr)
        return;
    // The child keeps one track for life, so starting it again overwrites its entry, and a child
    // has one entry at most.
    m_PlayingAnimations[pTrack] = pChild;
    // One subscription, however often the child is started.
    pTrack->UnregisterFromEventEnded(&m_TrackEndedSubscriber);
    pTrack->RegisterToEventEnded(&m_TrackEndedSubscriber);
    pChild->m_bDestroyAtEnd = _bDestroyAtEnd;
}

void CCompositeController::RemoveChild(CCompositeController* _pChild, bool _bPluggedFirst)
{
    // An import may name a joint of a child imported before it. The joints
    // of that one go with it, and the children hanging below them with
    // them: those go first. They were all imported after it, the later ones
    // onto the earlier ones.
    if (_bPluggedFirst && _pChild->m_pSkeleton != nullptr)
    {
        const CJoint* pRoot = _pChild->m_pSkeleton->GetRoot();
        // Backwards from the end, so that removals leave the lower indexes valid. With A, B
        // hanging on A and C hanging on B, removing A takes C first, then B, then A itself.
        for (size_t i = m_Children.GetSize(); i-- > 0 && m_Children[i] != _pChild;)
        {
            const CSkeleton* pSkeleton = m_Children[i]->m_pSkeleton;
            const CJoint* pJoint = pSkeleton != nullptr ? pSkeleton->GetRoot()->GetParent() : nullptr;
            // The walk ends at _pChild's root when the child hangs below it, directly or through
            // other children, and at null when it does not.
            while (pJoint != nullptr && pJoint != pRoot)
                pJoint = pJoint->GetParent();
            // Only it and those imported after it can leave the list here.
            if (pJoint != nullptr)
                RemoveChild(m_Children[i]);
        }
    }
    if (_pChild->m_pSkeleton != nullptr)
    {
        CJoint* pRoot = _pChild->m_pSkeleton->GetRoot();
        // The parent joint belongs to another skeleton that lives on and would keep a link to a
        // deleted joint.
        if (CJoint* pParent = pRoot->GetParent())
            pParent->RemoveChild(pRoot);
    }
    // The child's destructor takes only its own subscribers off the track, and the track may live
    // on until the player's next update.
    if (_pChild->m_pAnimationTrack != nullptr)
        _pChild->m_pAnimationTrack->UnregisterFromEventEnded(&m_TrackEndedSubscriber);
    m_Children.Remove(_pChild);
    // Counts this child alone; children of its own are taken off the count when its destructor
    // removes them.
    --m_pTop->m_uImportedBelow;
    for (auto oIter = m_NamedChildren.begin(); oIter != m_NamedChildren.end(); ++oIter)
    {
        if (oIter->second == _pChild)
        {
            m_NamedChildren.erase(oIter);
            // The erased iterator cannot be advanced, and Import gives a child one name at most,
            // so there is nothing more to find.
            break;
        }
    }
    for (auto oIter = m_PlayingAnimations.begin(); oIter != m_PlayingAnimations.end(); ++oIter)
    {
        if (oIter->second == _pChild)
        {
            m_PlayingAnimations.erase(oIter);
            break;
        }
    }
    // Last, as the steps above still read the child's skeleton and track.
    delete _pChild;
}

void CCompositeController::RemoveAllChildren()
{
    // The last imported first: nothing hangs below its joints any more when
    // a child goes.
    while (!m_Children.IsEmpty())
        RemoveChild(m_Children[m_Children.GetSize() - 1], false);
    m_PlayingAnimations.clear();
}
} // namespace Engine
