/*
 * Keeps the text and background colours together in one attribute value and writes both text and
 * colour sequences to the same output, so a colour change applies to whatever is printed after it.
 */
#include "engine/app/Win32Console.h"

#include "platform/posix/Terminal.h"

namespace Engine
{
CWin32Console::CWin32Console(int _iOutput)
    : m_hOutput(_iOutput), m_bColors(Platform::Posix::IsTerminal(_iOutput))
{
}

void CWin32Console::SetTextColor(uint32_t _uColor)
{
    m_Attributes = static_cast<uint16_t>((m_Attributes & 0xF0) | (_uColor & 0x0F));
    ApplyAttributes();
}

void CWin32Console::SetBackgroundColor(uint32_t _uColor)
{
    // The background sits in the upper four bits: with attributes 0x07, colour 4 gives 0x47. Bits
    // of the colour above the fourth are dropped.
    m_Attributes = static_cast<uint16_t>((m_Attributes & 0x0F) | ((_uColor & 0x0F) << 4));
    ApplyAttributes();
}

void CWin32Console::ResetColors()
{
    m_Attributes = DefaultAttributes;
    ApplyAttributes();
}

void CWin32Console::Print(const Base::CString& _strText)
{
    Platform::Posix::WriteAll(m_hOutput, _strText.data(), _strText.size());
}

void CWin32Console::PrintLine(const Base::CString& _strText)
{
    Print(_strText + "\n");
}

void CWin32Console::ApplyAttributes()
{
    // Escape sequences would only litter a file or a pipe.
    if (!m_bColors)
        return;
    const std::string strSequence = Platform::Posix::ColorSequence(m_Attributes);
    Platform::Posix::WriteAll(m_hOutput, strSequence.data(), strSequence.size());
}
} // namespace Engine
