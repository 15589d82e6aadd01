/*
 * Reads basic values of an SWF stream and limits how many problems are reported while a budget
 * lives. Reads take their fields in file order from one shared reader, so its position carries
 * over to the next value. Reports consult a file-wide pointer to the innermost budget, which the
 * constructor sets and the destructor puts back.
 */
#include "engine/swf/SwfTypes.h"

#include "base/Assert.h"
#include "engine/swf/SwfStreamReader.h"

namespace Engine::Swf
{
namespace
{
CSwfReportBudget* s_pCurrentBudget = nullptr;
} // namespace

CSwfReportBudget::CSwfReportBudget() : m_pOuter(s_pCurrentBudget)
{
    s_pCurrentBudget = this;
}

CSwfReportBudget::~CSwfReportBudget()
{
    // Budgets must end in the reverse order of their making, or the pointer would name the wrong
    // one.
    s_pCurrentBudget = m_pOuter;
    if (m_uReports > Told)
    {
        // After 20 reports, 16 were told and this line adds "4 more"; it bypasses Take, so no
        // outer budget is charged.
        const Base::CString strMessage =
            "and " + Base::ConvertToString(m_uReports - Told) + " more reports on this SWF file";
        Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
    }
}

bool CSwfReportBudget::Take()
{
    return s_pCurrentBudget == nullptr || ++s_pCurrentBudget->m_uReports <= Told;
}

void SwfReport(const char* _szExpression, const char* _szMessage)
{
    if (!CSwfReportBudget::Take())
        return;
    if (_szMessage != nullptr)
        Base::AssertMsg(false, _szExpression, _szMessage, "", 0);
    else
        Base::Assert(false, _szExpression, "", 0);
}

void CSwfRect::Read(CSwfStreamReader& _Reader)
{
    const uint32_t uBits = _Reader.ReadBits(5);
    // The file's order is XMin, XMax, YMin, YMax, unlike the members'; a raw 11000 becomes 550
    // pixels.
    m_fXMin = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    m_fXMax = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    m_fYMin = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    m_fYMax = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    _Reader.ResetBits();
}

void CSwfString::Read(CSwfStreamReader& _Reader)
{
    // A missing 0 byte must not keep the loop going at the end of the data,
    // where reads give 0 anyway.
    for (;;)
    {
        char c = 0;
        _Reader >> c;
        if (c == 0)
            return;
        m_strString += c;
    }
}

bool CSwfFileHeader::Read(CSwfStreamReader& _Reader)
{
    for (int i = 0; i < 3; ++i)
    {
        uint8_t Byte = 0;
        _Reader >> Byte;
        m_Signature[i] = static_cast<char>(Byte);
    }
    m_Signature[3] = 0;
    if (m_Signature[0] == 'C')
    {
        BASE_ASSERT_MSG(0, "Trying to read a compressed SWF, only uncompressed can be read");
        return false;
    }
    if (m_Signature[0] != 'F' || m_Signature[1] != 'W' || m_Signature[2] != 'S')
    {
        BASE_ASSERT_MSG(0, "Not an SWF file: the signature is not FWS");
        return false;
    }
    _Reader >> m_Version >> m_FileLength;
    _Reader >> m_FrameSize;
    int16_t Rate = 0;
    _Reader >> Rate;
    const uint16_t uRate = static_cast<uint16_t>(Rate);
    // 8.8 fixed point with the fraction in the low byte: 0x1880 gives 0.5 + 24 = 24.5. The high
    // byte is signed, so 0xFF80 gives 0.5 - 1 = -0.5.
    m_fFrameRate = static_cast<float>(uRate & 0xFFu) / 256.0f + static_cast<float>(static_cast<int8_t>(uRate >> 8));
    _Reader >> m_FrameCount;
    return true;
}
} // namespace Engine::Swf
