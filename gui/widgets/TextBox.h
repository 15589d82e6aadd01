// The one-line text entry: it keeps the whole text itself, edits it from
// typed characters and a few editing keys, and shows through its "Text" child
// only the text from the first visible character on, scrolled so the blinking
// caret stays on screen. Everything is measured with the Text child's font.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "gui/widgets/Component.h"

namespace GUI
{
class CTextBox : public CComponent, public Engine::IHandlesMouseEvents, public Engine::IHandlesKeyboardEvents
{
    BASE_DECLARE_TYPE(CTextBox, CComponent)
public:
    static constexpr int32_t DefaultMaxLength = 65535;
    static constexpr float DefaultCaretBlinkTime = 0.4f;

    explicit CTextBox(const Base::CCRCString& _Name);
    // The events go before the window tells its destroy listener: their
    // subscribers are let go here, and the listener frees what scripts held.
    ~CTextBox() override
    {
        Changed.RemoveAllSubscribers();
        Refused.RemoveAllSubscribers();
    }

    // The Text child shows the whole new text, from its first character,
    // until the next edit or click scrolls it; the caret keeps its index,
    // limited to the new length.
    void SetText(const Base::CString& _strText) override;
    // The whole text, not only what the box shows: an input box reports
    // what was typed even when it no longer fits.
    const Base::CString& GetText() const override;
    // The same, also for a box that has lost the Text child showing it.
    const Base::CString& GetTypedText() const { return m_strText; }

    // At most _iMaxLength - 1 characters are accepted.
    void SetMaxLength(int32_t _iMaxLength) { m_iMaxLength = _iMaxLength; }
    int32_t GetMaxLength() const { return m_iMaxLength; }
    bool IsActive() const { return m_bActive; }
    // A box the player should type into at once (the only one of its
    // screen) is made active without the click; the application's text
    // input follows, as after a click.
    void SetActive(bool _bActive);
    uint32_t GetCaret() const { return m_uiCaret; }
    uint32_t GetFirstVisible() const { return m_uiFirstVisible; }
    // Pixels from the Text child's left edge.
    float GetCaretX() const { return m_fCaretX; }
    float GetCaretTimer() const { return m_fCaretTimer; }
    float GetCaretBlinkTime() const { return m_fCaretBlinkTime; }

    void Update(float _fDeltaTime) override;
    void Render(Engine::CRenderTarget*& _pTarget) override;

    // An active box takes every key press, whether it changed anything or not.
    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    // Held keys do not repeat.
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    // Never takes the character, active or not: every visible box of the
    // focused form is offered it, and the form still sees it.
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char) override;
    // A left press over the box makes it active, any other press that reaches
    // it inactive; the application's text input follows.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }
    bool OnMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return false; }
    bool OnMouseWheel(const Engine::CMouse&, float) override { return false; }

    // Raised after typing or an editing key changed the text.
    WindowEvent Changed;
    // Raised for a typed character the box cannot take (too long, or a
    // letter the font cannot draw), which would otherwise vanish unseen.
    WindowEvent Refused;

protected:
    void OnTextAdded(CText* _pText) override;

private:
    // Scrolls the shown part so the caret is on screen, places the caret and
    // shows it at once.
    void UpdateDisplay();
    // The caret's place in an empty Text child, by its alignment.
    void PlaceCaretForAlignment(const CText& _Text);
    bool CanInsert(unsigned char _Char) const;

    float m_fCaretBlinkTime = DefaultCaretBlinkTime;
    // The caret is drawn while this is >= 0.
    float m_fCaretTimer = DefaultCaretBlinkTime;
    float m_fCaretX = 0.0f;
    // The character before which typing inserts.
    uint32_t m_uiCaret = 0;
    int32_t m_iMaxLength = DefaultMaxLength;
    Base::CString m_strText;
    uint32_t m_uiFirstVisible = 0;
    bool m_bActive = false;
};
} // namespace GUI
