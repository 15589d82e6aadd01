#include "tests/support/SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TestSupport
{
CSwfBitWriter& CSwfBitWriter::Bits(uint32_t _uValue, uint32_t _uCount)
{
    for (uint32_t i = _uCount; i-- > 0;)
    {
        if (m_uBitCount % 8 == 0)
            m_Bytes.push_back(0);
        if ((_uValue >> i) & 1u)
            m_Bytes.back() |= static_cast<uint8_t>(0x80u >> (m_uBitCount % 8));
        ++m_uBitCount;
    }
    return *this;
}

CSwfBitWriter& CSwfBitWriter::FixedBits(double _dValue, uint32_t _uCount)
{
    return SignedBits(static_cast<int32_t>(std::lround(_dValue * 65536.0)), _uCount);
}

CSwfBitWriter& CSwfBitWriter::Align()
{
    m_uBitCount = static_cast<uint32_t>(m_Bytes.size() * 8);
    return *this;
}

CSwfBitWriter& CSwfBitWriter::U8(uint8_t _uValue)
{
    Align();
    m_Bytes.push_back(_uValue);
    m_uBitCount += 8;
    return *this;
}

CSwfBitWriter& CSwfBitWriter::U16(uint16_t _uValue)
{
    return U8(static_cast<uint8_t>(_uValue)).U8(static_cast<uint8_t>(_uValue >> 8));
}

CSwfBitWriter& CSwfBitWriter::U32(uint32_t _uValue)
{
    return U16(static_cast<uint16_t>(_uValue)).U16(static_cast<uint16_t>(_uValue >> 16));
}

CSwfBitWriter& CSwfBitWriter::String(const std::string& _strText)
{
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
    return SignedBitsFor(static_cast<int32_t>(std::lround(_dValue * 65536.0)));
}

namespace SwfRecord
{
void Rect(CSwfBitWriter& _Writer, int32_t _XMin, int32_t _XMax, int32_t _YMin, int32_t _YMax)
{
    uint32_t uBits = 0;
    for (int32_t Value : {_XMin, _XMax, _YMin, _YMax})
        uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(Value));
    _Writer.Bits(uBits, 5);
    for (int32_t Value : {_XMin, _XMax, _YMin, _YMax})
        _Writer.SignedBits(Value, uBits);
    _Writer.Align();
}

void Matrix(CSwfBitWriter& _Writer, const SSwfMatrix& _Matrix)
{
    _Writer.Bits(_Matrix.m_bHasScale ? 1 : 0, 1);
    if (_Matrix.m_bHasScale)
    {
        const uint32_t uBits =
            std::max(CSwfBitWriter::FixedBitsFor(_Matrix.m_dScaleX), CSwfBitWriter::FixedBitsFor(_Matrix.m_dScaleY));
        _Writer.Bits(uBits, 5).FixedBits(_Matrix.m_dScaleX, uBits).FixedBits(_Matrix.m_dScaleY, uBits);
    }
    _Writer.Bits(_Matrix.m_bHasRotate ? 1 : 0, 1);
    if (_Matrix.m_bHasRotate)
    {
        const uint32_t uBits = std::max(CSwfBitWriter::FixedBitsFor(_Matrix.m_dRotateSkew0),
                                        CSwfBitWriter::FixedBitsFor(_Matrix.m_dRotateSkew1));
        _Writer.Bits(uBits, 5).FixedBits(_Matrix.m_dRotateSkew0, uBits).FixedBits(_Matrix.m_dRotateSkew1, uBits);
    }
    uint32_t uBits = 0;
    if (_Matrix.m_TranslateX != 0 || _Matrix.m_TranslateY != 0)
        uBits = std::max(CSwfBitWriter::SignedBitsFor(_Matrix.m_TranslateX),
                         CSwfBitWriter::SignedBitsFor(_Matrix.m_TranslateY));
    _Writer.Bits(uBits, 5).SignedBits(_Matrix.m_TranslateX, uBits).SignedBits(_Matrix.m_TranslateY, uBits);
    _Writer.Align();
}

void ColorTransform(CSwfBitWriter& _Writer, const SSwfColorTransform& _Transform)
{
    uint32_t uBits = 1;
    for (int i = 0; i < 4; ++i)
    {
        if (_Transform.m_bHasMult)
            uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(_Transform.m_Mult[i]));
        if (_Transform.m_bHasAdd)
            uBits = std::max(uBits, CSwfBitWriter::SignedBitsFor(_Transform.m_Add[i]));
    }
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
// The four edges of a rectangle drawn from the origin, after a style change
// that moves there and selects fill style 1 (and line style 1 when asked).
void RectangleRecords(CSwfBitWriter& _Writer, int32_t _Width, int32_t _Height, bool _bLineStyle)
{
    _Writer.Bits(1, 4).Bits(_bLineStyle ? 1 : 0, 4);
    // Style change: StateLineStyle, StateFillStyle1, StateMoveTo.
    _Writer.Bits(0, 1).Bits(_bLineStyle ? 0x0D : 0x05, 5);
    _Writer.Bits(1, 5).SignedBits(0, 1).SignedBits(0, 1);
    _Writer.Bits(1, 1);
    if (_bLineStyle)
        _Writer.Bits(1, 1);
    const uint32_t uBits = std::max({CSwfBitWriter::SignedBitsFor(_Width), CSwfBitWriter::SignedBitsFor(-_Width),
                                     CSwfBitWriter::SignedBitsFor(_Height), CSwfBitWriter::SignedBitsFor(-_Height),
                                     2u});
    const auto Edge = [&](bool _bVertical, int32_t _Delta) {
        // Straight edge, not general, vertical or horizontal.
        _Writer.Bits(1, 1).Bits(1, 1).Bits(uBits - 2, 4).Bits(0, 1).Bits(_bVertical ? 1 : 0, 1);
        _Writer.SignedBits(_Delta, uBits);
    };
    Edge(false, _Width);
    Edge(true, _Height);
    Edge(false, -_Width);
    Edge(true, -_Height);
    _Writer.Bits(0, 6).Align();
}
} // namespace

namespace SwfTag
{
CBytes Make(uint16_t _uCode, const CBytes& _Body, bool _bLongHeader)
{
    CSwfBitWriter Writer;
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

CBytes DefineShapeWithBitmap(uint16_t _uId, uint16_t _uBitmapId, int32_t _Width, int32_t _Height,
                             const SSwfMatrix& _BitmapMatrix)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId);
    SwfRecord::Rect(Writer, 0, _Width, 0, _Height);
    Writer.U8(1).U8(0x41).U16(_uBitmapId);
    SwfRecord::Matrix(Writer, _BitmapMatrix);
    Writer.U8(0);
    RectangleRecords(Writer, _Width, _Height, false);
    return Make(2, Writer.GetBytes());
}

CBytes DefineShapeSolid(uint16_t _uId, int32_t _Width, int32_t _Height)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId);
    SwfRecord::Rect(Writer, 0, _Width, 0, _Height);
    Writer.U8(1).U8(0x00).U8(255).U8(0).U8(0);
    Writer.U8(1).U16(20).U8(0).U8(0).U8(255);
    RectangleRecords(Writer, _Width, _Height, true);
    return Make(2, Writer.GetBytes());
}

CBytes DefineBitsLossless2(uint16_t _uId, uint16_t _uWidth, uint16_t _uHeight, const CBytes& _Pixels)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId).U8(5).U16(_uWidth).U16(_uHeight).Bytes(ZlibCompress(_Pixels));
    return Make(36, Writer.GetBytes(), true);
}

CBytes DefineSprite(uint16_t _uId, uint16_t _uFrameCount, const std::vector<CBytes>& _InnerTags)
{
    CSwfBitWriter Writer;
    Writer.U16(_uId).U16(_uFrameCount);
    for (const CBytes& Tag : _InnerTags)
        Writer.Bytes(Tag);
    Writer.Bytes(End());
    return Make(39, Writer.GetBytes());
}

CBytes PlaceObject2(const SSwfPlaceObject2& _Place)
{
    CSwfBitWriter Writer;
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
    uLongf Size = compressBound(static_cast<uLong>(_Data.size()));
    CBytes Result(Size);
    if (compress2(Result.data(), &Size, _Data.data(), static_cast<uLong>(_Data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    Result.resize(Size);
    return Result;
}

CSwfWriter& CSwfWriter::Add(const CBytes& _Tag)
{
    m_Tags.insert(m_Tags.end(), _Tag.begin(), _Tag.end());
    return *this;
}

CBytes CSwfWriter::Build(bool _bCompressed) const
{
    CSwfBitWriter Rest;
    SwfRecord::Rect(Rest, 0, m_Width, 0, m_Height);
    Rest.U16(m_uFrameRate).U16(m_uFrameCount).Bytes(m_Tags);
    const CBytes Body = Rest.GetBytes();
    CSwfBitWriter Head;
    Head.U8(_bCompressed ? 'C' : 'F').U8('W').U8('S').U8(m_uVersion).U32(static_cast<uint32_t>(8 + Body.size()));
    CBytes File = Head.GetBytes();
    const CBytes Tail = _bCompressed ? ZlibCompress(Body) : Body;
    File.insert(File.end(), Tail.begin(), Tail.end());
    return File;
}
} // namespace TestSupport
