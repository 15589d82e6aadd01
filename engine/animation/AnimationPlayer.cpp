/*
 * Keeps the animation tracks as child actors and passes the messages they raise to the first
 * registered handler of that type. A track gets the player's one subscriber when it is created and
 * loses it when it is destroyed, so a message goes from the track through OnAnimationMessage to
 * its handler. Destroying a track from inside one of its own events only parks it in
 * m_TracksToDestroy, which the next Update empties.
 */
#include "engine/animation/AnimationPlayer.h"

#include "base/Assert.h"
#include "engine/animation/AnimationTrack.h"

namespace Engine
{
CAnimationPlayer::CAnimationPlayer()
{
    m_AnimationMessageSubscriber.Set(this, &CAnimationPlayer::OnAnimationMessage);
}

CAnimationPlayer::~CAnimationPlayer()
{
    for (size_t i = 0; i < m_Handlers.GetSize(); ++i)
        delete m_Handlers[i];
    m_Handlers.Clear();
    // The tracks still listed go with the actor; they must stop calling back.
    for (Base::CActor::CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr;
         pNode = pNode->GetNextSibling())
    {
        if (auto* pTrack = Base::DynamicCast<CAnimationTrack>(pNode->m_Data))
            pTrack->UnregisterFromEventAnimationMessage(&m_AnimationMessageSubscriber);
    }
}

CAnimationTrack* CAnimationPlayer::CreateTrack(CJoint* _pRootJoint, const CTypedResourceHandle<CAnimation>& _Animation)
{
    CAnimationTrack* pTrack = AddChildActor(std::make_unique<CAnimationTrack>(_pRootJoint, _Animation));
    pTrack->RegisterToEventAnimationMessage(&m_AnimationMessageSubscriber);
    return pTrack;
}

bool CAnimationPlayer::Update(float _fDeltaTime)
{
    // DestroyTrack parked these while they were raising an event; they go before the base update,
    // so that it no longer meets them.
    for (CAnimationTrack* pTrack : m_TracksToDestroy)
        DestroyChildActor(pTrack);
    m_TracksToDestroy.Clear();
    return CActor::Update(_fDeltaTime);
}

void CAnimationPlayer::DestroyTrack(CAnimationTrack* _pTrack)
{
    if (_pTrack == nullptr)
        return;
    _pTrack->UnregisterFromEventAnimationMessage(&m_AnimationMessageSubscriber);
    // Its joints may go with the caller.
    _pTrack->SetRootJoint(nullptr);
    if (_pTrack->IsRaisingEvent())
    {
        // Raise still has to lower its depth count in the track once the subscriber returns, so
        // the track must outlive this call.
        _pTrack->Deactivate();
        m_TracksToDestroy.Add(_pTrack);
        return;
    }
    DestroyChildActor(_pTrack);
}

void CAnimationPlayer::SetTrackAnimation(CAnimationTrack* _pTrack, const CTypedResourceHandle<CAnimation>& _Animation)
{
    BASE_ASSERT(_Animation.IsValidHandle());
    if (_pTrack == nullptr || _pTrack->GetAnimation() == _Animation)
        return;
    // Both calls move the track's change count on, so an UpdateKeys pass under way stops instead
    // of applying its old bounds to the new animation.
    _pTrack->Rewind();
    _pTrack->SetAnimation(_Animation);
}

void CAnimationPlayer::OnAnimationMessage(CAnimationTrack* /*_pTrack*/, const CAnimationMessage& _Message)
{
    // A type without handler only reaches the track's other subscribers.
    if (CAnimationMessageHandler* pHandler = FindMessageHandler(_Message.m_TypeID))
        pHandler->Process(_Message);
}

CAnimationMessageHandler* CAnimationPlayer::FindMessageHandler(const Base::CString& _strName) const
{
    for (CAnimationMessageHandler* pHandler : m_Handlers)
        if (pHandler->GetName() == _strName)
            return pHandler;
    return nullptr;
}

CAnimationMessageHandler* CAnimationPlayer::FindMessageHandler(int32_t _TypeID) const
{
    // Of two handlers with the same id the one added first is found, and the later one gets no
    // messages from here.
    for (CAnimationMessageHandler* pHandler : m_Handlers)
        if (pHandler->GetTypeID() == _TypeID)
            return pHandler;
    return nullptr;
}

void CAnimationPlayer::AddMessageHandler(CAnimationMessageHandler* _pHandler)
{
    BASE_ASSERT(_pHandler != nullptr);
    if (_pHandler != nullptr)
        m_Handlers.Add(_pHandler);
}

int32_t CAnimationPlayer::GetMessageTypeID(const Base::CString& _strName) const
{
    if (const CAnimationMessageHandler* pHandler = FindMessageHandler(_strName))
        return pHandler->GetTypeID();
    // No return follows, so this relies on FatalError not coming back.
    const Base::CString strMessage = "'" + _strName + "' is an unknown messageType";
    Base::FatalError("0", strMessage.c_str());
}

const Base::CString& CAnimationPlayer::GetMessageTypeName(int32_t _TypeID) const
{
    if (const CAnimationMessageHandler* pHandler = FindMessageHandler(_TypeID))
        return pHandler->GetName();
    const Base::CString strMessage = "Type " + Base::ConvertToString(_TypeID) + " is an unknown message Type ID";
    Base::FatalError("0", strMessage.c_str());
}
} // namespace Engine
