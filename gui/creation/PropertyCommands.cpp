/*
 * Turns the argument text of creation lines into typed values and passes them to the setters of
 * the window classes. SetParams, which the header's macro writes for each command, joins the words
 * with JoinWords, runs one PropertyValue conversion and keeps the result in m_Value. Later
 * ApplyToContext casts the current window to the command's class and calls the Apply defined here.
 * Apply therefore gets a target of the right class and only reads m_Value, so one command can be
 * applied to several windows in turn.
 */
#include "gui/creation/PropertyCommands.h"

#include <algorithm>
#include <cstdint>

#include "engine/resources/ResourceLoading.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/Component.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "gui/core/Window.h"

namespace GUI
{
namespace PropertyValue
{
// Serves sizes as well as positions: the size commands store this vector and convert it with
// ToSize when they are applied.
Maths::C2DVector<float> ToVector(const char* _szKey, const Base::CString& _strText)
{
    return Engine::DataNumber::ReadFloat2(_szKey, _strText);
}

float ToFloat(const char* _szKey, const Base::CString& _strText)
{
    return Engine::DataNumber::ReadFloat(_szKey, _strText);
}

// The key goes unused here, but the parameter has to stay: the macro calls every conversion with
// the same two arguments.
bool ToBool(const char* /*_szKey*/, const Base::CString& _strText)
{
    return Base::ConvertToBool(_strText);
}

// Covers the full unsigned range; a command whose setter takes a signed number has to narrow it
// itself, as CTextBoxMaxLengthPropertyCommand does.
uint32_t ToUInt(const char* _szKey, const Base::CString& _strText)
{
    return Engine::DataNumber::ReadUnsigned(_szKey, _strText);
}

CColor ToColor(const char* _szKey, const Base::CString& _strText)
{
    return Engine::DataNumber::ReadColor(_szKey, _strText);
}

Base::CCRCString ToName(const char* /*_szKey*/, const Base::CString& _strText)
{
    return Base::CCRCString(_strText);
}

Base::CString ToText(const char* /*_szKey*/, const Base::CString& _strText)
{
    return _strText;
}

Base::CFileName ToFileName(const char* /*_szKey*/, const Base::CString& _strText)
{
    return Base::CFileName::FromString(_strText);
}

Orientation::Type ToOrientation(const char* /*_szKey*/, const Base::CString& _strText)
{
    if (_strText == "TopToBottom")
        return Orientation::TopToBottom;
    if (_strText == "BottomToTop")
        return Orientation::BottomToTop;
    if (_strText == "LeftToRight")
        return Orientation::LeftToRight;
    if (_strText == "RightToLeft")
        return Orientation::RightToLeft;
    // The message quotes the whole joined text: the words "Left" and "Right" are reported as "Left
    // Right : Unknown Orientation".
    const Base::CString strMessage = _strText + " : Unknown Orientation";
    Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
    return Orientation::LeftToRight;
}

// Unlike ToOrientation this reports nothing, so a misspelt word shows up only as left-aligned
// text.
TextAlign::Type ToTextAlign(const char* /*_szKey*/, const Base::CString& _strText)
{
    if (_strText == "RightAligned")
        return TextAlign::RightAligned;
    if (_strText == "Centered")
        return TextAlign::Centered;
    if (_strText == "Justified")
        return TextAlign::Justified;
    return TextAlign::LeftAligned;
}

Base::CString JoinWords(const Base::CArray<Base::CString>& _Words)
{
    Base::CString strText;
    for (size_t i = 0; i < _Words.GetSize(); ++i)
    {
        // The space goes in front of each word but the first, so none leads or trails: "Hello",
        // "big", "world" give "Hello big world", a single word stays as it is, and an empty array
        // gives an empty text.
        if (i != 0)
            strText += ' ';
        strText += _Words[i];
    }
    return strText;
}
} // namespace PropertyValue

namespace
{
// Passes x first and y second, as the two numbers stood in the line.
CSize2f ToSize(const Maths::C2DVector<float>& _vValue)
{
    return CSize2f(_vValue.x, _vValue.y);
}
} // namespace

void CWindowPositionPropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetPosition(m_Value);
}

void CWindowSizePropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetSize(ToSize(m_Value));
}

void CWindowAbsolutePositionPropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetAbsolutePosition(m_Value);
}

void CWindowAbsoluteSizePropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetAbsoluteSize(ToSize(m_Value));
}

// Height and width have a command each, so a block can set one dimension without stating the
// other.
void CWindowAbsoluteHeightPropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetAbsoluteHeight(m_Value);
}

void CWindowAbsoluteWidthPropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetAbsoluteWidth(m_Value);
}

void CWindowVisiblePropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetVisible(m_Value);
}

// The dialogs compare a child's name at the moment it is added to them, so a name set after that
// does not put the child into one of their slots.
void CWindowNamePropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetName(m_Value);
}

void CWindowStyleClassNamePropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetStyleClassName(m_Value);
}

void CWindowResizeWithParentPropertyCommand::Apply(CWindow& _Target)
{
    _Target.SetResizeWithParent(m_Value);
}

void CComponentTextPropertyCommand::Apply(CComponent& _Target)
{
    // A file may give the text before the text child, or to a type with
    // none: the line is reported and skipped.
    if (_Target.GetTextComponent() == nullptr)
    {
        Base::AssertMsg(false, "GetTextComponent()",
                        "A ComponentText line for a component without a text child is skipped", "", 0);
        // ApplyToContext still returns true for this line; its false stands for a missing window
        // or one of another class.
        return;
    }
    // The cast makes name lookup start in IHasText, so an overload of SetText declared by
    // CComponent is not considered.
    static_cast<IHasText&>(_Target).SetText(m_Value);
}

void CTextTextPropertyCommand::Apply(CText& _Target)
{
    _Target.SetText(m_Value);
}

void CTextColorPropertyCommand::Apply(CText& _Target)
{
    _Target.SetColor(m_Value);
}

void CTextTextAlignPropertyCommand::Apply(CText& _Target)
{
    _Target.SetTextAlign(m_Value);
}

// A maximum of 20 stays 20, while 4294967295 becomes 2147483647; cast without the limit it would
// turn into -1.
void CTextBoxMaxLengthPropertyCommand::Apply(CTextBox& _Target)
{
    // The box keeps a signed maximum: a larger number means no practical
    // limit rather than a negative one that would refuse every character.
    _Target.SetMaxLength(static_cast<int32_t>(std::min<uint32_t>(m_Value, INT32_MAX)));
}

void CImageStretchPropertyCommand::Apply(CImage& _Target)
{
    _Target.SetStretch(m_Value);
}

void CImageImageNamePropertyCommand::Apply(CImage& _Target)
{
    _Target.SetImageName(m_Value);
}

void CBackImageImageNamePropertyCommand::Apply(CBackImage& _Target)
{
    _Target.SetImageName(m_Value);
}

// Value, minimum, maximum and step arrive as separate commands, each applied on its own. Nothing
// here compares one with another, so how they limit each other is up to CGauge.
void CGaugeValuePropertyCommand::Apply(CGauge& _Target)
{
    _Target.SetValue(m_Value);
}

void CGaugeMinValuePropertyCommand::Apply(CGauge& _Target)
{
    _Target.SetMinValue(m_Value);
}

void CGaugeMaxValuePropertyCommand::Apply(CGauge& _Target)
{
    _Target.SetMaxValue(m_Value);
}

void CGaugeStepPropertyCommand::Apply(CGauge& _Target)
{
    _Target.SetStep(m_Value);
}

void CGaugeOrientationPropertyCommand::Apply(CGauge& _Target)
{
    _Target.SetOrientation(m_Value);
}

void CSliderValuePropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetValue(m_Value);
}

void CSliderMinValuePropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetMinValue(m_Value);
}

void CSliderMaxValuePropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetMaxValue(m_Value);
}

void CSliderStepPropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetStep(m_Value);
}

void CSliderMinAbsoluteOffsetPropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetMinAbsoluteOffset(m_Value);
}

void CSliderMaxAbsoluteOffsetPropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetMaxAbsoluteOffset(m_Value);
}

void CSliderOrientationPropertyCommand::Apply(CSlider& _Target)
{
    _Target.SetOrientation(m_Value);
}

// CScrollBar is known here only through the command header, so that header has to keep including
// it.
void CScrollBarScrollStepPropertyCommand::Apply(CScrollBar& _Target)
{
    _Target.SetScrollStep(m_Value);
}
} // namespace GUI
