// The one actor that owns and updates every animation track, and the
// registry of animation message handlers, which turn message type names into
// ids and back, prepare each loaded message (loading the resource it names,
// for instance) and carry the messages out when a track raises them.
#pragma once

#include <cstdint>

#include "base/Actor.h"
#include "base/Array.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/animation/Animation.h"

namespace Engine
{
class CAnimationTrack;
class CJoint;

// Gives one message type its name and id, prepares the messages of that type
// as animations load and carries them out as tracks raise them.
class CAnimationMessageHandler : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CAnimationMessageHandler, Base::IUncopyable)
public:
    explicit CAnimationMessageHandler(int32_t _TypeID) : m_TypeID(_TypeID) {}
    ~CAnimationMessageHandler() override = default;

    int32_t GetTypeID() const { return m_TypeID; }
    // The type's name as animation files spell it (letter case counts).
    virtual const Base::CString& GetName() const = 0;
    // Called when a track raises a message of this handler's type.
    virtual void Process(const CAnimationMessage& _Message) = 0;
    // Called once for each loaded message of this handler's type, before the
    // message joins its animation. The message comes from a file: one that
    // cannot be prepared refuses the file with Base::CException.
    virtual void PreProcess(CAnimationMessage* _pMessage) = 0;

private:
    int32_t m_TypeID;
};

class CAnimationPlayer : public Base::CActor
{
    BASE_DECLARE_TYPE(CAnimationPlayer, Base::CActor)
public:
    CAnimationPlayer();
    // Handlers first, then the tracks with the actor.
    ~CAnimationPlayer() override;

    // The player owns the handler.
    void AddMessageHandler(CAnimationMessageHandler* _pHandler);
    uint32_t GetMessageHandlerCount() const { return static_cast<uint32_t>(m_Handlers.GetSize()); }
    CAnimationMessageHandler* GetMessageHandler(uint32_t _uIndex) const { return m_Handlers[_uIndex]; }

    // Of the first handler with that name or id; an unknown one is fatal.
    int32_t GetMessageTypeID(const Base::CString& _strName) const;
    const Base::CString& GetMessageTypeName(int32_t _TypeID) const;
    // The first handler with that name (exactly) or id; null when none has
    // it, for callers that refuse unknown types from data themselves.
    CAnimationMessageHandler* FindMessageHandler(const Base::CString& _strName) const;
    CAnimationMessageHandler* FindMessageHandler(int32_t _TypeID) const;

    // A new stopped track on that root joint, updated as a child of the
    // player, whose messages reach the handlers.
    CAnimationTrack* CreateTrack(CJoint* _pRootJoint, const CTypedResourceHandle<CAnimation>& _Animation);
    bool Update(float _fDeltaTime) override;

    // Null is ignored. Deferred to the end of the player's update while it
    // runs, and to the next update while the track is raising an event.
    void DestroyTrack(CAnimationTrack* _pTrack);
    // Another animation rewinds the track; the same one changes nothing.
    void SetTrackAnimation(CAnimationTrack* _pTrack, const CTypedResourceHandle<CAnimation>& _Animation);

private:
    void OnAnimationMessage(CAnimationTrack* _pTrack, const CAnimationMessage& _Message);

    Base::CArray<CAnimationMessageHandler*> m_Handlers;
    Base::CArray<CAnimationTrack*> m_TracksToDestroy;
    Base::CEventMemberSubscriber<CAnimationPlayer, void(CAnimationTrack*, const CAnimationMessage&)>
        m_AnimationMessageSubscriber;
};
} // namespace Engine
