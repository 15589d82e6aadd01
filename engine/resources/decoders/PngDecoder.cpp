#include "engine/resources/decoders/PngDecoder.h"

#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Assert.h"
#include "base/CompressionBuffer.h"

namespace Engine
{
namespace
{
const uint8_t s_PngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr uint32_t ChunkId(char _a, char _b, char _c, char _d)
{
    return (uint32_t(uint8_t(_a)) << 24) | (uint32_t(uint8_t(_b)) << 16) |
           (uint32_t(uint8_t(_c)) << 8) | uint32_t(uint8_t(_d));
}
constexpr uint32_t ChunkIHDR = ChunkId('I', 'H', 'D', 'R');
constexpr uint32_t ChunkIDAT = ChunkId('I', 'D', 'A', 'T');
constexpr uint32_t ChunkIEND = ChunkId('I', 'E', 'N', 'D');

// Signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
constexpr size_t HeaderEnd = 8 + 8 + 13 + 4;
// Length, type and CRC around every chunk's data.
constexpr size_t ChunkOverhead = 12;
// Deflate cannot expand a byte of input into more than 1032 bytes of output
// (a 258-byte match coded in two bits), so image data that claims more is
// short; testing it first keeps a tiny file from reserving a huge image.
constexpr uint64_t MaxInflateRatio = 1032;

enum EColourType : uint8_t
{
    ColourGrey = 0,
    ColourRGB = 2,
    ColourIndexed = 3,
    ColourGreyAlpha = 4,
    ColourRGBA = 6,
};

struct SPngHeader
{
    uint32_t m_Width;
    uint32_t m_Height;
    uint8_t m_Depth;
    uint8_t m_ColourType;
    uint8_t m_CompressionMethod;
    uint8_t m_FilterMethod;
    uint8_t m_InterlaceMethod;
};

uint32_t ReadBigEndian32(const uint8_t* _pBytes)
{
    return (uint32_t(_pBytes[0]) << 24) | (uint32_t(_pBytes[1]) << 16) | (uint32_t(_pBytes[2]) << 8) |
           uint32_t(_pBytes[3]);
}

// Reported at once, or handed to the caller who can say which file it was.
bool Refuse(SPngProblem* _pProblem, const char* _szExpression, const char* _szMessage)
{
    if (_pProblem != nullptr)
        *_pProblem = SPngProblem{_szExpression, _szMessage};
    else
        Base::AssertMsg(false, _szExpression, _szMessage, "", 0);
    return false;
}

inline uint8_t Paeth(int _Left, int _Up, int _UpLeft)
{
    const int DistanceLeft = _Up > _UpLeft ? _Up - _UpLeft : _UpLeft - _Up;
    const int DistanceUp = _Left > _UpLeft ? _Left - _UpLeft : _UpLeft - _Left;
    const int Sum = _Left + _Up - 2 * _UpLeft;
    const int DistanceUpLeft = Sum < 0 ? -Sum : Sum;
    if (DistanceLeft <= DistanceUp && DistanceLeft <= DistanceUpLeft)
        return uint8_t(_Left);
    return uint8_t(DistanceUp <= DistanceUpLeft ? _Up : _UpLeft);
}

#if defined(__SSE2__)
// Sub, Average and Paeth carry a dependency from one pixel to the next, so
// they are vectorised across the channels of one pixel (16-bit lanes), a
// pixel at a time. Pixels of 3 bytes are moved with 3-byte copies so that no
// byte past the row is touched.
template <unsigned BPP>
inline __m128i LoadPixel(const uint8_t* _pBytes)
{
    int Value = 0;
    std::memcpy(&Value, _pBytes, BPP);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(Value), _mm_setzero_si128());
}

template <unsigned BPP>
inline void StorePixel(uint8_t* _pBytes, __m128i _Value)
{
    const int Packed = _mm_cvtsi128_si32(_mm_packus_epi16(_Value, _Value));
    std::memcpy(_pBytes, &Packed, BPP);
}

inline __m128i Absolute16(__m128i _Value)
{
    return _mm_max_epi16(_Value, _mm_sub_epi16(_mm_setzero_si128(), _Value));
}

inline __m128i Select(__m128i _Mask, __m128i _IfSet, __m128i _IfClear)
{
    return _mm_or_si128(_mm_and_si128(_Mask, _IfSet), _mm_andnot_si128(_Mask, _IfClear));
}

template <unsigned BPP>
void UnfilterPixels(uint8_t _Filter, const uint8_t* _pSource, const uint8_t* _pPrior, uint8_t* _pTarget,
                    size_t _Stride)
{
    const __m128i LowByte = _mm_set1_epi16(0xFF);
    __m128i Left = _mm_setzero_si128();
    __m128i UpLeft = _mm_setzero_si128();
    for (size_t i = 0; i + BPP <= _Stride; i += BPP)
    {
        const __m128i Byte = LoadPixel<BPP>(_pSource + i);
        __m128i Predicted;
        if (_Filter == 1)
            Predicted = Left;
        else
        {
            const __m128i Up = LoadPixel<BPP>(_pPrior + i);
            if (_Filter == 3)
                Predicted = _mm_srli_epi16(_mm_add_epi16(Left, Up), 1);
            else
            {
                const __m128i FromUp = _mm_sub_epi16(Up, UpLeft);
                const __m128i FromLeft = _mm_sub_epi16(Left, UpLeft);
                const __m128i DistanceLeft = Absolute16(FromUp);
                const __m128i DistanceUp = Absolute16(FromLeft);
                const __m128i DistanceUpLeft = Absolute16(_mm_add_epi16(FromUp, FromLeft));
                const __m128i Smallest = _mm_min_epi16(DistanceUpLeft, _mm_min_epi16(DistanceLeft, DistanceUp));
                // Ties go to left, then up, then upper-left.
                Predicted = Select(_mm_cmpeq_epi16(Smallest, DistanceLeft), Left,
                                   Select(_mm_cmpeq_epi16(Smallest, DistanceUp), Up, UpLeft));
            }
            UpLeft = Up;
        }
        Left = _mm_and_si128(_mm_add_epi16(Byte, Predicted), LowByte);
        StorePixel<BPP>(_pTarget + i, Left);
    }
}
#endif

// Reverses one row's filter from _pSource into _pTarget. _pPrior is the
// previous reconstructed row (all zero above the first row). Each byte is
// read before the target byte at its position is written, and predictors
// read only target bytes, so the target may lie at or before the source.
template <unsigned BPP>
void UnfilterRow(uint8_t _Filter, const uint8_t* _pSource, const uint8_t* _pPrior, uint8_t* _pTarget,
                 size_t _Stride)
{
#if defined(__SSE2__)
    if constexpr (BPP >= 3)
    {
        if (_Filter == 1 || _Filter == 3 || _Filter == 4)
        {
            UnfilterPixels<BPP>(_Filter, _pSource, _pPrior, _pTarget, _Stride);
            return;
        }
    }
#endif
    switch (_Filter)
    {
    case 1: // Sub
        for (size_t i = 0; i < BPP && i < _Stride; ++i)
            _pTarget[i] = _pSource[i];
        for (size_t i = BPP; i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + _pTarget[i - BPP]);
        break;
    case 2: // Up
        for (size_t i = 0; i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + _pPrior[i]);
        break;
    case 3: // Average
        for (size_t i = 0; i < BPP && i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + (_pPrior[i] >> 1));
        for (size_t i = BPP; i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + ((unsigned(_pTarget[i - BPP]) + _pPrior[i]) >> 1));
        break;
    case 4: // Paeth
        for (size_t i = 0; i < BPP && i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + _pPrior[i]);
        for (size_t i = BPP; i < _Stride; ++i)
            _pTarget[i] = uint8_t(_pSource[i] + Paeth(_pTarget[i - BPP], _pPrior[i], _pPrior[i - BPP]));
        break;
    default: // 0, and unknown types, which are taken as no filter
        if (_pTarget != _pSource)
            std::memmove(_pTarget, _pSource, _Stride);
        break;
    }
}

using UnfilterFunction = void (*)(uint8_t, const uint8_t*, const uint8_t*, uint8_t*, size_t);

UnfilterFunction GetUnfilter(unsigned _BytesPerPixel)
{
    switch (_BytesPerPixel)
    {
    case 1:
        return &UnfilterRow<1>;
    case 2:
        return &UnfilterRow<2>;
    case 3:
        return &UnfilterRow<3>;
    default:
        return &UnfilterRow<4>;
    }
}

// Rows whose layout is the texture's are reconstructed in place and moved
// down over the filter bytes as they go: row y is written y + 1 bytes before
// where it was read, so no byte is overwritten before it has been read.
void UnfilterInPlace(uint8_t* _pData, const SPngHeader& _Header, unsigned _BytesPerPixel)
{
    const size_t Stride = size_t(_Header.m_Width) * _BytesPerPixel;
    const UnfilterFunction Unfilter = GetUnfilter(_BytesPerPixel);
    const std::vector<uint8_t> ZeroRow(Stride, 0);
    const uint8_t* pPrior = ZeroRow.data();
    for (uint32_t y = 0; y < _Header.m_Height; ++y)
    {
        const uint8_t* pRow = _pData + size_t(y) * (Stride + 1);
        uint8_t* pTarget = _pData + size_t(y) * Stride;
        Unfilter(pRow[0], pRow + 1, pPrior, pTarget, Stride);
        pPrior = pTarget;
    }
}

// Grey rows are reconstructed at their own width, then each grey value is
// repeated into R, G and B; alpha follows as it is.
void UnfilterGrey(const uint8_t* _pFiltered, const SPngHeader& _Header, bool _bAlpha, uint8_t* _pPixels)
{
    const unsigned BytesPerPixel = _bAlpha ? 2 : 1;
    const unsigned OutBytesPerPixel = _bAlpha ? 4 : 3;
    const size_t Stride = size_t(_Header.m_Width) * BytesPerPixel;
    const UnfilterFunction Unfilter = GetUnfilter(BytesPerPixel);
    std::vector<uint8_t> Rows(2 * Stride, 0);
    uint8_t* pPrior = Rows.data();
    uint8_t* pCurrent = Rows.data() + Stride;
    for (uint32_t y = 0; y < _Header.m_Height; ++y)
    {
        const uint8_t* pRow = _pFiltered + size_t(y) * (Stride + 1);
        Unfilter(pRow[0], pRow + 1, pPrior, pCurrent, Stride);
        uint8_t* pOut = _pPixels + size_t(y) * _Header.m_Width * OutBytesPerPixel;
        for (uint32_t x = 0; x < _Header.m_Width; ++x)
        {
            const uint8_t* pIn = pCurrent + size_t(x) * BytesPerPixel;
            pOut[0] = pOut[1] = pOut[2] = pIn[0];
            if (_bAlpha)
                pOut[3] = pIn[1];
            pOut += OutBytesPerPixel;
        }
        std::swap(pPrior, pCurrent);
    }
}

bool ReadHeader(const uint8_t* _pData, SPngHeader& _Header, SPngProblem* _pProblem)
{
    for (size_t i = 0; i < sizeof(s_PngSignature); ++i)
    {
        if (_pData[i] != s_PngSignature[i])
            return Refuse(_pProblem, "pngHeader[i] == fileHeader[i]", "Incorrect header for a PNG");
    }
    if (ReadBigEndian32(_pData + 8) != 13 || ReadBigEndian32(_pData + 12) != ChunkIHDR)
        return Refuse(_pProblem, "chunk.m_Type == IHDR && chunk.m_Length == 13", "PNG does not start with its header chunk");

    const uint8_t* pFields = _pData + 16;
    _Header.m_Width = ReadBigEndian32(pFields);
    _Header.m_Height = ReadBigEndian32(pFields + 4);
    _Header.m_Depth = pFields[8];
    _Header.m_ColourType = pFields[9];
    _Header.m_CompressionMethod = pFields[10];
    _Header.m_FilterMethod = pFields[11];
    _Header.m_InterlaceMethod = pFields[12];

    if (_Header.m_Depth != 8)
        return Refuse(_pProblem, "header.m_Depth == 8", "Unhandled PNG format");
    if (_Header.m_ColourType == ColourIndexed)
        return Refuse(_pProblem, "0", "Indexed PNG not handled");
    if (_Header.m_ColourType != ColourGrey && _Header.m_ColourType != ColourRGB &&
        _Header.m_ColourType != ColourGreyAlpha && _Header.m_ColourType != ColourRGBA)
        return Refuse(_pProblem, "header.m_ColourType is 0, 2, 4 or 6", "Unhandled PNG format");
    if (_Header.m_InterlaceMethod != 0)
        return Refuse(_pProblem, "header.m_InterlaceMethod == 0", "Interlaced PNG are not handled");
    if (_Header.m_FilterMethod != 0)
        return Refuse(_pProblem, "header.m_FilterMethod == 0", "Filter method on PNG is not handled");
    if (_Header.m_CompressionMethod != 0)
        return Refuse(_pProblem, "header.m_CompressionMethod == 0", "Compression method on PNG is not handled");
    if (_Header.m_Width == 0 || _Header.m_Height == 0 || _Header.m_Width > PngMaxDimension ||
        _Header.m_Height > PngMaxDimension)
        return Refuse(_pProblem, "header.m_Width and header.m_Height in 1..16384", "PNG dimensions out of range");
    return true;
}

// Gathers the data of every IDAT chunk in file order, up to IEND. Chunks that
// run past the data, and data that ends before IEND, refuse the file. The
// chunks are walked twice so that the data is copied once, into a buffer of
// its final size.
bool GatherImageData(const Base::CBuffer& _Data, Base::CBuffer& _Compressed, SPngProblem* _pProblem)
{
    const uint8_t* pData = _Data.GetData();
    const size_t Size = _Data.GetSize();
    size_t ImageDataSize = 0;
    size_t Position = HeaderEnd;
    for (;;)
    {
        if (Size - Position < ChunkOverhead)
            return Refuse(_pProblem, "chunk.m_Type == IEND", "PNG data ends without IEND");
        const uint32_t Length = ReadBigEndian32(pData + Position);
        const uint32_t Type = ReadBigEndian32(pData + Position + 4);
        if (Length > Size - Position - ChunkOverhead)
            return Refuse(_pProblem, "chunk.m_Length <= remaining", "PNG chunk runs past the end of the data");
        if (Type == ChunkIDAT)
            ImageDataSize += Length;
        Position += ChunkOverhead + Length;
        if (Type == ChunkIEND)
            break;
    }

    _Compressed.Reserve(ImageDataSize);
    for (Position = HeaderEnd;;)
    {
        const uint32_t Length = ReadBigEndian32(pData + Position);
        const uint32_t Type = ReadBigEndian32(pData + Position + 4);
        if (Type == ChunkIDAT)
            _Compressed.Append(pData + Position + 8, Length);
        if (Type == ChunkIEND)
            return true;
        Position += ChunkOverhead + Length;
    }
}
} // namespace

bool ReadPngSize(const Base::CBuffer& _Data, uint32_t& _uWidth, uint32_t& _uHeight)
{
    const uint8_t* pData = _Data.GetData();
    if (_Data.GetSize() < HeaderEnd || std::memcmp(pData, s_PngSignature, sizeof(s_PngSignature)) != 0 ||
        ReadBigEndian32(pData + 8) != 13 || ReadBigEndian32(pData + 12) != ChunkIHDR)
        return false;
    _uWidth = ReadBigEndian32(pData + 16);
    _uHeight = ReadBigEndian32(pData + 20);
    return true;
}

bool DecodePng(const Base::CBuffer& _Data, CImageDescription& _Description, Base::CBuffer& _Pixels,
               SPngProblem* _pProblem)
{
    if (_Data.GetSize() < HeaderEnd)
    {
        if (_pProblem != nullptr)
            *_pProblem = SPngProblem{"_Data.GetSize() >= 33", "PNG data is too short to hold its header"};
        return false;
    }
    SPngHeader Header;
    if (!ReadHeader(_Data.GetData(), Header, _pProblem))
        return false;

    const bool bGrey = Header.m_ColourType == ColourGrey || Header.m_ColourType == ColourGreyAlpha;
    const bool bAlpha = Header.m_ColourType == ColourRGBA || Header.m_ColourType == ColourGreyAlpha;
    const unsigned FileBytesPerPixel = (bGrey ? 1 : 3) + (bAlpha ? 1 : 0);

    Base::CBuffer Compressed;
    if (!GatherImageData(_Data, Compressed, _pProblem))
        return false;

    // Dimensions are capped, so these fit in 32 bits; they are computed wide.
    const uint64_t ExpectedSize = (uint64_t(Header.m_Width) * FileBytesPerPixel + 1) * Header.m_Height;
    if (ExpectedSize > (uint64_t(Compressed.GetSize()) + 1) * MaxInflateRatio)
        return Refuse(_pProblem, "inflatedSize == expectedSize", "PNG image data is too short");

    Base::CCompressionBuffer Inflater;
    Inflater.SetCompressedData(std::move(Compressed), uint32_t(ExpectedSize));
    if (!Inflater.Uncompress())
    {
        // The inflater has reported zlib's refusal in its own words.
        if (_pProblem != nullptr)
            *_pProblem = SPngProblem{"err == Z_OK", "PNG image data cannot be inflated"};
        return false;
    }
    if (Inflater.GetUncompressedSize() != ExpectedSize)
        return Refuse(_pProblem, "inflatedSize == expectedSize", "PNG image data is too short");

    CImageDescription Description;
    Description.m_Width = Header.m_Width;
    Description.m_Height = Header.m_Height;
    Description.m_Format = bAlpha ? ImageFormatRGBA : ImageFormatRGB;
    const size_t PixelSize = size_t(Header.m_Width) * Header.m_Height * Description.GetBytesPerPixel();

    Base::CBuffer Pixels;
    if (bGrey)
    {
        Pixels.Resize(PixelSize);
        UnfilterGrey(Inflater.GetData().GetData(), Header, bAlpha, Pixels.GetData());
    }
    else
    {
        // The inflated rows become the pixels: no second image-sized buffer.
        std::swap(Pixels, Inflater.GetModifiableData());
        UnfilterInPlace(Pixels.GetData(), Header, FileBytesPerPixel);
        Pixels.Resize(PixelSize);
    }

    _Description = Description;
    _Pixels = std::move(Pixels);
    return true;
}
} // namespace Engine
