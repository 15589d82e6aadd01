/*
 * Decodes a shape's outline from a bit stream: style tables first, then the widths of the style
 * indices, then records up to an end record. CShapeWithStyle::Read takes the type flag and five
 * more bits, builds the matching record and lets it read the rest of its own fields. Style changes
 * reach back through m_pShape to choose the tag's current fill, so the order of records decides
 * which fill is left at the end. Edges depend on no style and just store their deltas.
 */
#include "engine/swf/SwfShape.h"

#include "base/Assert.h"
#include "engine/swf/SwfStreamReader.h"
#include "engine/swf/SwfTags.h"

namespace Engine::Swf
{
void CShapeWithStyle::Read(CSwfStreamReader& _Reader)
{
    // CDefineShapeTag::Read sets this pointer before it streams the shape. Without it the style
    // changes would have nowhere to record the selected fill.
    BASE_ASSERT(m_pShapeTag);
    m_FillStyles.Read(_Reader);
    m_LineStyles.Read(_Reader);
    // Each width is 0 to 15 bits. A fill width of 2, for example, can express indices 0 to 3,
    // where 0 means no fill and 1 to 3 name styles.
    m_uNumFillBits = static_cast<uint8_t>(_Reader.ReadBits(4));
    m_uNumLineBits = static_cast<uint8_t>(_Reader.ReadBits(4));
    // Past the end of the data the bits read as 0, which is the end record,
    // so the loop always finishes.
    for (;;)
    {
        const uint32_t uTypeFlag = _Reader.ReadBits(1);
        // The meaning of these bits depends on the type flag: five state flags for a style change,
        // or a straight mark (16) and a four-bit size for an edge. Flags 19 with type 1 give a
        // straight edge whose deltas take 3 + 2 = 5 bits.
        const uint32_t uFlags = _Reader.ReadBits(5);
        if (uTypeFlag == 0 && uFlags == 0)
            break;
        std::unique_ptr<CShapeRecord> pRecord;
        if (uTypeFlag == 0)
            pRecord = std::make_unique<CStyleChangeRecord>(this, m_uNumFillBits, m_uNumLineBits, uFlags);
        else if ((uFlags & 16u) != 0)
            pRecord = std::make_unique<CStraightEdgeRecord>(m_uNumFillBits, m_uNumLineBits, uFlags);
        else
            pRecord = std::make_unique<CCurvedEdgeRecord>(m_uNumFillBits, m_uNumLineBits, uFlags);
        // Stored before it is read, so a record cut short by the end of the data remains in the
        // list with whatever it managed to read.
        m_Records.push_back(std::move(pRecord));
        m_Records.back()->Read(_Reader);
        // Stops at the record that overran; ReadBody makes the same test afterwards and marks the
        // tag damaged.
        if (_Reader.HasReadPastEnd())
            break;
    }
    // The end record rarely finishes on a byte boundary, so the leftover bits are dropped before
    // anything byte-aligned is read.
    _Reader.ResetBits();
}

// The flags run from new styles in the highest bit to move-to in the lowest. A value of 5, which
// is 4 + 1, means a move and a new FillStyle1.
CStyleChangeRecord::CStyleChangeRecord(CShapeWithStyle* _pShape, uint8_t _uNumFillBits, uint8_t _uNumLineBits,
                                       uint32_t _uFlags)
    : CShapeRecord(_uNumFillBits, _uNumLineBits), m_bStateNewStyles((_uFlags & 16u) != 0),
      m_bStateLineStyle((_uFlags & 8u) != 0), m_bStateFillStyle1((_uFlags & 4u) != 0),
      m_bStateFillStyle0((_uFlags & 2u) != 0), m_bStateMoveTo((_uFlags & 1u) != 0),
      m_FillStyles(_pShape->m_uVersion), m_LineStyles(_pShape->m_uVersion), m_pShape(_pShape)
{
}

void CStyleChangeRecord::Read(CSwfStreamReader& _Reader)
{
    // The fields follow each other without markers, so they must be read in exactly this order;
    // skipping one would shift the bits of those after it.
    if (m_bStateMoveTo)
    {
        m_uMoveBits = static_cast<uint8_t>(_Reader.ReadBits(5));
        // Twips to pixels at 20 to the pixel: a raw value of 250 becomes 12.5.
        m_fMoveDeltaX = static_cast<float>(_Reader.ReadSignedBits(m_uMoveBits)) / 20.0f;
        m_fMoveDeltaY = static_cast<float>(_Reader.ReadSignedBits(m_uMoveBits)) / 20.0f;
    }
    if (m_bStateFillStyle0)
        m_FillStyle0 = static_cast<int>(_Reader.ReadBits(m_uNumFillBits));
    if (m_bStateFillStyle1)
    {
        m_FillStyle1 = static_cast<int>(_Reader.ReadBits(m_uNumFillBits));
        CDefineShapeTag* pTag = m_pShape->m_pShapeTag;
        const std::vector<CFillStyle>& Styles = m_pShape->m_FillStyles.m_FillStyles;
        // Fill styles count from 1; 0 is the absence of a fill.
        if (pTag != nullptr)
        {
            // Selecting 0 replaces the current fill with an unread style, so a bitmap chosen by an
            // earlier record does not linger.
            if (m_FillStyle1 == 0)
                pTag->SetCurrentFillStyle(CFillStyle(m_pShape->m_uVersion));
            else if (static_cast<size_t>(m_FillStyle1) <= Styles.size())
                pTag->SetCurrentFillStyle(Styles[static_cast<size_t>(m_FillStyle1) - 1]);
            else
            {
                // Reached with index 3 in a table of two styles, for example. The current fill
                // stays as it was, and the damaged mark makes the parsers drop the tag.
                SwfReport("0", "A shape selects a fill style it does not have");
                pTag->SetDamaged();
            }
        }
    }
    // Which side of the outline holds the fill depends only on the direction
    // in which it was drawn, so a bitmap on the other side is the shape's
    // bitmap as well; one on FillStyle1 comes first.
    if (m_bStateFillStyle0 && m_pShape->m_pShapeTag != nullptr)
    {
        const std::vector<CFillStyle>& Styles = m_pShape->m_FillStyles.m_FillStyles;
        // Index 0 and an index beyond the table both give null, which leaves the current fill
        // alone.
        const CFillStyle* pFill0 = m_FillStyle0 >= 1 && static_cast<size_t>(m_FillStyle0) <= Styles.size()
                                       ? &Styles[static_cast<size_t>(m_FillStyle0) - 1]
                                       : nullptr;
        // Must come after the FillStyle1 block, which has already updated the current fill. The
        // state flag keeps a bitmap left by an earlier record from counting: if this record
        // selects a plain colour as FillStyle1 and a bitmap as FillStyle0, the bitmap wins.
        const bool bFill1HasBitmap =
            m_bStateFillStyle1 && m_pShape->m_pShapeTag->GetCurrentFillStyle().HasBitmap();
        if (pFill0 != nullptr && pFill0->HasBitmap() && !bFill1HasBitmap)
            m_pShape->m_pShapeTag->SetCurrentFillStyle(*pFill0);
    }
    if (m_bStateLineStyle)
        m_LineStyle = static_cast<int>(_Reader.ReadBits(m_uNumLineBits));
    if (m_bStateNewStyles)
    {
        // New styles belong to later shape versions than the one read.
        SwfReport("0");
        m_pShape->m_FillStyles.Read(_Reader);
        m_pShape->m_LineStyles.Read(_Reader);
        _Reader >> m_pShape->m_uNumFillBits >> m_pShape->m_uNumLineBits;
    }
}

void CStraightEdgeRecord::Read(CSwfStreamReader& _Reader)
{
    const uint32_t uBits = static_cast<uint32_t>(m_NumBits);
    // A general line stores both deltas. Otherwise one more bit picks the axis and a single delta
    // follows, so the other delta keeps its initial 0.
    m_bGeneralLineFlag = _Reader.ReadBits(1) != 0;
    if (m_bGeneralLineFlag)
    {
        m_fDeltaX = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
        m_fDeltaY = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
        return;
    }
    m_bVertLineFlag = _Reader.ReadBits(1) != 0;
    const float fDelta = static_cast<float>(_Reader.ReadSignedBits(uBits)) / 20.0f;
    if (m_bVertLineFlag)
        m_fDeltaY = fDelta;
    else
        m_fDeltaX = fDelta;
}

void CCurvedEdgeRecord::Read(CSwfStreamReader& _Reader)
{
    // One size serves four values. They stay whole twips here, unlike the straight edge's deltas,
    // which are divided down to pixels.
    const uint32_t uBits = static_cast<uint32_t>(m_NumBits);
    m_ControlDeltaX = _Reader.ReadSignedBits(uBits);
    m_ControlDeltaY = _Reader.ReadSignedBits(uBits);
    m_AnchorDeltaX = _Reader.ReadSignedBits(uBits);
    m_AnchorDeltaY = _Reader.ReadSignedBits(uBits);
}
} // namespace Engine::Swf
