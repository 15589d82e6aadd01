/*
 * Reads the small records that SWF tags are built from: colours, matrices, colour transforms,
 * gradients, and fill and line styles. Larger records read their parts in file order from the same
 * reader, so a field skipped or read twice shifts everything after it. Records packed in bits call
 * ResetBits when they are done, because the next record starts on a whole byte. The version given
 * to the styles and gradients is passed down to their colours, where it decides whether an alpha
 * byte is present.
 */
#include "engine/swf/SwfRecords.h"

#include "engine/swf/SwfStreamReader.h"

namespace Engine::Swf
{
namespace
{
// FILLSTYLEARRAY and LINESTYLEARRAY share their count: one byte, or 255 and
// the real count in the next two.
uint16_t ReadStyleCount(CSwfStreamReader& _Reader)
{
    uint8_t uCount = 0;
    _Reader >> uCount;
    // The bytes FF 2C 01 give 300, since SWF stores the low byte first. A count of exactly 255
    // also needs the long form.
    if (uCount != 0xFF)
        return uCount;
    uint16_t uLong = 0;
    _Reader >> uLong;
    return uLong;
}

float ReadColorTerm(CSwfStreamReader& _Reader, uint32_t _uBits)
{
    // Fixed point with 8 fractional bits: 256 becomes 1.0 and -128 becomes -0.5.
    return static_cast<float>(_Reader.ReadSignedBits(_uBits)) / 256.0f;
}

CColor ReadColorTerms(CSwfStreamReader& _Reader, uint32_t _uBits)
{
    // Read into locals first, because C++ does not fix the order in which function arguments are
    // evaluated, and the terms must be taken as R, G, B, A.
    const float fR = ReadColorTerm(_Reader, _uBits);
    const float fG = ReadColorTerm(_Reader, _uBits);
    const float fB = ReadColorTerm(_Reader, _uBits);
    const float fA = ReadColorTerm(_Reader, _uBits);
    return CColor(fR, fG, fB, fA);
}
} // namespace

void CRGB::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uR >> m_uG >> m_uB;
}

void CRGBA::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uR >> m_uG >> m_uB >> m_uA;
}

void CRGBA::Read(CSwfStreamReader& _Reader, uint8_t _uVersion)
{
    if (_uVersion >= 3)
    {
        Read(_Reader);
        return;
    }
    _Reader >> m_uR >> m_uG >> m_uB;
    // Below version 3 the data has no alpha byte, so the colour is made opaque.
    m_uA = 255;
}

void CMatrix::Read(CSwfStreamReader& _Reader)
{
    // Scale and rotation are optional, each behind a flag bit and with its own 5-bit width.
    // Without the flag the members keep the values they had before the call.
    m_bHasScale = _Reader.ReadBits(1) != 0;
    if (m_bHasScale)
    {
        const uint32_t uBits = _Reader.ReadBits(5);
        m_fScaleX = _Reader.ReadFixedBits(uBits);
        m_fScaleY = _Reader.ReadFixedBits(uBits);
    }
    m_bHasRotate = _Reader.ReadBits(1) != 0;
    if (m_bHasRotate)
    {
        const uint32_t uBits = _Reader.ReadBits(5);
        m_fRotateSkew0 = _Reader.ReadFixedBits(uBits);
        m_fRotateSkew1 = _Reader.ReadFixedBits(uBits);
    }
    const uint32_t uBits = _Reader.ReadBits(5);
    // The translation has no flag, only a width. It is stored in twips, 20 to a pixel, so 200
    // becomes 10.0.
    m_fTranslateX = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    m_fTranslateY = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    _Reader.ResetBits();
}

void CColorTransformA::Read(CSwfStreamReader& _Reader)
{
    const bool bHasAddTerms = _Reader.ReadBits(1) != 0;
    const bool bHasMultTerms = _Reader.ReadBits(1) != 0;
    const uint32_t uBits = _Reader.ReadBits(4);
    // The flags come in the order add, multiply, but the terms follow in the order multiply, add.
    // Both groups use the same width.
    if (bHasMultTerms)
        m_Transformation.SetMultiplier(ReadColorTerms(_Reader, uBits));
    if (bHasAddTerms)
        m_Transformation.SetOffset(ReadColorTerms(_Reader, uBits));
    _Reader.ResetBits();
}

void CGradientRecord::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uRatio;
    m_Color.Read(_Reader, m_uVersion);
}

void CGradient::Read(CSwfStreamReader& _Reader)
{
    // One byte holds all three fields, highest bits first: 0x43 gives 1, 0 and 3 records. Four
    // bits allow at most 15 records, which bounds the loop below.
    m_SpreadMode = static_cast<int>(_Reader.ReadBits(2));
    m_InterpolationMode = static_cast<int>(_Reader.ReadBits(2));
    m_uNumGradients = static_cast<uint8_t>(_Reader.ReadBits(4));
    _Reader.ResetBits();
    for (uint8_t i = 0; i < m_uNumGradients; ++i)
    {
        m_Records.emplace_back(m_uVersion);
        m_Records.back().Read(_Reader);
    }
}

void CFocalGradient::Read(CSwfStreamReader& _Reader)
{
    CGradient::Read(_Reader);
    int16_t Focal = 0;
    _Reader >> Focal;
    m_fFocalPoint = static_cast<float>(Focal) / 256.0f;
}

void CFillStyle::Read(CSwfStreamReader& _Reader)
{
    uint8_t uType = 0;
    _Reader >> uType;
    // Kept even for a type the switch does not know. In that case no further bytes are read, and
    // the flags show which members were filled.
    m_FillStyleType = uType;
    switch (uType)
    {
    case 0x00:
        m_bHasColor = true;
        // The colour lands in a different member depending on the version, so a reader of the
        // style has to choose by the same rule.
        if (m_uVersion >= 3)
            m_Color.Read(_Reader);
        else
            m_ColorRGB.Read(_Reader);
        return;
    case 0x10:
    case 0x12:
        m_bHasGradientMatrix = true;
        m_GradientMatrix.Read(_Reader);
        m_bHasGradient = true;
        m_Gradient.Read(_Reader);
        return;
    case 0x13:
        m_bHasGradientMatrix = true;
        m_GradientMatrix.Read(_Reader);
        m_bHasFocalGradient = true;
        m_FocalGradient.Read(_Reader);
        return;
    // These four types share one layout, a 16-bit character id and a matrix; m_FillStyleType still
    // tells them apart.
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    {
        m_bHasBitmap = true;
        uint16_t uId = 0;
        _Reader >> uId;
        m_BitmapId = uId;
        m_BitmapMatrix.Read(_Reader);
        return;
    }
    default:
        return;
    }
}

// A count from a damaged file can claim far more styles than its bytes hold:
// the loops stop once the data has run out.
void CFillStyleArray::Read(CSwfStreamReader& _Reader)
{
    // Keeps the count the file claims, which can exceed the size of m_FillStyles when the loop
    // stops early.
    m_uFillStyleCount = ReadStyleCount(_Reader);
    for (uint32_t i = 0; i < m_uFillStyleCount && !_Reader.HasReadPastEnd(); ++i)
    {
        CFillStyle Style(m_uVersion);
        Style.Read(_Reader);
        // The end of the data is tested before a style is read, so the style that ran past it is
        // still added.
        m_FillStyles.push_back(Style);
    }
}

void CLineStyle::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uWidth;
    m_Color.Read(_Reader, m_uVersion);
}

void CLineStyleArray::Read(CSwfStreamReader& _Reader)
{
    m_uLineStyleCount = ReadStyleCount(_Reader);
    for (uint32_t i = 0; i < m_uLineStyleCount && !_Reader.HasReadPastEnd(); ++i)
    {
        CLineStyle Style(m_uVersion);
        Style.Read(_Reader);
        m_LineStyles.push_back(Style);
    }
}
} // namespace Engine::Swf
