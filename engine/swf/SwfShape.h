// SHAPEWITHSTYLE and its records: style changes, straight and curved edges.
// A style change that selects a fill tells the shape tag which fill is
// current; that is what the mesh builder takes from a shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/swf/SwfRecords.h"

namespace Engine::Swf
{
class CDefineShapeTag;

// Keeps the index widths as they stood when the record was built; a later change to the shape's
// widths does not reach it. The end record ends the loop in CShapeWithStyle::Read and is never
// stored as one of these.
class CShapeRecord : public CSwfType
{
    BASE_DECLARE_TYPE(CShapeRecord, CSwfType)
public:
    CShapeRecord(uint8_t _uNumFillBits, uint8_t _uNumLineBits)
        : m_uNumFillBits(_uNumFillBits), m_uNumLineBits(_uNumLineBits)
    {
    }

    uint8_t m_uNumFillBits;
    uint8_t m_uNumLineBits;
};

class CShapeWithStyle : public CSwfType
{
    BASE_DECLARE_TYPE(CShapeWithStyle, CSwfType)
public:
    explicit CShapeWithStyle(uint8_t _uVersion)
        : m_uVersion(_uVersion), m_FillStyles(_uVersion), m_LineStyles(_uVersion)
    {
    }
    void Read(CSwfStreamReader& _Reader) override;

    uint8_t m_uVersion;
    // Not owned: it points back at the tag that holds this shape as a member. Tags cannot be
    // copied, so the address holds for the tag's lifetime.
    CDefineShapeTag* m_pShapeTag = nullptr;
    CFillStyleArray m_FillStyles;
    CLineStyleArray m_LineStyles;
    uint8_t m_uNumFillBits = 0;
    uint8_t m_uNumLineBits = 0;
    // In file order. The records are of different classes and are read through the virtual Read,
    // hence the pointers, which also make the shape uncopyable.
    std::vector<std::unique_ptr<CShapeRecord>> m_Records;
};

class CStyleChangeRecord : public CShapeRecord
{
    BASE_DECLARE_TYPE(CStyleChangeRecord, CShapeRecord)
public:
    // The shape must not be null, as its version is read while the members are being initialised.
    CStyleChangeRecord(CShapeWithStyle* _pShape, uint8_t _uNumFillBits, uint8_t _uNumLineBits, uint32_t _uFlags);
    void Read(CSwfStreamReader& _Reader) override;

    bool m_bStateNewStyles;
    bool m_bStateLineStyle;
    bool m_bStateFillStyle1;
    bool m_bStateFillStyle0;
    bool m_bStateMoveTo;
    uint8_t m_uMoveBits = 0;
    float m_fMoveDeltaX = 0.0f;
    float m_fMoveDeltaY = 0.0f;
    // A 0 here can mean that no fill was selected or that the record did not mention this side;
    // m_bStateFillStyle0 tells the two apart.
    int m_FillStyle0 = 0;
    int m_FillStyle1 = 0;
    int m_LineStyle = 0;
    CFillStyleArray m_FillStyles;
    CLineStyleArray m_LineStyles;
    // Not owned. The shape owns this record through m_Records and so outlives it.
    CShapeWithStyle* m_pShape;
};

class CStraightEdgeRecord : public CShapeRecord
{
    BASE_DECLARE_TYPE(CStraightEdgeRecord, CShapeRecord)
public:
    // The mask removes the straight mark and leaves 0 to 15, so a delta takes 2 to 17 bits.
    CStraightEdgeRecord(uint8_t _uNumFillBits, uint8_t _uNumLineBits, uint32_t _uFlags)
        : CShapeRecord(_uNumFillBits, _uNumLineBits), m_NumBits((_uFlags & 15u) + 2)
    {
    }
    void Read(CSwfStreamReader& _Reader) override;

    // NumBits + 2 of the file.
    int m_NumBits;
    bool m_bGeneralLineFlag = false;
    bool m_bVertLineFlag = false;
    // In pixels, relative to where the pen stood before the edge.
    float m_fDeltaX = 0.0f;
    float m_fDeltaY = 0.0f;
};

class CCurvedEdgeRecord : public CShapeRecord
{
    BASE_DECLARE_TYPE(CCurvedEdgeRecord, CShapeRecord)
public:
    CCurvedEdgeRecord(uint8_t _uNumFillBits, uint8_t _uNumLineBits, uint32_t _uFlags)
        : CShapeRecord(_uNumFillBits, _uNumLineBits), m_NumBits((_uFlags & 15u) + 2)
    {
    }
    void Read(CSwfStreamReader& _Reader) override;

    int m_NumBits;
    // Twips.
    int m_ControlDeltaX = 0;
    int m_ControlDeltaY = 0;
    // Measured from the control point, not from the start of the curve. A control delta of (20, 0)
    // and an anchor delta of (0, 20) end the curve at (20, 20) from its start.
    int m_AnchorDeltaX = 0;
    int m_AnchorDeltaY = 0;
};
} // namespace Engine::Swf
