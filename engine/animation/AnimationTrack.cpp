#include "engine/animation/AnimationTrack.h"

#include "base/Assert.h"
#include "engine/animation/Joint.h"

namespace Engine
{
CAnimationTrack::CAnimationTrack(CJoint* _pRootJoint, const CTypedResourceHandle<CAnimation>& _Animation)
    : m_pRootJoint(_pRootJoint), m_Animation(_Animation)
{
    Deactivate();
}

bool CAnimationTrack::Update(float _fDeltaTime)
{
    if (!CActor::Update(_fDeltaTime))
        return false;
    const CAnimation* pAnimation = m_Animation.Get();
    // An animation whose file failed never arrives, nor does one whose name
    // gave no file at all (a scene's or an effect's of no known type):
    // played once, the track ends now and tells it, as one that has played,
    // so that whoever waits for its end goes on. A looping one never ends
    // anyway.
    if (!m_bLoop && (pAnimation == nullptr || (pAnimation->IsLoadFailed() && !pAnimation->IsLoaded())))
    {
        Stop();
        return true;
    }
    if (pAnimation == nullptr || !pAnimation->IsLoaded() || m_pRootJoint == nullptr)
        return false;

    if (m_fTime > pAnimation->GetLength())
    {
        if (!m_bLoop)
        {
            Stop();
            return true;
        }
        m_fTime -= pAnimation->GetLength();
        m_uKeyIndex = 0;
        m_uMessageIndex = 0;
        // A handler that stops, rewinds, moves or switches the track ends
        // this update, as a message handler ends the pass: the time it set
        // stands, and nothing of the old pass follows.
        const uint32_t uChanges = m_uChangeCount;
        Raise(m_EventLooped, this);
        if (m_uChangeCount != uChanges)
            return true;
    }
    m_fTime += m_fSpeedRatio * _fDeltaTime;
    UpdateKeys();
    return true;
}

void CAnimationTrack::Play(bool _bLoop)
{
    Activate();
    m_bStopped = false;
    m_bLoop = _bLoop;
    UpdateKeys();
}

void CAnimationTrack::Stop()
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    Deactivate();
    Rewind();
    Raise(m_EventEnded, this);
}

void CAnimationTrack::Pause()
{
    Deactivate();
}

void CAnimationTrack::Rewind()
{
    ++m_uChangeCount;
    m_fTime = 0.0f;
    m_uKeyIndex = 0;
    m_uMessageIndex = 0;
}

void CAnimationTrack::SetSpeedRatio(float _fRatio)
{
    if (!(_fRatio >= 0.0f))
    {
        // Time only runs forward here: keys and messages come due as it
        // grows, and a track run backwards would never reach its end.
        Base::AssertMsg(false, "_fRatio >= 0.0f", "Cannot set a negative animation speed ratio", "", 0);
        return;
    }
    m_fSpeedRatio = _fRatio;
}

void CAnimationTrack::SetTime(float _fTime)
{
    const CAnimation* pAnimation = m_Animation.Get();
    if (pAnimation == nullptr || !(_fTime < pAnimation->GetLength()))
        return;
    if (_fTime < m_fTime)
    {
        m_uKeyIndex = 0;
        m_uMessageIndex = 0;
    }
    ++m_uChangeCount;
    m_fTime = _fTime;
}

void CAnimationTrack::UpdateKeys()
{
    // Without a joint tree there is nothing to move, and the keys wait.
    const CAnimation* pAnimation = m_Animation.Get();
    if (pAnimation == nullptr || m_pRootJoint == nullptr)
        return;

    // The bounds are fixed here. A subscriber that rewinds the track, stops
    // it, moves its time or gives it another animation ends this pass: what
    // is due after such a change is what the change itself (a Play) or the
    // next update applies, as if it had been made just after this call.
    const uint32_t uChanges = m_uChangeCount;
    uint32_t uKeyEnd = m_uKeyIndex;
    while (uKeyEnd < pAnimation->GetKeyCount() && pAnimation->GetKey(uKeyEnd).m_fTime <= m_fTime)
        ++uKeyEnd;
    uint32_t uMessageEnd = m_uMessageIndex;
    while (uMessageEnd < pAnimation->GetMessageCount() && pAnimation->GetMessage(uMessageEnd).m_fTime <= m_fTime)
        ++uMessageEnd;

    while (m_uKeyIndex < uKeyEnd && m_uChangeCount == uChanges)
    {
        pAnimation = m_Animation.Get();
        // The joints may have gone with their controller meanwhile.
        if (pAnimation == nullptr || m_uKeyIndex >= pAnimation->GetKeyCount() || m_pRootJoint == nullptr)
            break;
        const CAnimationKey& Key = pAnimation->GetKey(m_uKeyIndex);
        bool bFirstMiss = false;
        CJoint* pJoint = FindKeyJoint(*pAnimation, m_uKeyIndex, &bFirstMiss);
        if (pJoint == nullptr)
        {
            // An animation made for another skeleton, or a damaged file: its
            // other keys still play. Told once per joint, not at every loop.
            if (bFirstMiss)
            {
                const Base::CString strMessage = "Joint Named " + Key.m_JointName.GetName() +
                                                 " is not found in the skin while playing" + pAnimation->GetName();
                Base::AssertMsg(false, "pJoint", strMessage.c_str(), "", 0);
            }
            ++m_uKeyIndex;
            continue;
        }
        pJoint->SetLocalTransformation(Key.m_Transformation);
        pJoint->SetColor(Key.m_Color);
        ++m_uKeyIndex;
    }

    while (m_uMessageIndex < uMessageEnd && m_uChangeCount == uChanges)
    {
        pAnimation = m_Animation.Get();
        if (pAnimation == nullptr || m_uMessageIndex >= pAnimation->GetMessageCount())
            break;
        // A copy: a subscriber may replace the animation that holds it.
        const CAnimationMessage Message = pAnimation->GetMessage(m_uMessageIndex);
        // Counted before it is raised: a Play inside goes on after it.
        ++m_uMessageIndex;
        Raise(m_EventMessage, this, Message);
    }
}

CJoint* CAnimationTrack::FindKeyJoint(const CAnimation& _Animation, uint32_t _uKeyIndex, bool* _pbFirstMiss)
{
    const uint32_t uSlot = _Animation.GetKeyJointSlot(_uKeyIndex);
    // Another animation or root, a changed tree, or keys added to the
    // animation since the joints were found.
    if (&_Animation != m_pKeyJointsAnimation || m_pRootJoint->GetShapeVersion() != m_uKeyJointsShape ||
        uSlot >= m_KeyJoints.size())
        ResolveKeyJoints(_Animation);
    CJoint* pJoint = m_KeyJoints[uSlot];
    if (pJoint == nullptr && !m_KeyJointsMissed[uSlot])
    {
        m_KeyJointsMissed[uSlot] = true;
        *_pbFirstMiss = true;
    }
    return pJoint;
}

void CAnimationTrack::ResolveKeyJoints(const CAnimation& _Animation)
{
    const uint32_t uSlots = _Animation.GetJointSlotCount();
    // Missed slots stay told while the animation and the tree stay the same.
    if (&_Animation != m_pKeyJointsAnimation || m_pRootJoint->GetShapeVersion() != m_uKeyJointsShape)
        m_KeyJointsMissed.assign(uSlots, false);
    else
        m_KeyJointsMissed.resize(uSlots, false);
    m_KeyJoints.assign(uSlots, nullptr);
    m_pKeyJointsAnimation = &_Animation;
    m_uKeyJointsShape = m_pRootJoint->GetShapeVersion();
    // As FindJointByPath finds a name: the first joint of it in a depth-first
    // walk of the root's descendants. The walk ends once every slot has one.
    uint32_t uFound = 0;
    for (CJoint* pChild = m_pRootJoint->GetFirstChild(); pChild != nullptr && uFound < uSlots;
         pChild = pChild->GetNextSibling())
        pChild->VisitPreOrder([&](CJoint* _pJoint) {
            const uint32_t uSlot = _Animation.FindJointSlot(_pJoint->GetName().GetName());
            if (uSlot < uSlots && m_KeyJoints[uSlot] == nullptr)
            {
                m_KeyJoints[uSlot] = _pJoint;
                ++uFound;
            }
            return uFound < uSlots;
        });
}
} // namespace Engine
