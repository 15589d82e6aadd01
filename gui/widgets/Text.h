// A window that draws a text with a bitmap font in its rectangle. Texts may
// colour runs of characters with markers: "%r g b a%" starts a colour and
// "%Default%" ends the run; "%%" is a literal '%'.
#pragma once

#include "base/maths/Color.h"
#include "engine/render/Font.h"
#include "engine/render/TextAlign.h"
#include "engine/render/ZRFont.h"
#include "gui/core/Window.h"

namespace GUI
{
class CText : public CWindow
{
    BASE_DECLARE_TYPE(CText, CWindow)
public:
    explicit CText(const Base::CCRCString& _Name);

    // The markers are taken out of the text and become colour runs; runs of
    // earlier texts stay in the table.
    void SetText(const Base::CString& _strText);
    const Base::CString& GetText() const { return m_strText; }
    void SetColor(const CColor& _Color) { m_Colors.SetDefaultValue(_Color); }
    const CColor& GetColor() const { return m_Colors.GetDefaultValue(); }
    const Engine::CTextColors& GetColors() const { return m_Colors; }
    void SetTextAlign(TextAlign::Type _Align) { m_TextAlign = _Align; }
    TextAlign::Type GetTextAlign() const { return m_TextAlign; }
    float GetFontSize() const { return m_fFontSize; }
    void SetFont(const Engine::CTypedResourceHandle<Engine::CZRFont>& _Font) { m_Font = _Font; }
    const Engine::CTypedResourceHandle<Engine::CZRFont>& GetFont() const { return m_Font; }

    void Render(Engine::CRenderTarget*& _pTarget) override;

protected:
    // The class's font, foreground colour (as the default colour), font size
    // and alignment replace the text's own.
    void OnStyleChanged() override;

private:
    void ParseColorMarkup();

    Engine::CTextColors m_Colors;
    Engine::CTypedResourceHandle<Engine::CZRFont> m_Font;
    Base::CString m_strText;
    TextAlign::Type m_TextAlign = TextAlign::LeftAligned;
    float m_fFontSize = -1.0f;
};
} // namespace GUI
