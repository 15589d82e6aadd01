#include "gui/widgets/Text.h"

#include "base/maths/MathsText.h"
#include "gui/style/StyleClass.h"

namespace GUI
{
CText::CText(const Base::CCRCString& _Name) : CWindow(_Name)
{
    m_Colors.SetDefaultValue(CColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void CText::SetText(const Base::CString& _strText)
{
    m_strText = _strText;
    ParseColorMarkup();
}

void CText::ParseColorMarkup()
{
    CColor Current(0.0f, 0.0f, 0.0f, 0.0f);
    size_t uStart = 0;
    bool bHasColor = false;
    size_t i = 0;
    while (i < m_strText.size())
    {
        if (m_strText[i] != '%')
        {
            ++i;
            continue;
        }
        const size_t uClose = m_strText.find('%', i + 1);
        // A lone '%' without its closing one is an ordinary character: the
        // rest of the text is not a marker.
        if (uClose == Base::CString::npos)
        {
            ++i;
            continue;
        }
        m_strText.erase(i, 1);
        const size_t uContentEnd = uClose - 1;
        const Base::CString strContent(m_strText.substr(i, uContentEnd - i));
        if (strContent.empty())
        {
            // "%%": the second one stays as a character.
            ++i;
            continue;
        }
        m_strText.erase(i, strContent.size() + 1);
        if (strContent == "Default")
        {
            // Before any colour there is no run to end.
            if (bHasColor && i > uStart)
                m_Colors.Insert(uint32_t(uStart), uint32_t(i - 1), Current);
            continue;
        }
        Current = Base::ConvertToColor(strContent);
        bHasColor = true;
        uStart = i;
    }
}

void CText::OnStyleChanged()
{
    if (m_pStateStyleClass == nullptr)
        return;
    m_Font = m_pStateStyleClass->GetFont();
    m_Colors.SetDefaultValue(m_pStateStyleClass->GetForeColor());
    m_fFontSize = m_pStateStyleClass->GetFontSize();
    m_TextAlign = m_pStateStyleClass->GetTextAlign();
}

void CText::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!IsVisible())
        return;
    Engine::CZRFont* pFont = m_Font.Get();
    if (pFont != nullptr && pFont->IsLoaded() && _pTarget != nullptr)
        pFont->DrawTextClipped(GetAbsoluteRect(), GetScreenRect(), m_strText, m_TextAlign, m_fFontSize, m_Colors,
                               _pTarget);
    CWindow::Render(_pTarget);
}
} // namespace GUI
