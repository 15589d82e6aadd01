/*
 * Keeps a bitmap font's characters in a map, one per code, tracks the tallest as the line height
 * and hands them out by position.
 */
#include "engine/resources/ZRFont.h"

#include <iterator>

#include "base/Assert.h"

namespace Engine
{
bool CZRFont::SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize)
{
    m_bItalic = _bItalic;
    m_bBold = _bBold;
    m_uSize = _uSize;
    return true;
}

void CZRFont::AddChar(const CFontChar& _Char)
{
    // Code 200 becomes key -56 and sorts before 'A' (65); HasChar must cast the same way to find
    // it.
    m_Chars[static_cast<int8_t>(_Char.m_uChar)] = _Char;
    // An unsigned difference, as the texture's rows count.
    const float fHeight = static_cast<float>(_Char.m_uRectMaxY - _Char.m_uRectMinY);
    if (fHeight > m_fLineHeight)
        m_fLineHeight = fHeight;
}

const CFontChar& CZRFont::GetChar(size_t _index) const
{
    BASE_ASSERT(_index < m_Chars.size());
    if (_index >= m_Chars.size())
    {
        static const CFontChar s_None;
        return s_None;
    }
    // Map iterators only step, so the cost grows with the index.
    return std::next(m_Chars.begin(), static_cast<std::ptrdiff_t>(_index))->second;
}
} // namespace Engine
