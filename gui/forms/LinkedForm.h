// A form that gives its place to a next form after a delay or when a mouse
// button is released over it: a chain of them plays like a slide show.
#pragma once

#include "engine/app/Mouse.h"
#include "gui/forms/Form.h"

namespace GUI
{
class CLinkedForm : public CForm
{
    BASE_DECLARE_TYPE(CLinkedForm, CForm)
public:
    explicit CLinkedForm(const Base::CCRCString& _Name) : CForm(_Name) {}

    // Advances after the delay (seconds since shown); the advance button is
    // left as it was.
    void SetNext(CLinkedForm* _pNext, float _fDelay);
    // Advances on the release of the button; no timer.
    void SetNext(CLinkedForm* _pNext, Engine::MouseButton::Type _Button);

    // Null once the next form was destroyed.
    CLinkedForm* GetNext() const { return m_Next.Get(); }
    float GetDelay() const { return m_fDelay; }
    float GetElapsed() const { return m_fElapsed; }

    void Update(float _fDeltaTime) override;

protected:
    void OnShow() override;
    bool HandleMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;

private:
    void Advance();

    Base::CHandle<CLinkedForm> m_Next;
    // -1: no timer.
    float m_fDelay = -1.0f;
    float m_fElapsed = 0.0f;
    // 0: no button.
    Engine::MouseButton::Type m_AdvanceButton = Engine::MouseButton::Type(0);
};
} // namespace GUI
