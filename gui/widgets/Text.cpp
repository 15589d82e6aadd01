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

// One pass over the text, the runs entered together: a long text full of
// markers costs in proportion to its length.
void CText::ParseColorMarkup()
{
    const Base::CString strIn = std::move(m_strText);
    m_strText.clear();
    m_strText.reserve(strIn.size());
    Base::CArray<Engine::CTextColors::SEntry> Runs;
    CColor Current(0.0f, 0.0f, 0.0f, 0.0f);
    size_t uStart = 0;
    bool bHasColor = false;
    size_t i = 0;
    while (i < strIn.size())
    {
        const size_t uOpen = strIn.find('%', i);
        m_strText.append(strIn, i, uOpen == Base::CString::npos ? Base::CString::npos : uOpen - i);
        if (uOpen == Base::CString::npos)
            break;
        const size_t uClose = strIn.find('%', uOpen + 1);
        // A lone '%' without its closing one is an ordinary character: the
        // rest of the text is not a marker.
        if (uClose == Base::CString::npos)
        {
            m_strText.append(strIn, uOpen, Base::CString::npos);
            break;
        }
        i = uClose + 1;
        const Base::CString strContent(strIn.substr(uOpen + 1, uClose - uOpen - 1));
        // "%%": the second one stays as a character.
        if (strContent.empty())
        {
            m_strText += '%';
            continue;
        }
        const size_t uHere = m_strText.size();
        if (strContent == "Default")
        {
            // Before any colour there is no run to end.
            if (bHasColor && uHere > uStart)
            {
                // A second "Default" after one colour ends the same run later.
                if (Runs.GetSize() != 0 && Runs[Runs.GetSize() - 1].m_Low == uStart)
                    Runs.RemoveAt(Runs.GetSize() - 1);
                Runs.Add(Engine::CTextColors::SEntry{uint32_t(uStart), uint32_t(uHere - 1), Current});
            }
            continue;
        }
        Current = Base::ConvertToColor(strContent);
        bHasColor = true;
        uStart = uHere;
    }
    if (Runs.GetSize() != 0)
        m_Colors.InsertSorted(Runs);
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
