/*
 * Turns raw pixel bytes into PNG files in memory. FilterRows replaces bytes by their difference
 * from a prediction, Zlib packs the rows, and Chunk wraps data with length, type and CRC. CFile
 * starts with the signature and appends pieces in the order of the calls, so that order is the
 * layout of the file. The steps do not compare header and data: MakeFile needs pixels that match
 * its header, while a test may join pieces that disagree on purpose.
 */
#include "tests/engine/resources/decoders/PngFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace TestPng
{
namespace
{
void StoreBigEndian32(uint8_t* _pOut, uint32_t _Value)
{
    for (int i = 0; i < 4; ++i)
        _pOut[i] = uint8_t(_Value >> (24 - 8 * i));
}

// Picks whichever of left, up and upper left lies nearest to a + b - c. For 10, 20, 10 that sum is
// 20, the distances are 10, 0, 10, and up (20) wins.
uint8_t PaethPredictor(int _a, int _b, int _c)
{
    const int p = _a + _b - _c;
    const int pa = std::abs(p - _a), pb = std::abs(p - _b), pc = std::abs(p - _c);
    // Ties go to left, then up, then upper left. A decoder resolves them in the same order, so
    // another order here would restore other pixels.
    if (pa <= pb && pa <= pc)
        return uint8_t(_a);
    return uint8_t(pb <= pc ? _b : _c);
}
} // namespace

// Counts one byte per channel, which holds for a depth of 8; the depth field is not looked at.
unsigned BytesPerPixel(uint8_t _ColourType)
{
    switch (_ColourType)
    {
    case 0:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

Bytes RandomPixels(const CHeader& _Header, unsigned _Seed)
{
    std::mt19937 Random(_Seed);
    Bytes Pixels(size_t(_Header.m_Width) * _Header.m_Height * BytesPerPixel(_Header.m_ColourType));
    for (uint8_t& Byte : Pixels)
        Byte = uint8_t(Random());
    return Pixels;
}

Bytes FilterRows(const CHeader& _Header, const Bytes& _Pixels, const Bytes& _Filters)
{
    const size_t Bpp = BytesPerPixel(_Header.m_ColourType);
    const size_t Stride = _Header.m_Width * Bpp;
    Bytes Out;
    for (size_t y = 0; y < _Header.m_Height; ++y)
    {
        // The filters repeat down the picture: {0, 1} gives rows 0 and 2 filter 0. The list must
        // not be empty, since its size is the divisor.
        const uint8_t Filter = _Filters[y % _Filters.size()];
        Out.push_back(Filter);
        const uint8_t* pRow = _Pixels.data() + y * Stride;
        const uint8_t* pPrior = y > 0 ? pRow - Stride : nullptr;
        for (size_t i = 0; i < Stride; ++i)
        {
            // Left is one whole pixel back, so red is predicted from red. Neighbours outside the
            // picture count as 0.
            const int Left = i >= Bpp ? pRow[i - Bpp] : 0;
            const int Up = pPrior ? pPrior[i] : 0;
            const int UpLeft = pPrior && i >= Bpp ? pPrior[i - Bpp] : 0;
            int Predicted = 0;
            switch (Filter)
            {
            case 1:
                Predicted = Left;
                break;
            case 2:
                Predicted = Up;
                break;
            case 3:
                Predicted = (Left + Up) / 2;
                break;
            case 4:
                Predicted = PaethPredictor(Left, Up, UpLeft);
                break;
            default:
                break;
            }
            // The difference wraps modulo 256: 10 - 200 is stored as 66, and the decoder's 66 +
            // 200 = 266 wraps back to 10.
            Out.push_back(uint8_t(pRow[i] - Predicted));
        }
    }
    return Out;
}

Bytes Zlib(const Bytes& _Data)
{
    // Room for the worst case; compress then sets Size to the bytes written, and the buffer is cut
    // to that.
    uLongf Size = compressBound(_Data.size());
    Bytes Out(Size);
    compress(Out.data(), &Size, _Data.data(), _Data.size());
    Out.resize(Size);
    return Out;
}

Bytes HeaderData(const CHeader& _Header)
{
    Bytes Data(13);
    StoreBigEndian32(&Data[0], _Header.m_Width);
    StoreBigEndian32(&Data[4], _Header.m_Height);
    Data[8] = _Header.m_Depth;
    Data[9] = _Header.m_ColourType;
    Data[10] = _Header.m_CompressionMethod;
    Data[11] = _Header.m_FilterMethod;
    Data[12] = _Header.m_InterlaceMethod;
    return Data;
}

Bytes Chunk(const std::string& _strType, const Bytes& _Data)
{
    // 12 is four bytes each for length, type and CRC.
    Bytes Out(12 + _Data.size());
    StoreBigEndian32(&Out[0], uint32_t(_Data.size()));
    std::copy_n(_strType.begin(), 4, Out.begin() + 4);
    std::copy(_Data.begin(), _Data.end(), Out.begin() + 8);
    // The CRC covers type and data but not the length, hence the start at byte 4.
    StoreBigEndian32(&Out[8 + _Data.size()], uint32_t(crc32(0, &Out[4], uInt(4 + _Data.size()))));
    return Out;
}

Bytes CFile::Signature()
{
    return {137, 80, 78, 71, 13, 10, 26, 10};
}

CFile& CFile::Append(const Bytes& _Bytes)
{
    m_Bytes.insert(m_Bytes.end(), _Bytes.begin(), _Bytes.end());
    return *this;
}

CFile& CFile::AddImageData(const Bytes& _Compressed, size_t _ChunkSize, const Bytes& _Between)
{
    // 20 bytes with a chunk size of 8 give chunks of 8, 8 and 4. The chunk size must not be 0, or
    // Offset would never advance; empty data gives no chunk.
    for (size_t Offset = 0; Offset < _Compressed.size(); Offset += _ChunkSize)
    {
        if (Offset > 0 && !_Between.empty())
            Append(_Between);
        const size_t End = std::min(_Compressed.size(), Offset + _ChunkSize);
        Add("IDAT", Bytes(_Compressed.begin() + Offset, _Compressed.begin() + End));
    }
    return *this;
}

Bytes MakeFile(const CHeader& _Header, const Bytes& _Pixels, const Bytes& _Filters)
{
    CFile File;
    File.Add("IHDR", HeaderData(_Header));
    // Larger than any real data, so a single IDAT results, and Offset + _ChunkSize cannot wrap.
    File.AddImageData(Zlib(FilterRows(_Header, _Pixels, _Filters)), size_t(-1) / 2);
    return File.End().Get();
}
} // namespace TestPng
