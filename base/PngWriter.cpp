/*
 * Encodes 8-bit RGB or RGBA pixels as a PNG held in memory. Each row is filtered against the
 * unfiltered row above it, the filtered rows are compressed as one zlib stream, and that stream is
 * framed in chunks behind the signature. The caller's buffer is assigned only at the end, so a
 * refused or failed call leaves it unchanged.
 */
#include "base/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Buffer.h"
#include "base/CRC32.h"

namespace Base
{
namespace
{
void AppendBigEndian(std::vector<uint8_t>& _Out, uint32_t _uValue)
{
    _Out.push_back(uint8_t(_uValue >> 24));
    _Out.push_back(uint8_t(_uValue >> 16));
    _Out.push_back(uint8_t(_uValue >> 8));
    _Out.push_back(uint8_t(_uValue));
}

// The length counts the data alone, but the CRC covers type and data, so TypeAt is taken after the
// length is written. _pData may be null when _Length is 0.
void AppendChunk(std::vector<uint8_t>& _Out, const char* _szType, const uint8_t* _pData, size_t _Length)
{
    AppendBigEndian(_Out, uint32_t(_Length));
    const size_t TypeAt = _Out.size();
    _Out.insert(_Out.end(), _szType, _szType + 4);
    if (_Length)
        _Out.insert(_Out.end(), _pData, _pData + _Length);
    AppendBigEndian(_Out, CCRC32::Compute(_Out.data() + TypeAt, 4 + _Length));
}

// Picks the neighbour nearest to A + B - C. Ties prefer A, then B, and decoders repeat that order,
// so the comparisons must keep it. For 10, 20, 15 the estimate is 15, the distances are 5, 5, 0,
// and C wins.
uint8_t Paeth(int _A, int _B, int _C)
{
    const int p = _A + _B - _C;
    const int pa = std::abs(p - _A), pb = std::abs(p - _B), pc = std::abs(p - _C);
    if (pa <= pb && pa <= pc)
        return uint8_t(_A);
    return uint8_t(pb <= pc ? _B : _C);
}

// Filters one row with every filter type and keeps the one whose bytes,
// read as signed, sum smallest (the usual heuristic).
void FilterRow(const uint8_t* _pRow, const uint8_t* _pPrevious, size_t _Length, unsigned _uBpp,
               std::vector<uint8_t>& _Out, std::vector<uint8_t>& _Scratch)
{
    _Scratch.resize(_Length);
    size_t BestCost = SIZE_MAX;
    uint8_t BestType = 0;
    std::vector<uint8_t> Best(_Length);
    for (uint8_t Type = 0; Type < 5; ++Type)
    {
        size_t Cost = 0;
        for (size_t i = 0; i < _Length; ++i)
        {
            // Left means the same channel one pixel back, hence _uBpp. Neighbours outside the
            // image count as 0.
            const int a = i >= _uBpp ? _pRow[i - _uBpp] : 0;
            const int b = _pPrevious ? _pPrevious[i] : 0;
            const int c = (_pPrevious && i >= _uBpp) ? _pPrevious[i - _uBpp] : 0;
            uint8_t Predictor = 0;
            switch (Type)
            {
            case 1:
                Predictor = uint8_t(a);
                break;
            case 2:
                Predictor = uint8_t(b);
                break;
            case 3:
                Predictor = uint8_t((a + b) / 2);
                break;
            case 4:
                Predictor = Paeth(a, b, c);
                break;
            default:
                break;
            }
            // Wraps modulo 256, which decoding undoes: 3 - 5 is stored as 254 and costs 2.
            const uint8_t Value = uint8_t(_pRow[i] - Predictor);
            _Scratch[i] = Value;
            Cost += Value < 128 ? Value : 256 - Value;
        }
        // Strictly less, so the lower filter type wins a tie.
        if (Cost < BestCost)
        {
            BestCost = Cost;
            BestType = Type;
            Best.swap(_Scratch);
            _Scratch.resize(_Length);
        }
    }
    _Out.push_back(BestType);
    _Out.insert(_Out.end(), Best.begin(), Best.end());
}
} // namespace

bool CPngWriter::Encode(const uint8_t* _pPixels, uint32_t _uWidth, uint32_t _uHeight, uint32_t _uPitch,
                        ColorType _Type, CBuffer& _Out)
{
    const unsigned uBpp = _Type == ColorType::RGBA ? 4 : 3;
    // The row size is computed in 64 bits so that a large width cannot wrap and pass the pitch
    // test.
    if (!_pPixels || _uWidth == 0 || _uHeight == 0 || _uWidth > MaxSize || _uHeight > MaxSize ||
        uint64_t(_uPitch) < uint64_t(_uWidth) * uBpp)
        return false;
    const size_t RowBytes = size_t(_uWidth) * uBpp;

    std::vector<uint8_t> Filtered;
    // The extra byte per row holds its filter type.
    Filtered.reserve((RowBytes + 1) * _uHeight);
    std::vector<uint8_t> Scratch;
    for (uint32_t y = 0; y < _uHeight; ++y)
        FilterRow(_pPixels + size_t(y) * _uPitch, y ? _pPixels + size_t(y - 1) * _uPitch : nullptr, RowBytes,
                  uBpp, Filtered, Scratch);

    // Goes in as the capacity and comes back as the length written, so the code below must use it
    // rather than Compressed.size().
    uLongf CompressedSize = compressBound(uLong(Filtered.size()));
    std::vector<uint8_t> Compressed(CompressedSize);
    if (compress2(Compressed.data(), &CompressedSize, Filtered.data(), uLong(Filtered.size()), 6) != Z_OK)
        return false;

    std::vector<uint8_t> File = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> Header;
    AppendBigEndian(Header, _uWidth);
    AppendBigEndian(Header, _uHeight);
    Header.push_back(8);              // bits per channel
    Header.push_back(uint8_t(_Type)); // colour type
    Header.push_back(0);              // deflate
    Header.push_back(0);              // adaptive filtering
    Header.push_back(0);              // no interlace
    AppendChunk(File, "IHDR", Header.data(), Header.size());
    // Large images are split into IDAT chunks of at most 1 MiB.
    const size_t ChunkLimit = 1u << 20;
    // The pieces continue one zlib stream, so they must stay in order: 2.5 MiB becomes chunks of
    // 1, 1 and 0.5 MiB.
    for (size_t At = 0; At < CompressedSize; At += ChunkLimit)
        AppendChunk(File, "IDAT", Compressed.data() + At, std::min<size_t>(ChunkLimit, CompressedSize - At));
    AppendChunk(File, "IEND", nullptr, 0);
    _Out.Assign(File.data(), File.size());
    return true;
}
} // namespace Base
