// Lines of diagnostic text (frame counter, frame rate) kept for inspection.
// Hidden unless something shows it; while hidden the application does not
// refresh its lines.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/String.h"

namespace Engine
{
class CDebugDisplay
{
public:
    CDebugDisplay() = default;
    virtual ~CDebugDisplay() = default;
    CDebugDisplay(const CDebugDisplay&) = delete;
    CDebugDisplay& operator=(const CDebugDisplay&) = delete;

    virtual bool Init() { return true; }

    // Returns the index of the new line.
    uint32_t AddLine(const Base::CString& _strText);
    // Replaces the line at the index when it exists, otherwise appends; the
    // index of the line written is returned so a caller can keep refreshing
    // the same line.
    uint32_t SetLine(const Base::CString& _strText, uint32_t _uIndex);
    void Clear() { m_Lines.Clear(); }

    uint32_t GetLineCount() const { return static_cast<uint32_t>(m_Lines.GetSize()); }
    const Base::CString& GetLine(uint32_t _uIndex) const { return m_Lines[_uIndex]; }

    void Show() { m_bVisible = true; }
    void Hide() { m_bVisible = false; }
    bool IsVisible() const { return m_bVisible; }

private:
    Base::CArray<Base::CString> m_Lines;
    bool m_bVisible = false;
};
} // namespace Engine
