// The console over standard output. The colour attributes become ANSI
// sequences when the output is a terminal; redirected output gets the text
// alone.
#pragma once

#include <cstdint>

#include "engine/app/SysConsole.h"

namespace Engine
{
class CWin32Console : public CSysConsole
{
    BASE_DECLARE_TYPE(CWin32Console, CSysConsole)
public:
    static constexpr uint16_t DefaultAttributes = 0x07;

    // Standard output unless told otherwise.
    explicit CWin32Console(int _iOutput = 1);

    void SetTextColor(uint32_t _uColor) override;
    void SetBackgroundColor(uint32_t _uColor) override;
    void Print(const Base::CString& _strText) override;
    void PrintLine(const Base::CString& _strText) override;
    void ResetColors() override;

    uint16_t GetAttributes() const { return m_Attributes; }

private:
    void ApplyAttributes();

    uint16_t m_Attributes = DefaultAttributes;
    int m_hOutput;
    bool m_bColors;
};
} // namespace Engine
