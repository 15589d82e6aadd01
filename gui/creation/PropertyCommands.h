// Property commands: one line of a creation instruction that sets one
// property of the window being built. The argument text is converted once,
// when the line is read; building a component applies the stored value to the
// context's current window, which stays the current window.
#pragma once

#include "base/Array.h"
#include "base/Assert.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Vector2.h"
#include "engine/render/TextAlign.h"
#include "gui/widgets/BackImage.h"
#include "gui/creation/GuiCommand.h"
#include "gui/widgets/Component.h"
#include "gui/widgets/Gauge.h"
#include "gui/creation/GuiCommandContext.h"
#include "gui/widgets/Image.h"
#include "gui/core/Orientation.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "gui/core/Window.h"

namespace GUI
{
// The conversions of the argument text, one per kind of value. Each takes the
// command's word, which a number that is no number names when it refuses the
// line (Engine::DataNumber), and the whole argument text (the words joined
// with single spaces).
namespace PropertyValue
{
Maths::C2DVector<float> ToVector(const char* _szKey, const Base::CString& _strText);
float ToFloat(const char* _szKey, const Base::CString& _strText);
bool ToBool(const char* _szKey, const Base::CString& _strText);
uint32_t ToUInt(const char* _szKey, const Base::CString& _strText);
CColor ToColor(const char* _szKey, const Base::CString& _strText);
Base::CCRCString ToName(const char* _szKey, const Base::CString& _strText);
Base::CString ToText(const char* _szKey, const Base::CString& _strText);
Base::CFileName ToFileName(const char* _szKey, const Base::CString& _strText);
// An unknown word is reported and gives LeftToRight.
Orientation::Type ToOrientation(const char* _szKey, const Base::CString& _strText);
// Any word but the three others, "LeftAligned" included, gives LeftAligned.
TextAlign::Type ToTextAlign(const char* _szKey, const Base::CString& _strText);
// The parameter words as one text, a single space between two words.
Base::CString JoinWords(const Base::CArray<Base::CString>& _Words);
} // namespace PropertyValue

template <class TValue, class TWindow>
class TPropertyCommand : public CGuiCommand
{
public:
    explicit TPropertyCommand(const Base::CCRCString& _Name) : CGuiCommand(_Name) {}

    void OnExecuted() override {}
    bool Execute() override
    {
        Base::AssertMsg(false, "0", "Property command should not be passed to the interpreter directly", "",
                        0);
        return false;
    }
    void Undo() override {}

    // Skipped when the context has no window (a tree whose root made none);
    // a window of another class (a file's line under the wrong block) is
    // reported and skipped.
    bool ApplyToContext(CGuiCommandContext& _Context) override
    {
        if (_Context.m_pCurrentWindow == nullptr)
            return false;
        TWindow* pWindow = AsPart<TWindow>(_Context.m_pCurrentWindow);
        if (pWindow == nullptr)
            return false;
        Apply(*pWindow);
        return true;
    }

    const TValue& GetValue() const { return m_Value; }

protected:
    virtual void Apply(TWindow& _Window) = 0;

    TValue m_Value{};
};


#define GUI_PROPERTY_COMMAND(_Word, _Value, _Convert, _Window)                                     \
    class C##_Word##PropertyCommand final : public TPropertyCommand<_Value, _Window>               \
    {                                                                                              \
        BASE_DECLARE_TYPE(C##_Word##PropertyCommand, CGuiCommand)                                  \
    public:                                                                                        \
        explicit C##_Word##PropertyCommand(const Base::CCRCString& _Name)                          \
            : TPropertyCommand<_Value, _Window>(_Name)                                             \
        {                                                                                          \
        }                                                                                          \
        void SetParams(const Base::CArray<Base::CString>& _Params) override                        \
        {                                                                                          \
            m_Value = PropertyValue::_Convert(#_Word, PropertyValue::JoinWords(_Params));          \
        }                                                                                          \
                                                                                                   \
    private:                                                                                       \
        void Apply(_Window& _Target) override;                                                     \
    };                                                                                             \
    class C##_Word##PropertyCommandFactory final                                                   \
        : public TGuiCommandFactory<C##_Word##PropertyCommand>                                     \
    {                                                                                              \
        BASE_DECLARE_TYPE(C##_Word##PropertyCommandFactory, CGuiCommandFactory)                    \
    public:                                                                                        \
        using TGuiCommandFactory::TGuiCommandFactory;                                              \
    };

GUI_PROPERTY_COMMAND(WindowPosition, Maths::C2DVector<float>, ToVector, CWindow)
GUI_PROPERTY_COMMAND(WindowSize, Maths::C2DVector<float>, ToVector, CWindow)
GUI_PROPERTY_COMMAND(WindowAbsolutePosition, Maths::C2DVector<float>, ToVector, CWindow)
GUI_PROPERTY_COMMAND(WindowAbsoluteSize, Maths::C2DVector<float>, ToVector, CWindow)
GUI_PROPERTY_COMMAND(WindowAbsoluteHeight, float, ToFloat, CWindow)
GUI_PROPERTY_COMMAND(WindowAbsoluteWidth, float, ToFloat, CWindow)
GUI_PROPERTY_COMMAND(WindowVisible, bool, ToBool, CWindow)
GUI_PROPERTY_COMMAND(WindowName, Base::CCRCString, ToName, CWindow)
GUI_PROPERTY_COMMAND(WindowStyleClassName, Base::CCRCString, ToName, CWindow)
GUI_PROPERTY_COMMAND(WindowResizeWithParent, bool, ToBool, CWindow)
GUI_PROPERTY_COMMAND(ComponentText, Base::CString, ToText, CComponent)
GUI_PROPERTY_COMMAND(TextText, Base::CString, ToText, CText)
GUI_PROPERTY_COMMAND(TextColor, CColor, ToColor, CText)
GUI_PROPERTY_COMMAND(TextTextAlign, TextAlign::Type, ToTextAlign, CText)
GUI_PROPERTY_COMMAND(TextBoxMaxLength, uint32_t, ToUInt, CTextBox)
GUI_PROPERTY_COMMAND(ImageStretch, bool, ToBool, CImage)
GUI_PROPERTY_COMMAND(ImageImageName, Base::CFileName, ToFileName, CImage)
GUI_PROPERTY_COMMAND(BackImageImageName, Base::CFileName, ToFileName, CBackImage)
GUI_PROPERTY_COMMAND(GaugeValue, float, ToFloat, CGauge)
GUI_PROPERTY_COMMAND(GaugeMinValue, float, ToFloat, CGauge)
GUI_PROPERTY_COMMAND(GaugeMaxValue, float, ToFloat, CGauge)
GUI_PROPERTY_COMMAND(GaugeStep, float, ToFloat, CGauge)
GUI_PROPERTY_COMMAND(GaugeOrientation, Orientation::Type, ToOrientation, CGauge)
GUI_PROPERTY_COMMAND(SliderValue, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderMinValue, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderMaxValue, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderStep, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderMinAbsoluteOffset, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderMaxAbsoluteOffset, float, ToFloat, CSlider)
GUI_PROPERTY_COMMAND(SliderOrientation, Orientation::Type, ToOrientation, CSlider)
GUI_PROPERTY_COMMAND(ScrollBarScrollStep, float, ToFloat, CScrollBar)

#undef GUI_PROPERTY_COMMAND
} // namespace GUI
