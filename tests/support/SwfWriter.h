// Builds SWF movies tag by tag for the tests of the SWF importer: a bit
// writer for the packed records, the records the importer reads, and the
// tags with short or long headers. Values are given in twips where the file
// holds twips, so tests can state exact bytes. Every bit field is sized for
// its value; a value that no field of the format can hold throws
// std::invalid_argument instead of being written cut.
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
    // The value in _uCount bits (at most 32), most significant first.
    CSwfBitWriter& Bits(uint32_t _uValue, uint32_t _uCount);
    // Two's complement in _uCount bits.
    CSwfBitWriter& SignedBits(int32_t _Value, uint32_t _uCount);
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
    // The 16.16 value as it is stored.
    static int32_t ToFixed(double _dValue);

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

// The side of a shape's outline that holds its fill: an outline drawn
// clockwise on screen has it on the right (FillStyle1), one drawn the other
// way round on the left (FillStyle0).
enum class EFillSide
{
    FillStyle0,
    FillStyle1,
};

namespace SwfTag
{
// The tag header and body; a long header when asked or when the body needs it.
CBytes Make(uint16_t _uCode, const CBytes& _Body, bool _bLongHeader = false);
CBytes End();
CBytes ShowFrame();
// FileAttributes: the flags byte (0x10 metadata, 0x08 ActionScript 3)
// followed by three reserved bytes.
CBytes FileAttributes(uint8_t _uFlags);
// The XML text and its terminating zero.
CBytes Metadata(const std::string& _strXml);
// A rectangle of _Width x _Height twips at the origin, filled with a
// clipped bitmap (fill type 0x41) on the given side of its outline, and no
// line style. Sides longer than one edge record can hold are drawn in
// several edges.
CBytes DefineShapeWithBitmap(uint16_t _uId, uint16_t _uBitmapId, int32_t _Width, int32_t _Height,
                             const SSwfMatrix& _BitmapMatrix = SSwfMatrix(),
                             EFillSide _Side = EFillSide::FillStyle1);
// A rectangle with a solid red fill and one line style.
CBytes DefineShapeSolid(uint16_t _uId, int32_t _Width, int32_t _Height);
// Pixels as A, R, G, B with premultiplied colour, compressed with zlib.
CBytes DefineBitsLossless2(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Pixels);
// Format 3: a table of 1 to 256 colours (R, G, B, A each) and one index per
// pixel; rows are padded to four bytes in the compressed data.
CBytes DefineBitsLossless2ColorMapped(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Colors,
                                      const CBytes& _Indices);
// A JPEG image with its alpha channel (one byte per pixel, compressed with
// zlib after the image).
CBytes DefineBitsJPEG3(uint16_t _uId, const CBytes& _Jpeg, const CBytes& _Alpha);
// Inner tags are the sprite's control tags; an End tag closes them.
CBytes DefineSprite(uint16_t _uId, uint16_t _uFrameCount, const std::vector<CBytes>& _InnerTags);
CBytes PlaceObject2(const SSwfPlaceObject2& _Place);
CBytes RemoveObject2(uint16_t _uDepth);
CBytes FrameLabel(const std::string& _strLabel);
CBytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& _Symbols);
} // namespace SwfTag

CBytes ZlibCompress(const CBytes& _Data);
// A baseline JPEG file of one mid-grey pixel.
CBytes TinyJpeg();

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
