#include "engine/render/DebugDisplay.h"

namespace Engine
{
void CDebugDisplay::Render(CRenderTarget*& /*_pTarget*/)
{
    // The lines have no font to be drawn with: they stay for inspection, and
    // the draw records of the frame are left as they were.
}

uint32_t CDebugDisplay::AddLine(const Base::CString& _strText)
{
    m_Lines.Add(_strText);
    return GetLineCount() - 1;
}

uint32_t CDebugDisplay::SetLine(const Base::CString& _strText, uint32_t _uIndex)
{
    if (_uIndex < GetLineCount())
    {
        m_Lines[_uIndex] = _strText;
        return _uIndex;
    }
    return AddLine(_strText);
}
} // namespace Engine
