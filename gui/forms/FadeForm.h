// The one full-screen colour overlay of the run, in the system module: FadeIn
// covers the screen with a colour over a time, FadeOut uncovers it. Only the
// overlay's alpha moves; the end of each fade is raised as an event.
#pragma once

#include <functional>
#include <memory>

#include "base/ActsAfter.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/maths/Color.h"
#include "gui/forms/Form.h"

namespace GUI
{
class CGuiManager;
class CImage;

class CFadeForm : public CForm
{
    BASE_DECLARE_TYPE(CFadeForm, CForm)
public:
    using FadeEvent = Base::CEvent<void()>;
    using FadeSubscriber = Base::CEventSubscriber<void()>;

    // Its overlay shows the built-in white material of the manager's default
    // style manager.
    explicit CFadeForm(CGuiManager* _pManager);
    ~CFadeForm() override;

    // The one fade form, made and added to the manager's system module on
    // first use (the application's GUI manager unless one is given). Null
    // while there is no GUI manager to hold it.
    static CFadeForm* GetFadeForm(CGuiManager* _pManager = nullptr);
    // Either subscriber may be null; each is told once. A fade-in while one
    // runs is ignored, its subscribers included; a duration of 0 or less,
    // or one without end, covers at once and calls _pOnFadeInEnded at the end
    // of the call. A fade asked by a handler of a fade's end runs as if asked
    // just after it.
    static void FadeIn(const CColor& _Color, float _fDuration, FadeSubscriber* _pOnFadeInEnded,
                       FadeSubscriber* _pOnFadeOutEnded);
    // A fade-out while one runs is ignored. An interrupted fade-in reports
    // its end once the fade-out is under way.
    static void FadeOut(float _fDuration, FadeSubscriber* _pOnFadeOutEnded);

    void Update(float _fDeltaTime) override;

    bool IsFadingIn() const { return m_bFadingIn; }
    bool IsFadingOut() const { return m_bFadingOut; }
    // Ends a fade-out of no length that waits for the handlers of the
    // fade-in it interrupted; nothing when none waits. FadeIn and FadeOut do
    // it first: ask it before IsFadingIn or IsFadingOut to know whether they
    // would be ignored.
    void EndPendingFadeOut();
    float GetTimeLeft() const { return m_fTimeLeft; }
    // Null once a script took or destroyed it (the form is the system
    // module's, which scripts reach): the fades then run without a picture.
    CImage* GetFadeImage() const { return m_pFadeImage; }

    FadeEvent FadeInEnded;
    FadeEvent FadeOutEnded;

protected:
    void OnChildRemoved(CWindow* _pChild) override;

private:
    using CTellings = Base::CActsAfter<std::function<void()>>;

    void SetAlpha(float _fAlpha);
    // _bOwn: the fade-out that ends is the caller's own, asked at once (one
    // of no length), rather than one pending from an earlier call.
    void EndPendingFadeOut(bool _bOwn);
    void EndFadeOut(bool _bOwn);
    // Tells the event's subscribers, now.
    void TellNow(FadeEvent& _Event);
    // Tells a fade's own end: after the handlers still to be told of the end
    // being told, when a handler of that end asked for the fade, as if it
    // had been asked just after.
    void TellOwnEnd(FadeEvent& _Event);
    void Tell(const std::shared_ptr<FadeEvent>& _pTold);

    CImage* m_pFadeImage = nullptr;
    float m_fDuration = -1.0f;
    float m_fTimeLeft = -1.0f;
    bool m_bFadingIn = false;
    bool m_bFadingOut = false;
    // A fade-out of no length is under way: it ends before any other fade
    // starts, also one asked by the interrupted fade-in's handlers.
    bool m_bEndPending = false;
    // Open while ends are told; what a handler's fade has to tell of its own
    // end waits until they are all told.
    CTellings m_Tellings{[](std::function<void()>& _Tell) { _Tell(); }};
};
} // namespace GUI
