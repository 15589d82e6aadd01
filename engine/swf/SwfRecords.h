// The records SWF tags are built from: colours, the transformation matrix,
// the colour transform, gradients, and fill and line styles with their
// arrays. Each reads itself and keeps what it read, so the reading stays in
// step with the file even where nothing uses the values.
#pragma once

#include <cstdint>
#include <vector>

#include "base/maths/ColorTransformation.h"
#include "engine/swf/SwfTypes.h"

namespace Engine::Swf
{
class CRGB : public CSwfType
{
    BASE_DECLARE_TYPE(CRGB, CSwfType)
public:
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uR = 0;
    uint8_t m_uG = 0;
    uint8_t m_uB = 0;
};

// A colour that has not been read is fully transparent black, since alpha starts at 0. The version
// is not kept here, so the owner has to pass it to the two-argument Read.
class CRGBA : public CSwfType
{
    BASE_DECLARE_TYPE(CRGBA, CSwfType)
public:
    void Read(CSwfStreamReader& _Reader) override;
    // Versions 1 and 2 store RGB; alpha is then opaque.
    void Read(CSwfStreamReader& _Reader, uint8_t _uVersion);

    uint8_t m_uR = 0;
    uint8_t m_uG = 0;
    uint8_t m_uB = 0;
    uint8_t m_uA = 0;
};

// MATRIX; the translation in pixels.
class CMatrix
{
    BASE_DECLARE_ROOT_TYPE(CMatrix)
public:
    virtual ~CMatrix() = default;
    // CMatrix does not derive from CSwfType, so the stream reader has an operator>> overload just
    // for it that ends up here.
    virtual void Read(CSwfStreamReader& _Reader);

    bool m_bHasRotate = false;
    bool m_bHasScale = false;
    // The defaults form the identity: scale 1, no skew, no translation. An owner that finds no
    // matrix in the file, such as a placement without one, can therefore leave this untouched.
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fRotateSkew0 = 0.0f;
    float m_fRotateSkew1 = 0.0f;
    float m_fTranslateX = 0.0f;
    float m_fTranslateY = 0.0f;
};

// CXFORMWITHALPHA.
class CColorTransformA : public CSwfType
{
    BASE_DECLARE_TYPE(CColorTransformA, CSwfType)
public:
    void Read(CSwfStreamReader& _Reader) override;

    Base::CColorTransformation m_Transformation;
};

class CGradientRecord : public CSwfType
{
    BASE_DECLARE_TYPE(CGradientRecord, CSwfType)
public:
    // The version comes from the owner and is handed down from shape to style to gradient, so it
    // has to be right before Read is called.
    explicit CGradientRecord(uint8_t _uVersion) : m_uVersion(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    uint8_t m_uRatio = 0;
    CRGBA m_Color;
};

class CGradient : public CSwfType
{
    BASE_DECLARE_TYPE(CGradient, CSwfType)
public:
    explicit CGradient(uint8_t _uVersion) : m_uVersion(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    int m_SpreadMode = 4;
    int m_InterpolationMode = 4;
    uint8_t m_uNumGradients = 0;
    // CGradientRecord has no default constructor, so growing this vector needs a record built with
    // the version; a bare resize(n) does not compile.
    std::vector<CGradientRecord> m_Records;
};

class CFocalGradient : public CGradient
{
    BASE_DECLARE_TYPE(CFocalGradient, CGradient)
public:
    explicit CFocalGradient(uint8_t _uVersion) : CGradient(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    float m_fFocalPoint = 0.0f;
};

// Copied by value when a shape selects it, gradient records included. The copy in the shape tag
// therefore stays valid when the shape's style table is read again.
class CFillStyle : public CSwfType
{
    BASE_DECLARE_TYPE(CFillStyle, CSwfType)
public:
    // The version reaches both gradients too, as either may be the one that gets read. The default
    // of 1 makes the style default-constructible.
    explicit CFillStyle(uint8_t _uVersion = 1)
        : m_uVersion(_uVersion), m_Gradient(_uVersion), m_FocalGradient(_uVersion)
    {
    }
    void Read(CSwfStreamReader& _Reader) override;

    // Style changes test this to choose between the fills on the two sides of an outline.
    bool HasBitmap() const { return m_bHasBitmap; }
    int GetBitmapID() const { return m_BitmapId; }

    uint8_t m_uVersion;
    // Stays at -1 in a style that was built but never read, which is what the shape tag gets when
    // a shape selects fill 0.
    int m_FillStyleType = -1;
    bool m_bHasColor = false;
    CRGBA m_Color;
    CRGB m_ColorRGB;
    bool m_bHasGradientMatrix = false;
    CMatrix m_GradientMatrix;
    bool m_bHasGradient = false;
    bool m_bHasFocalGradient = false;
    CGradient m_Gradient;
    CFocalGradient m_FocalGradient;
    bool m_bHasBitmap = false;
    // Holds -1 until a read sets it, so ask HasBitmap before using it as a character id.
    int m_BitmapId = -1;
    CMatrix m_BitmapMatrix;
};

class CFillStyleArray : public CSwfType
{
    BASE_DECLARE_TYPE(CFillStyleArray, CSwfType)
public:
    explicit CFillStyleArray(uint8_t _uVersion) : m_uVersion(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    uint16_t m_uFillStyleCount = 0;
    // Shape records count styles from 1, so style 1 is element 0 and an index equal to size() is
    // still valid.
    std::vector<CFillStyle> m_FillStyles;
};

class CLineStyle : public CSwfType
{
    BASE_DECLARE_TYPE(CLineStyle, CSwfType)
public:
    explicit CLineStyle(uint8_t _uVersion) : m_uVersion(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    // Twips.
    uint16_t m_uWidth = 0;
    CRGBA m_Color;
};

class CLineStyleArray : public CSwfType
{
    BASE_DECLARE_TYPE(CLineStyleArray, CSwfType)
public:
    explicit CLineStyleArray(uint8_t _uVersion) : m_uVersion(_uVersion) {}
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    uint16_t m_uLineStyleCount = 0;
    std::vector<CLineStyle> m_LineStyles;
};
} // namespace Engine::Swf
