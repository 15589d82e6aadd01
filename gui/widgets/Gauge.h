// A value between a minimum and a maximum shown by resizing the image child
// along the orientation and printing the percentage into the text child.
#pragma once

#include "base/Event.h"
#include "gui/widgets/Component.h"
#include "gui/core/Orientation.h"

namespace GUI
{
class CGauge : public CComponent
{
    BASE_DECLARE_TYPE(CGauge, CComponent)
public:
    using GaugeEvent = Base::CEvent<void(CGauge*)>;

    explicit CGauge(const Base::CCRCString& _Name) : CComponent(_Name) {}
    ~CGauge() override { ValueChanged.RemoveAllSubscribers(); }

    float GetValue() const { return m_fValue; }
    float GetStep() const { return m_fStep; }
    float GetMinValue() const { return m_fMinValue; }
    float GetMaxValue() const { return m_fMaxValue; }
    Orientation::Type GetOrientation() const { return m_Orientation; }
    // Clamped to the range; raises ValueChanged when it changes, and on
    // every call until the image's geometry was taken.
    virtual void SetValue(float _fValue);
    void Increment() { SetValue(m_fValue + m_fStep); }
    // Neither moves the value into the new range.
    void SetMinValue(float _fMinValue);
    void SetMaxValue(float _fMaxValue);
    void SetStep(float _fStep);
    void SetOrientation(Orientation::Type _Orientation);

    void RegisterToEventValueChanged(GaugeEvent::Subscriber* _pS) { ValueChanged.AddSubscriber(_pS); }
    void UnregisterFromEventValueChanged(GaugeEvent::Subscriber* _pS) { ValueChanged.RemoveSubscriber(_pS); }

    GaugeEvent ValueChanged;

protected:
    void OnImageAdded(CImage* _pImage) override;
    virtual void OnValueChanged() { RefreshLayout(); }
    virtual void OnMinValueChanged() { RefreshLayout(); }
    virtual void OnMaxValueChanged() { RefreshLayout(); }
    virtual void OnStepChanged() { RefreshLayout(); }
    virtual void OnLayoutRefreshed() {}
    void RefreshLayout();

private:
    float m_fValue = 0.0f;
    float m_fMaxValue = 1.0f;
    float m_fMinValue = 0.0f;
    float m_fStep = 0.1f;
    Orientation::Type m_Orientation = Orientation::LeftToRight;
    CSize2f m_vImageSize;
    Maths::C2DVector<float> m_vImagePosition;
    bool m_bImageGeometryPending = true;
};
} // namespace GUI
