#include "gui/widgets/TextBox.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenPlacement.h"
#include "engine/render/ZRFont.h"
#include "gui/style/DefaultStyleManager.h"
#include "gui/core/GuiManager.h"
#include "gui/widgets/Text.h"

namespace GUI
{
namespace
{
Engine::CZRFont* GetLoadedFont(const CText& _Text)
{
    Engine::CZRFont* pFont = _Text.GetFont().Get();
    return pFont != nullptr && pFont->IsLoaded() ? pFont : nullptr;
}

// One pixel of the window, in the logical units the GUI draws in, and never
// less than one: in a window smaller than the logical screen a caret one
// unit wide is narrower than a pixel, and falls between the pixels' centres
// wherever the box puts it (an empty box's caret never shows at half size).
float CaretWidth()
{
    const Engine::CApplication* pApplication = Engine::GetApplication();
    const Engine::CRenderer* pRenderer = pApplication != nullptr ? pApplication->GetRenderer() : nullptr;
    if (pRenderer == nullptr)
        return 1.0f;
    const Engine::CScreenPlacement Placement(pRenderer->GetLogicalSize(), pRenderer->GetBackBufferSize());
    return std::max(1.0f, Placement.GetScale().x);
}
} // namespace

CTextBox::CTextBox(const Base::CCRCString& _Name) : CComponent(_Name)
{
}

void CTextBox::SetText(const Base::CString& _strText)
{
    CComponent::SetText(_strText);
    m_strText = _strText;
    m_uiCaret = std::min<uint32_t>(m_uiCaret, static_cast<uint32_t>(m_strText.size()));
    // The Text child now shows the text from its start; an index left from
    // a longer text would blank the box at the next edit.
    m_uiFirstVisible = 0;
}

const Base::CString& CTextBox::GetText() const
{
    // Still the component's check: a box built without a Text child is asked
    // for a text it cannot have.
    CComponent::GetText();
    return m_strText;
}

void CTextBox::OnTextAdded(CText* _pText)
{
    m_uiCaret = 0;
    PlaceCaretForAlignment(*_pText);
}

void CTextBox::PlaceCaretForAlignment(const CText& _Text)
{
    switch (_Text.GetTextAlign())
    {
    case TextAlign::LeftAligned: m_fCaretX = 0.0f; break;
    case TextAlign::RightAligned: m_fCaretX = _Text.GetAbsoluteWidth(); break;
    case TextAlign::Centered: m_fCaretX = _Text.GetAbsoluteWidth() * 0.5f; break;
    case TextAlign::Justified: break;
    }
}

void CTextBox::UpdateDisplay()
{
    CText* pText = GetTextComponent();
    if (pText != nullptr)
    {
        if (m_strText.empty())
        {
            pText->SetText(Base::CString());
            PlaceCaretForAlignment(*pText);
            m_uiFirstVisible = 0;
        }
        else if (Engine::CZRFont* pFont = GetLoadedFont(*pText))
        {
            const Maths::CRectangle Rect = pText->GetAbsoluteRect();
            const TextAlign::Type Align = pText->GetTextAlign();
            const float fSize = pText->GetFontSize();

            // How many characters before the caret fit, counted back from it:
            // the first shown index moves only as far as the caret needs.
            Base::CString strBefore(m_strText.substr(0, m_uiCaret));
            std::reverse(strBefore.begin(), strBefore.end());
            Engine::CTextQuads Quads;
            pFont->LayoutText(Rect, strBefore, Align, fSize, Quads);
            const uint32_t uFit = static_cast<uint32_t>(Quads.GetSize());
            const uint32_t uLowest = uFit < m_uiCaret ? m_uiCaret - uFit : 0;
            m_uiFirstVisible = std::clamp(m_uiFirstVisible, uLowest, m_uiCaret);

            pText->SetText(m_strText.substr(m_uiFirstVisible));
            Quads.Clear();
            pFont->LayoutText(Rect, pText->GetText(), Align, fSize, Quads);
            const uint32_t k = m_uiCaret - m_uiFirstVisible;
            const uint32_t m = static_cast<uint32_t>(Quads.GetSize());
            const float fScreenX = pText->GetScreenPosition().x;
            if (k < m)
                m_fCaretX = Quads[k].m_Position.m_Min.x - fScreenX;
            else if (m > 0)
                m_fCaretX = Quads[m - 1].m_Position.m_Max.x - fScreenX;
        }
        else
        {
            // Nothing can be measured without a font: the whole text shows.
            m_uiFirstVisible = 0;
            pText->SetText(m_strText);
        }
    }
    m_fCaretTimer = m_fCaretBlinkTime;
}

bool CTextBox::OnKeyDown(const Engine::CKeyboard& /*_Keyboard*/, Engine::KeyScanCode::Value _Key)
{
    if (!m_bActive)
        return false;
    const uint32_t uLength = static_cast<uint32_t>(m_strText.size());
    bool bChanged = false;
    switch (_Key)
    {
    case Engine::KeyScanCode::BackSpace:
        if (m_uiCaret > 0)
        {
            --m_uiCaret;
            m_strText.erase(m_uiCaret, 1);
            bChanged = true;
        }
        break;
    case Engine::KeyScanCode::Home:
        m_uiCaret = 0;
        bChanged = true;
        break;
    case Engine::KeyScanCode::LeftArrow:
        if (m_uiCaret > 0)
        {
            --m_uiCaret;
            bChanged = true;
        }
        break;
    case Engine::KeyScanCode::RightArrow:
        if (m_uiCaret < uLength)
        {
            ++m_uiCaret;
            bChanged = true;
        }
        break;
    case Engine::KeyScanCode::End:
        m_uiCaret = uLength;
        bChanged = true;
        break;
    case Engine::KeyScanCode::Suppr:
        if (m_uiCaret < uLength)
        {
            m_strText.erase(m_uiCaret, 1);
            bChanged = true;
        }
        break;
    default: break;
    }
    if (bChanged)
        UpdateDisplay();
    if (m_strText.size() != uLength)
        Changed.Call(this);
    return true;
}

bool CTextBox::CanInsert(unsigned char _Char) const
{
    // The longest text is one character short of the maximum.
    if (static_cast<int64_t>(m_strText.size()) + 1 >= static_cast<int64_t>(m_iMaxLength))
        return false;
    if (_Char < 32)
        return false;
    // The Text child would read it as the start of a colour marker.
    if (_Char == '%')
        return false;
    const Engine::CZRFont* pFont = GetTextComponent()->GetFont().Get();
    return pFont != nullptr && pFont->HasChar(_Char);
}

bool CTextBox::OnChar(const Engine::CKeyboard& /*_Keyboard*/, unsigned char _Char)
{
    if (GetTextComponent() == nullptr)
        return false;
    if (!CanInsert(_Char))
    {
        // Control characters (Enter, Tab) are keys, not letters refused.
        if (_Char >= 32)
            Refused.Call(this);
        return false;
    }
    m_strText.insert(m_uiCaret, 1, static_cast<char>(_Char));
    ++m_uiCaret;
    UpdateDisplay();
    Changed.Call(this);
    return false;
}

bool CTextBox::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    SetActive(_Button == Engine::MouseButton::LeftButton && IsPositionOver(_Mouse.GetPosition()));
    return m_bActive;
}

void CTextBox::SetActive(bool _bActive)
{
    m_bActive = _bActive;
    UpdateDisplay();
    if (Engine::CApplication* pApplication = Engine::GetApplication())
        pApplication->SetTextInputActive(m_bActive);
}

void CTextBox::Update(float _fDeltaTime)
{
    CComponent::Update(_fDeltaTime);
    if (m_bActive)
    {
        m_fCaretTimer -= _fDeltaTime;
        if (m_fCaretTimer < -m_fCaretBlinkTime)
            m_fCaretTimer = m_fCaretBlinkTime;
    }
    // A text box never justifies.
    CText* pText = GetTextComponent();
    if (pText != nullptr && pText->GetTextAlign() == TextAlign::Justified)
    {
        pText->SetTextAlign(TextAlign::LeftAligned);
        UpdateDisplay();
    }
}

void CTextBox::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!IsVisible())
        return;
    CText* pText = GetTextComponent();
    if (pText != nullptr)
    {
        // The text line sits in the middle of the box, one line high.
        if (const Engine::CZRFont* pFont = GetLoadedFont(*pText))
        {
            const float fLineHeight = pFont->GetLineHeight();
            const float fSize = pText->GetFontSize() > 0.0f ? pText->GetFontSize() : fLineHeight;
            const float fHeight = std::min(fSize, fLineHeight);
            if (fHeight > 0.0f)
            {
                pText->SetAbsoluteHeight(fHeight);
                pText->SetAbsoluteY((GetAbsoluteHeight() - fHeight) * 0.5f);
            }
        }
    }
    CComponent::Render(_pTarget);
    if (pText == nullptr || !m_bActive || m_fCaretTimer < 0.0f || _pTarget == nullptr)
        return;
    CGuiManager* pManager = GetGuiManager();
    const CDefaultStyleManager* pDefaults = pManager != nullptr ? pManager->GetDefaultStyleManager() : nullptr;
    if (pDefaults == nullptr)
        return;
    const Maths::C2DVector<float> vScreen = pText->GetScreenPosition();
    const Maths::CRectangle ScreenRect = pText->GetScreenRect();
    const float x = vScreen.x + m_fCaretX;
    const float fHeight = ScreenRect.m_Max.y - ScreenRect.m_Min.y;
    _pTarget->AddQuad(Maths::CRectangle(CFloat2(x, vScreen.y), CFloat2(x + CaretWidth(), vScreen.y + fHeight)),
                      pDefaults->GetMaterial("DefaultMaterial"), pText->GetColor());
}
} // namespace GUI
