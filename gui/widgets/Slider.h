// A gauge the user drags: the child named "Cursor" is centred on the value
// along the track, a press on the track jumps there, a press on the cursor
// drags it, and the wheel moves the value by the step.
#pragma once

#include "engine/app/Mouse.h"
#include "gui/widgets/Gauge.h"

namespace GUI
{
class CSlider : public CGauge, public Engine::IHandlesMouseEvents
{
    BASE_DECLARE_TYPE(CSlider, CGauge)
public:
    // Smooth: the step is 0.
    explicit CSlider(const Base::CCRCString& _Name);

    bool IsSmooth() const { return GetStep() == 0.0f; }
    // Keep the cursor's centre this many pixels away from the minimum's and
    // the maximum's end of the track; taken at the next layout.
    void SetMinAbsoluteOffset(float _fOffset) { m_fMinAbsoluteOffset = _fOffset; }
    float GetMinAbsoluteOffset() const { return m_fMinAbsoluteOffset; }
    void SetMaxAbsoluteOffset(float _fOffset) { m_fMaxAbsoluteOffset = _fOffset; }
    float GetMaxAbsoluteOffset() const { return m_fMaxAbsoluteOffset; }
    bool IsEnabled() const { return (GetStates() & WindowState::Disabled) == 0; }
    void Enable();
    // Ends a drag.
    void Disable();
    bool IsDragging() const { return m_bDragging; }
    CWindow* GetCursor() const { return m_pCursor; }

    // Rounded to the step (halves away from zero) before the range clamps
    // it, so a maximum off the step's grid is still reached.
    void SetValue(float _fValue) override;

    // The cursor's centre for a value, in pixels from the slider's corner.
    Maths::C2DVector<float> PositionFromValue(float _fValue) const;
    // The value under a point given in screen pixels.
    float ValueFromPosition(const Maths::C2DVector<float>& _vScreenPosition) const;

    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;
    void OnLayoutRefreshed() override;

private:
    // The track's length left between the two offsets.
    float GetUsableLength() const;

    float m_fMinAbsoluteOffset = 0.0f;
    float m_fMaxAbsoluteOffset = 0.0f;
    CWindow* m_pCursor = nullptr;
    bool m_bDragging = false;
};
} // namespace GUI
