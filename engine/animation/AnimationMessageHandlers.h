// The engine's five animation message types. PlaySound, Import and
// SetAnimation messages name a file, loaded with the animation so that
// playing never waits for it; Import and SetAnimation are carried out by the
// composite controller that owns the track, DoEvent and Destroy by the
// listeners of its messages.
#pragma once

#include "engine/animation/AnimationPlayer.h"

namespace Engine
{
// Plays the message's sound once, when the application has a sound player.
class CPlaySoundHandler : public CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CPlaySoundHandler, CAnimationMessageHandler)
public:
    CPlaySoundHandler() : CAnimationMessageHandler(AnimationMessageType::PlaySound) {}
    const Base::CString& GetName() const override;
    void Process(const CAnimationMessage& _Message) override;
    // Exactly one parameter: the sound's file.
    void PreProcess(CAnimationMessage* _pMessage) override;

private:
    // A game without sound would otherwise say so at every message.
    bool m_bSilenceReported = false;
};

class CImportHandler : public CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CImportHandler, CAnimationMessageHandler)
public:
    CImportHandler() : CAnimationMessageHandler(AnimationMessageType::Import) {}
    const Base::CString& GetName() const override;
    void Process(const CAnimationMessage& _Message) override;
    // The controller data's file, the joint path and an instance name, which
    // may be left out (it becomes empty).
    void PreProcess(CAnimationMessage* _pMessage) override;
};

class CSetAnimationHandler : public CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CSetAnimationHandler, CAnimationMessageHandler)
public:
    CSetAnimationHandler() : CAnimationMessageHandler(AnimationMessageType::SetAnimation) {}
    const Base::CString& GetName() const override;
    void Process(const CAnimationMessage& _Message) override;
    // The animation's file, then loop ("false"), destroy at end ("true") and
    // the instance name (empty: the last imported child); the missing ones
    // get those values.
    void PreProcess(CAnimationMessage* _pMessage) override;
};

class CDoEventHandler : public CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CDoEventHandler, CAnimationMessageHandler)
public:
    CDoEventHandler() : CAnimationMessageHandler(AnimationMessageType::DoEvent) {}
    const Base::CString& GetName() const override;
    void Process(const CAnimationMessage& /*_Message*/) override {}
    void PreProcess(CAnimationMessage* _pMessage) override;
};

class CDestroyHandler : public CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CDestroyHandler, CAnimationMessageHandler)
public:
    CDestroyHandler() : CAnimationMessageHandler(AnimationMessageType::Destroy) {}
    const Base::CString& GetName() const override;
    void Process(const CAnimationMessage& /*_Message*/) override {}
    void PreProcess(CAnimationMessage* _pMessage) override;
};

// The five in the order the engine registers them: PlaySound, Import,
// SetAnimation, DoEvent, Destroy. The game adds its own after them.
void AddEngineMessageHandlers(CAnimationPlayer& _Player);
} // namespace Engine
