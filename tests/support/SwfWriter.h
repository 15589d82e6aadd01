// Builds SWF movies tag by tag for the tests of the SWF importer: a bit
// writer for the packed records, the records the importer reads, and the
// tags with short or long headers. Values are given in twips where the file
// holds twips, so tests can state exact bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
using CBytes = std::vector<uint8_t>;

class CSwfBitWriter
{
public:
    // The low _uCount bits of the value, most significant first.
    CSwfBitWriter& Bits(uint32_t _uValue, uint32_t _uCount);
    CSwfBitWriter& SignedBits(int32_t _Value, uint32_t _uCount) { return Bits(static_cast<uint32_t>(_Value), _uCount); }
    // 16.16 fixed point.
    CSwfBitWriter& FixedBits(double _dValue, uint32_t _uCount);
    // Pads the partly written byte with zero bits.
    CSwfBitWriter& Align();
    CSwfBitWriter& U8(uint8_t _uValue);
    CSwfBitWriter& U16(uint16_t _uValue);
    CSwfBitWriter& U32(uint32_t _uValue);
    CSwfBitWriter& String(const std::string& _strText);
    CSwfBitWriter& Bytes(const CBytes& _Bytes);

    // The bytes, the partly written one included.
    CBytes GetBytes() const;

    // The fewest bits that hold the value as SB (or FB for a 16.16 value).
    static uint32_t SignedBitsFor(int32_t _Value);
    static uint32_t FixedBitsFor(double _dValue);

private:
    CBytes m_Bytes;
    uint32_t m_uBitCount = 0;
};

struct SSwfMatrix
{
    bool m_bHasScale = false;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    bool m_bHasRotate = false;
    double m_dRotateSkew0 = 0.0;
    double m_dRotateSkew1 = 0.0;
    int32_t m_TranslateX = 0;
    int32_t m_TranslateY = 0;
};

// CXFORMWITHALPHA terms as the file holds them (256 is 1.0).
struct SSwfColorTransform
{
    bool m_bHasMult = false;
    int32_t m_Mult[4] = {256, 256, 256, 256};
    bool m_bHasAdd = false;
    int32_t m_Add[4] = {0, 0, 0, 0};
};

struct SSwfPlaceObject2
{
    bool m_bMove = false;
    uint16_t m_uDepth = 1;
    bool m_bHasCharacter = false;
    uint16_t m_uCharacterId = 0;
    bool m_bHasMatrix = false;
    SSwfMatrix m_Matrix;
    bool m_bHasColorTransform = false;
    SSwfColorTransform m_ColorTransform;
    bool m_bHasRatio = false;
    uint16_t m_uRatio = 0;
    bool m_bHasName = false;
    std::string m_strName;
    bool m_bHasClipDepth = false;
    uint16_t m_uClipDepth = 0;
};

namespace SwfRecord
{
void Rect(CSwfBitWriter& _Writer, int32_t _XMin, int32_t _XMax, int32_t _YMin, int32_t _YMax);
void Matrix(CSwfBitWriter& _Writer, const SSwfMatrix& _Matrix);
void ColorTransform(CSwfBitWriter& _Writer, const SSwfColorTransform& _Transform);
} // namespace SwfRecord

namespace SwfTag
{
// The tag header and body; a long header when asked or when the body needs it.
CBytes Make(uint16_t _uCode, const CBytes& _Body, bool _bLongHeader = false);
CBytes End();
CBytes ShowFrame();
// A rectangle of _Width x _Height twips at the origin, filled with a
// clipped bitmap (fill type 0x41) and no line style.
CBytes DefineShapeWithBitmap(uint16_t _uId, uint16_t _uBitmapId, int32_t _Width, int32_t _Height,
                             const SSwfMatrix& _BitmapMatrix = SSwfMatrix());
// A rectangle with a solid red fill and one line style.
CBytes DefineShapeSolid(uint16_t _uId, int32_t _Width, int32_t _Height);
// Pixels as A, R, G, B with premultiplied colour, compressed with zlib.
CBytes DefineBitsLossless2(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Pixels);
// Inner tags are the sprite's control tags; an End tag closes them.
CBytes DefineSprite(uint16_t _uId, uint16_t _uFrameCount, const std::vector<CBytes>& _InnerTags);
CBytes PlaceObject2(const SSwfPlaceObject2& _Place);
CBytes RemoveObject2(uint16_t _uDepth);
CBytes FrameLabel(const std::string& _strLabel);
CBytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& _Symbols);
} // namespace SwfTag

CBytes ZlibCompress(const CBytes& _Data);

class CSwfWriter
{
public:
    void SetFrameRate(uint16_t _uRate8_8) { m_uFrameRate = _uRate8_8; }
    void SetFrameSize(int32_t _Width, int32_t _Height) { m_Width = _Width, m_Height = _Height; }
    void SetFrameCount(uint16_t _uCount) { m_uFrameCount = _uCount; }
    void SetVersion(uint8_t _uVersion) { m_uVersion = _uVersion; }
    CSwfWriter& Add(const CBytes& _Tag);

    // The whole file; "CWS" deflates everything after the first 8 bytes.
    // The file length field holds the uncompressed length.
    CBytes Build(bool _bCompressed = false) const;

private:
    uint16_t m_uFrameRate = 0x1800;
    int32_t m_Width = 550 * 20;
    int32_t m_Height = 400 * 20;
    uint16_t m_uFrameCount = 1;
    uint8_t m_uVersion = 10;
    CBytes m_Tags;
};
} // namespace TestSupport
