// The value types shared by every SWF record (rectangle, string) and the file
// header that opens an SWF file.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "base/TypeInfo.h"

namespace Engine::Swf
{
class CSwfStreamReader;

// What a damaged or unusable file may say once for each of its tags: while
// a budget stands (a parse), its first reports are told and the rest only
// counted, then told in one line when the budget goes. Without one, every
// report is told.
class CSwfReportBudget
{
public:
    static constexpr uint32_t Told = 16;

    CSwfReportBudget();
    ~CSwfReportBudget();
    CSwfReportBudget(const CSwfReportBudget&) = delete;
    CSwfReportBudget& operator=(const CSwfReportBudget&) = delete;

    // Whether a report may be told now; counts it.
    static bool Take();

private:
    CSwfReportBudget* m_pOuter;
    uint32_t m_uReports = 0;
};

// An assertion report (_szMessage may be null) within the budget.
void SwfReport(const char* _szExpression, const char* _szMessage = nullptr);

// A value of an SWF record that reads itself.
class CSwfType
{
    BASE_DECLARE_ROOT_TYPE(CSwfType)
public:
    virtual void Read(CSwfStreamReader& _Reader) = 0;
    virtual ~CSwfType() = default;
};

// RECT, in pixels (the file holds twips).
class CSwfRect : public CSwfType
{
    BASE_DECLARE_TYPE(CSwfRect, CSwfType)
public:
    void Read(CSwfStreamReader& _Reader) override;

    float m_fXMin = 0.0f;
    float m_fYMin = 0.0f;
    float m_fXMax = 0.0f;
    float m_fYMax = 0.0f;
};

// STRING: bytes up to a 0 byte, appended to what the string already holds.
class CSwfString : public CSwfType
{
    BASE_DECLARE_TYPE(CSwfString, CSwfType)
public:
    void Read(CSwfStreamReader& _Reader) override;

    Base::CString m_strString;
};

class CSwfFileHeader
{
public:
    // Only uncompressed files ("FWS") are read; any other signature is
    // reported and refused (false), and nothing after it is read.
    bool Read(CSwfStreamReader& _Reader);

    char m_Signature[4] = {0, 0, 0, 0};
    uint8_t m_Version = 0;
    // The whole file, header included, as the file claims it.
    uint32_t m_FileLength = 0;
    CSwfRect m_FrameSize;
    float m_fFrameRate = 1.0f;
    uint16_t m_FrameCount = 0;
};
} // namespace Engine::Swf
