/*
 * Turns descriptions of a movie into SWF bytes in layers. CSwfBitWriter packs bit fields and
 * little-endian numbers, the SwfRecord functions and RectangleRecords lay out the packed records
 * with it, the SwfTag functions wrap each body in a header through Make, and CSwfWriter joins the
 * finished tags behind the file header. Records end on a byte boundary, so whatever follows can be
 * written as plain bytes. Build writes only what it was given: the caller adds the closing End tag
 * and sets the frame count.
 */
#include "tests/support/SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace TestSupport
{
namespace
{
// A field of _uWidth bits that must hold _uBits (a bit count itself).
void CheckCountField(uint32_t _uBits, uint32_t _uWidth, const char* _szField)
{
    // With a width of 5 the largest count is 31, so a value that needs all 32 signed bits is
    // refused.
    if (_uBits >= (1u << _uWidth))
        throw std::invalid_argument(std::string(_szField) + " needs " + std::to_string(_uBits) +
                                    " bits, more than its " + std::to_string(_uWidth) + "-bit count can give");
}
} // namespace

CSwfBitWriter& CSwfBitWriter::Bits(uint32_t _uValue, uint32_t _uCount)
{
    // A value with bits above the field throws. A count of 0 takes only the value 0 and writes
    // nothing, which Matrix relies on for a zero translation.
    if (_uCount > 32 || (_uCount < 32 && (uint64_t{_uValue} >> _uCount) != 0))
        throw std::invalid_argument("The value " + std::to_string(_uValue) + " does not fit in " +
                                    std::to_string(_uCount) + " bits");
    // Testing i before lowering it lets the unsigned counter run down to bit 0 and stop without
    // wrapping.
    for (uint32_t i = _uCount; i-- > 0;)
    {
        // A fresh byte starts as zero, so only the one bits need setting. The value 1 in 4 bits on
        // an empty writer gives 0x10. This relies on m_uBitCount being a multiple of 8 exactly
        // when the last byte is full.
        if (m_uBitCount % 8 == 0)
            m_Bytes.push_back(0);
        if ((_uValue >> i) & 1u)
            m_Bytes.back() |= static_cast<uint8_t>(0x80u >> (m_uBitCount % 8));
        ++m_uBitCount;
    }
    return *this;
}

CSwfBitWriter& CSwfBitWriter::SignedBits(int32_t _Value, uint32_t _uCount)
{
    // Nothing but 0 fits in no bits.
    if (_uCount > 32 || (_uCount < 32 && SignedBitsFor(_Value) > _uCount && !(_uCount == 0 && _Value == 0)))
        throw std::invalid_argument("The value " + std::to_string(_Value) + " does not fit in " +
                                    std::to_string(_uCount) + " signed bits");
    const uint32_t uBits = static_cast<uint32_t>(_Value);
    // The mask drops the copies of the sign bit above the field: -3 in 4 bits becomes 0xD. A count
    // of 32 goes round it because shifting a 32-bit value by 32 is undefined.
    return Bits(_uCount == 32 ? uBits : uBits & ((1u << _uCount) - 1u), _uCount);
}

CSwfBitWriter& CSwfBitWriter::FixedBits(double _dValue, uint32_t _uCount)
{
    return SignedBits(ToFixed(_dValue), _uCount);
}

int32_t CSwfBitWriter::ToFixed(double _dValue)
{
    // 1.5 becomes 98304; halves round away from zero.
    const double dFixed = std::round(_dValue * 65536.0);
    // Written as a negated range test so that NaN, which fails every comparison, throws as well.
    // The cast below would be undefined for anything outside the range.
    if (!(dFixed >= std::numeric_limits<int32_t>::min() && dFixed <= std::numeric_limits<int32_t>::max()))
        throw std::invalid_argument("The value " + std::to_string(_dValue) + " is outside 16.16 fixed point");
    return static_cast<int32_t>(dFixed);
}

CSwfBitWriter& CSwfBitWriter::Align()
{
    // Moves the count to the end of the last byte, whose unused bits are already zero. On a byte
    // boundary nothing changes.
    m_uBitCount = static_cast<uint32_t>(m_Bytes.size() * 8);
    return *this;
}

CSwfBitWriter& CSwfBitWriter::U8(uint8_t _uValue)
{
    // Whole bytes never straddle two bytes of the output: a partly written one is closed first,
    // and the count goes up by 8 to stay level with m_Bytes.
    Align();
    m_Bytes.push_back(_uValue);
    m_uBitCount += 8;
    return *this;
}

CSwfBitWriter& CSwfBitWriter::U16(uint16_t _uValue)
{
    // Low byte first: 0x1234 is stored as 34 12. U32 does the same with its halves, so 0x12345678
    // becomes 78 56 34 12.
    return U8(static_cast<uint8_t>(_uValue)).U8(static_cast<uint8_t>(_uValue >> 8));
}

CSwfBitWriter& CSwfBitWriter::U32(uint32_t _uValue)
{
    return U16(static_cast<uint16_t>(_uValue)).U16(static_cast<uint16_t>(_uValue >> 16));
}

CSwfBitWriter& CSwfBitWriter::String(const std::string& _strText)
{
    if (_strText.find('\0') != std::string::npos)
        throw std::invalid_argument("A STRING cannot hold a zero byte: it would end there");
    for (char c : _strText)
        U8(static_cast<uint8_t>(c));
    return U8(0);
}

CSwfBitWriter& CSwfBitWriter::Bytes(const CBytes& _Bytes)
{
    for (uint8_t Byte : _Bytes)
        U8(Byte);
    return *this;
}

CBytes CSwfBitWriter::GetBytes() const
{
    return m_Bytes;
}

uint32_t CSwfBitWriter::SignedBitsFor(int32_t _Value)
{
    // Widens the field until its range takes in the value. For 5 the ranges are -1..0, -2..1,
    // -4..3 and -8..7, so the answer is 4. Both 0 and -1 need 1 bit, and 32 bits hold any int32_t,
    // which ends the loop.
    uint32_t uBits = 1;
    while (uBits < 32)
    {
        const int64_t Low = -(int64_t{1} << (uBits - 1));
        const int64_t High = (int64_t{1} << (uBits - 1)) - 1;
        if (_Value >= Low && _Value <= High)
            break;
        ++uBits;
    }
    return uBits;
}

uint32_t CSwfBitWriter::FixedBitsFor(double _dValue)
{
    // The sign bit makes the cost uneven: 1.0 is stored as 65536 and needs 18 bits, while -1.0
    // needs 17.
    return SignedBitsFor(ToFixed(_dValue));
}

namespace SwfRecord
{
void Rect(CSwfBitWriter& _Writer, int32_t _XMin, int32_t _XMax, int32_t _YMin, int32_t _YMax)
{
    // The four values share one width, set by the widest. For 0, 11000, 0, 8000 that is 15 bits,
    // so the record takes 5 + 4 x 15 = 65 bits and is padded to 9 bytes.
    uint32_t uBits = 0;
    for (int32_t Value : {_XMin, _XMax, _YMin, _YMax})
        uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(Value));
    CheckCountField(uBits, 5, "A RECT");
    _Writer.Bits(uBits, 5);
    for (int32_t Value : {_XMin, _XMax, _YMin, _YMax})
        _Writer.SignedBits(Value, uBits);
    _Writer.Align();
}

void Matrix(CSwfBitWriter& _Writer, const SSwfMatrix& _Matrix)
{
    // Scale and rotation each begin with a flag bit and are left out when it is 0. The translation
    // has no flag and is always written, if only as a width.
    _Writer.Bits(_Matrix.m_bHasScale ? 1 : 0, 1);
    if (_Matrix.m_bHasScale)
    {
        const uint32_t uBits =
            std::max(CSwfBitWriter::FixedBitsFor(_Matrix.m_dScaleX), CSwfBitWriter::FixedBitsFor(_Matrix.m_dScaleY));
        CheckCountField(uBits, 5, "A matrix scale");
        _Writer.Bits(uBits, 5).FixedBits(_Matrix.m_dScaleX, uBits).FixedBits(_Matrix.m_dScaleY, uBits);
    }
    _Writer.Bits(_Matrix.m_bHasRotate ? 1 : 0, 1);
    if (_Matrix.m_bHasRotate)
    {
        const uint32_t uBits = std::max(CSwfBitWriter::FixedBitsFor(_Matrix.m_dRotateSkew0),
                                        CSwfBitWriter::FixedBitsFor(_Matrix.m_dRotateSkew1));
        CheckCountField(uBits, 5, "A matrix rotation");
        _Writer.Bits(uBits, 5).FixedBits(_Matrix.m_dRotateSkew0, uBits).FixedBits(_Matrix.m_dRotateSkew1, uBits);
    }
    // SignedBitsFor gives at least 1, so a zero translation is handled apart and takes width 0. A
    // default matrix is then 1 + 1 + 5 zero bits, a single zero byte.
    uint32_t uBits = 0;
    if (_Matrix.m_TranslateX != 0 || _Matrix.m_TranslateY != 0)
        uBits = std::max(CSwfBitWriter::SignedBitsFor(_Matrix.m_TranslateX),
                         CSwfBitWriter::SignedBitsFor(_Matrix.m_TranslateY));
    CheckCountField(uBits, 5, "A matrix translation");
    _Writer.Bits(uBits, 5).SignedBits(_Matrix.m_TranslateX, uBits).SignedBits(_Matrix.m_TranslateY, uBits);
    _Writer.Align();
}

void ColorTransform(CSwfBitWriter& _Writer, const SSwfColorTransform& _Transform)
{
    // One width serves both groups, and a group that is switched off does not widen it. The
    // default multiplier of 256 needs 10 bits.
    uint32_t uBits = 1;
    for (int i = 0; i < 4; ++i)
    {
        if (_Transform.m_bHasMult)
            uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(_Transform.m_Mult[i]));
        if (_Transform.m_bHasAdd)
            uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(_Transform.m_Add[i]));
    }
    // A 4-bit count stops at 15 bits, so terms must lie within -16384 to 16383.
    CheckCountField(uBits, 4, "A colour transform");
    // The add flag comes before the multiply flag, yet the multiply terms come first in the data
    // below.
    _Writer.Bits(_Transform.m_bHasAdd ? 1 : 0, 1).Bits(_Transform.m_bHasMult ? 1 : 0, 1).Bits(uBits, 4);
    if (_Transform.m_bHasMult)
        for (int32_t Value : _Transform.m_Mult)
            _Writer.SignedBits(Value, uBits);
    if (_Transform.m_bHasAdd)
        for (int32_t Value : _Transform.m_Add)
            _Writer.SignedBits(Value, uBits);
    _Writer.Align();
}
} // namespace SwfRecord

namespace
{
// An edge record counts its bits in 4 bits, less 2: 17 bits at most.
constexpr int32_t kMaxEdgeDelta = 65535;

// The edges along one side, none longer than an edge record holds.
std::vector<int32_t> SidePieces(int32_t _Side)
{
    // Its magnitude does not fit in int32_t, so the multiplication by Sign would overflow.
    if (_Side == std::numeric_limits<int32_t>::min())
        throw std::invalid_argument("A side of INT32_MIN twips cannot be turned round");
    std::vector<int32_t> Pieces;
    const int32_t Sign = _Side < 0 ? -1 : 1;
    int32_t Left = _Side * Sign;
    // The body runs at least once, so a side of 0 still gives one edge of length 0. A side of
    // -70000 gives -65535 and -4465.
    do
    {
        const int32_t Piece = std::min(Left, kMaxEdgeDelta);
        Pieces.push_back(Piece * Sign);
        Left -= Piece;
    } while (Left > 0);
    return Pieces;
}

// The edges of a rectangle drawn from the origin, after a style change that
// moves there and selects fill style 1 on the given side (and line style 1
// when asked).
void RectangleRecords(CSwfBitWriter& _Writer, int32_t _Width, int32_t _Height, bool _bLineStyle, EFillSide _Side)
{
    const bool bFill0 = _Side == EFillSide::FillStyle0;
    // Widths of the fill and line style indices. Index 1 is the only one used, so one bit is
    // enough; without a line style the width is 0.
    _Writer.Bits(1, 4).Bits(_bLineStyle ? 1 : 0, 4);
    // Style change: StateLineStyle, StateFillStyle1 or StateFillStyle0,
    // StateMoveTo.
    _Writer.Bits(0, 1).Bits((_bLineStyle ? 0x08u : 0u) | (bFill0 ? 0x02u : 0x04u) | 0x01u, 5);
    // The move to (0, 0), with one bit for each coordinate.
    _Writer.Bits(1, 5).SignedBits(0, 1).SignedBits(0, 1);
    // Picks fill style 1 for whichever side was flagged above; the line style index follows only
    // if its flag was set.
    _Writer.Bits(1, 1);
    if (_bLineStyle)
        _Writer.Bits(1, 1);
    // Right, down, left, up is clockwise on screen (y grows downwards), with
    // the inside on the right of every edge; the other way round it is on
    // the left.
    std::vector<std::pair<bool, int32_t>> Sides = {{false, _Width}, {true, _Height}, {false, -_Width}, {true, -_Height}};
    // Down, right, up, left goes round the same rectangle the other way.
    if (bFill0)
        Sides = {{true, _Height}, {false, _Width}, {true, -_Height}, {false, -_Width}};
    std::vector<std::pair<bool, int32_t>> Edges;
    for (const auto& Side : Sides)
        for (int32_t Piece : SidePieces(Side.second))
            Edges.emplace_back(Side.first, Piece);
    // The file stores the width less 2, so it can't go below 2. A longest edge of 11000 needs 15
    // bits and is stored as 13; a full piece of 65535 needs 17, stored as 15, the most that 4 bits
    // hold.
    uint32_t uBits = 2;
    for (const auto& Edge : Edges)
        uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(Edge.second));
    CheckCountField(uBits - 2, 4, "An edge");
    for (const auto& Edge : Edges)
    {
        // Straight edge, not general, vertical or horizontal.
        _Writer.Bits(1, 1).Bits(1, 1).Bits(uBits - 2, 4).Bits(0, 1).Bits(Edge.first ? 1 : 0, 1);
        _Writer.SignedBits(Edge.second, uBits);
    }
    // A zero type bit and five zero flags mark the end of the shape.
    _Writer.Bits(0, 6).Align();
}
} // namespace

namespace SwfTag
{
CBytes Make(uint16_t _uCode, const CBytes& _Body, bool _bLongHeader)
{
    if (_uCode >= 1024)
        throw std::invalid_argument("A tag code has 10 bits: " + std::to_string(_uCode) + " does not fit");
    if (_Body.size() > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("A tag body is longer than a 32-bit length");
    CSwfBitWriter Writer;
    // The header packs the code into the upper 10 bits and the length into the lower 6. A length
    // of 63 announces a 32-bit length behind it, so 62 bytes is the longest body with a short
    // header. ShowFrame, code 1 with no body, becomes 40 00; code 36 with a long header starts 3F
    // 09.
    if (_bLongHeader || _Body.size() >= 63)
        Writer.U16(static_cast<uint16_t>((_uCode << 6) | 63)).U32(static_cast<uint32_t>(_Body.size()));
    else
        Writer.U16(static_cast<uint16_t>((_uCode << 6) | _Body.size()));
    Writer.Bytes(_Body);
    return Writer.GetBytes();
}

CBytes End()
{
    return Make(0, {});
}

CBytes ShowFrame()
{
    return Make(1, {});
}

CBytes FileAttributes(uint8_t _uFlags)
{
    return Make(69, {_uFlags, 0, 0, 0});
}

CBytes Metadata(const std::string& _strXml)
{
    CSwfBitWriter Writer;
    Writer.String(_strXml);
    return Make(77, Writer.GetBytes());
}

CBytes DefineShapeWithBitmap(uint16_t _uId, uint16_t _uBitmapId, int32_t _Width, int32_t _Height,
                             const SSwfMatrix& _BitmapMatrix, EFillSide _Side)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId);
    SwfRecord::Rect(Writer, 0, _Width, 0, _Height);
    // A count of one fill style, its type and the bitmap it draws. The matrix completes the fill
    // style, and the zero after it is the count of line styles.
    Writer.U8(1).U8(0x41).U16(_uBitmapId);
    SwfRecord::Matrix(Writer, _BitmapMatrix);
    Writer.U8(0);
    RectangleRecords(Writer, _Width, _Height, false, _Side);
    return Make(2, Writer.GetBytes());
}

CBytes DefineShapeSolid(uint16_t _uId, int32_t _Width, int32_t _Height)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId);
    SwfRecord::Rect(Writer, 0, _Width, 0, _Height);
    // One fill style of type 0x00, solid, with its colour as R, G, B.
    Writer.U8(1).U8(0x00).U8(255).U8(0).U8(0);
    // One line style, 20 twips (one pixel) wide, in blue.
    Writer.U8(1).U16(20).U8(0).U8(0).U8(255);
    RectangleRecords(Writer, _Width, _Height, true, EFillSide::FillStyle1);
    return Make(2, Writer.GetBytes());
}

CBytes DefineBitsLossless2(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Pixels)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId).U8(5).U16(_uWidth).U16(_uHeight).Bytes(ZlibCompress(_Pixels));
    // The long header is forced, so the tag header takes six bytes however small the pixels
    // compress.
    return Make(36, Writer.GetBytes(), true);
}

CBytes DefineBitsLossless2ColorMapped(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Colors,
                                      const CBytes& _Indices)
{
    const size_t Colors = _Colors.size() / 4;
    // Rounds the width up to a multiple of 4: 5 pixels take 8 bytes, 4 take 4.
    const size_t RowBytes = (size_t{_uWidth} + 3) / 4 * 4;
    if (_Colors.size() % 4 != 0 || Colors < 1 || Colors > 256)
        throw std::invalid_argument("A colour table holds 1 to 256 colours of 4 bytes");
    // The row copies below step through _Indices by width, so the size has to match before they
    // start.
    if (_Indices.size() != size_t{_uWidth} * _uHeight)
        throw std::invalid_argument("A colour-mapped bitmap needs one index per pixel");
    // The colour table and the padded rows form one block and are compressed together.
    CBytes Data = _Colors;
    for (uint16_t y = 0; y < _uHeight; ++y)
    {
        const auto Row = _Indices.begin() + static_cast<std::ptrdiff_t>(size_t{y} * _uWidth);
        Data.insert(Data.end(), Row, Row + _uWidth);
        Data.resize(Data.size() + RowBytes - _uWidth, 0);
    }
    CSwfBitWriter Writer;
    // The table size is stored less one, which lets 256 colours fit in a byte.
    Writer.U16(_uId).U8(3).U16(_uWidth).U16(_uHeight).U8(static_cast<uint8_t>(Colors - 1)).Bytes(ZlibCompress(Data));
    return Make(36, Writer.GetBytes(), true);
}

CBytes DefineBitsJPEG3(uint16_t _uId, const CBytes& _Jpeg, const CBytes& _Alpha)
{
    CSwfBitWriter Writer;
    // The image length comes first because it is what tells a reader where the alpha data begins.
    Writer.U16(_uId).U32(static_cast<uint32_t>(_Jpeg.size())).Bytes(_Jpeg).Bytes(ZlibCompress(_Alpha));
    return Make(35, Writer.GetBytes(), true);
}

CBytes DefineSprite(uint16_t _uId, uint16_t _uFrameCount, const std::vector<CBytes>& _InnerTags)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId).U16(_uFrameCount);
    for (const CBytes& Tag : _InnerTags)
        Writer.Bytes(Tag);
    // Added here, so _InnerTags should not bring an End tag of their own.
    Writer.Bytes(End());
    return Make(39, Writer.GetBytes());
}

CBytes PlaceObject2(const SSwfPlaceObject2& _Place)
{
    CSwfBitWriter Writer;
    // Written from the highest bit down, so a new character with a matrix gives 0x06. These flags
    // alone tell a reader which fields follow, so the writes below must keep to them and to this
    // order: depth, character, matrix, colour transform, ratio, name, clip depth.
    Writer.Bits(0, 1)
        .Bits(_Place.m_bHasClipDepth, 1)
        .Bits(_Place.m_bHasName, 1)
        .Bits(_Place.m_bHasRatio, 1)
        .Bits(_Place.m_bHasColorTransform, 1)
        .Bits(_Place.m_bHasMatrix, 1)
        .Bits(_Place.m_bHasCharacter, 1)
        .Bits(_Place.m_bMove, 1);
    Writer.U16(_Place.m_uDepth);
    if (_Place.m_bHasCharacter)
        Writer.U16(_Place.m_uCharacterId);
    if (_Place.m_bHasMatrix)
        SwfRecord::Matrix(Writer, _Place.m_Matrix);
    if (_Place.m_bHasColorTransform)
        SwfRecord::ColorTransform(Writer, _Place.m_ColorTransform);
    if (_Place.m_bHasRatio)
        Writer.U16(_Place.m_uRatio);
    if (_Place.m_bHasName)
        Writer.String(_Place.m_strName);
    if (_Place.m_bHasClipDepth)
        Writer.U16(_Place.m_uClipDepth);
    return Make(26, Writer.GetBytes());
}

CBytes RemoveObject2(uint16_t _uDepth)
{
    CSwfBitWriter Writer;
    Writer.U16(_uDepth);
    return Make(28, Writer.GetBytes());
}

CBytes FrameLabel(const std::string& _strLabel)
{
    CSwfBitWriter Writer;
    Writer.String(_strLabel);
    return Make(43, Writer.GetBytes());
}

CBytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& _Symbols)
{
    CSwfBitWriter Writer;
    Writer.U16(static_cast<uint16_t>(_Symbols.size()));
    for (const auto& Symbol : _Symbols)
        Writer.U16(Symbol.first).String(Symbol.second);
    return Make(76, Writer.GetBytes());
}
} // namespace SwfTag

CBytes ZlibCompress(const CBytes& _Data)
{
    // compressBound gives the worst case for this input. compress2 then puts the real length in
    // Size, and the resize cuts off the unused tail.
    uLongf Size = compressBound(static_cast<uLong>(_Data.size()));
    CBytes Result(Size);
    if (compress2(Result.data(), &Size, _Data.data(), static_cast<uLong>(_Data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    Result.resize(Size);
    return Result;
}

CBytes TinyJpeg()
{
    CBytes Jpeg = {0xFF, 0xD8};
    // Room for the whole file up front: GCC 12 at -O3 takes the inserts'
    // growth for writes past the buffer otherwise.
    Jpeg.reserve(512);
    // One quantisation table of ones.
    Jpeg.insert(Jpeg.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    // The 64 entries complete the segment: 2 length bytes, 1 table byte and 64 values make 0x43.
    Jpeg.insert(Jpeg.end(), 64, 0x01);
    // Baseline frame: 8-bit samples, 1 x 1, one component sampled 1 x 1.
    Jpeg.insert(Jpeg.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00});
    // DC and AC Huffman tables, each with one 1-bit code: DC difference
    // category 0, and end of block.
    for (const uint8_t uClass : {uint8_t{0x00}, uint8_t{0x10}})
    {
        // The length 0x14 covers 2 length bytes, the class byte, 16 counts and 1 symbol. The first
        // count says there is one code of 1 bit, the 15 zeros rule out longer ones, and the last
        // byte is the symbol itself.
        Jpeg.insert(Jpeg.end(), {0xFF, 0xC4, 0x00, 0x14, uClass, 0x01});
        Jpeg.insert(Jpeg.end(), 15, 0x00);
        Jpeg.push_back(0x00);
    }
    // Scan header for the single component, using table 0 of both classes and covering
    // coefficients 0 to 63.
    Jpeg.insert(Jpeg.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    // The two codes (0, 0) padded with ones: a block of level 128.
    Jpeg.push_back(0x3F);
    Jpeg.insert(Jpeg.end(), {0xFF, 0xD9});
    return Jpeg;
}

CSwfWriter& CSwfWriter::Add(const CBytes& _Tag)
{
    // Tags are stored in the order of the calls, which becomes their order in the file.
    m_Tags.insert(m_Tags.end(), _Tag.begin(), _Tag.end());
    return *this;
}

CBytes CSwfWriter::Build(bool _bCompressed) const
{
    CSwfBitWriter Rest;
    SwfRecord::Rect(Rest, 0, m_Width, 0, m_Height);
    // The frame rate is 8.8 fixed point: the default 0x1800 is 24 frames a second, stored as 00
    // 18.
    Rest.U16(m_uFrameRate).U16(m_uFrameCount).Bytes(m_Tags);
    const CBytes Body = Rest.GetBytes();
    // The length field also counts the 8 header bytes, so the body has to leave room for them.
    if (Body.size() > std::numeric_limits<uint32_t>::max() - 8)
        throw std::invalid_argument("An SWF file is longer than its 32-bit length");
    CSwfBitWriter Head;
    Head.U8(_bCompressed ? 'C' : 'F').U8('W').U8('S').U8(m_uVersion).U32(static_cast<uint32_t>(8 + Body.size()));
    CBytes File = Head.GetBytes();
    const CBytes Tail = _bCompressed ? ZlibCompress(Body) : Body;
    File.insert(File.end(), Tail.begin(), Tail.end());
    return File;
}
} // namespace TestSupport
