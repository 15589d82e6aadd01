// Builds PNG files for the decoder tests from raw rows: chosen filter bytes,
// zlib-compressed data cut into IDAT chunks, extra chunks where a test wants
// them. Every file is made in the test; none is committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Buffer.h"

namespace TestPng
{
using Bytes = std::vector<uint8_t>;

struct CHeader
{
    uint32_t m_Width = 1;
    uint32_t m_Height = 1;
    uint8_t m_Depth = 8;
    uint8_t m_ColourType = 6;
    uint8_t m_CompressionMethod = 0;
    uint8_t m_FilterMethod = 0;
    uint8_t m_InterlaceMethod = 0;
};

unsigned BytesPerPixel(uint8_t _ColourType);

// Pixels in the file's own layout, every byte drawn from the seed.
Bytes RandomPixels(const CHeader& _Header, unsigned _Seed);

// Applies filter _Filters[y % size] to row y and puts the filter byte before
// each row: the uncompressed image data of the file.
Bytes FilterRows(const CHeader& _Header, const Bytes& _Pixels, const Bytes& _Filters);

Bytes Zlib(const Bytes& _Data);
Bytes HeaderData(const CHeader& _Header);

// One chunk with its length and CRC.
Bytes Chunk(const std::string& _strType, const Bytes& _Data);

class CFile
{
public:
    CFile() { Append(Signature()); }
    static Bytes Signature();
    CFile& Append(const Bytes& _Bytes);
    CFile& Add(const std::string& _strType, const Bytes& _Data) { return Append(Chunk(_strType, _Data)); }
    // Cuts the data into IDAT chunks of at most _ChunkSize bytes; between two
    // of them goes _Between (a whole chunk) when it is not empty.
    CFile& AddImageData(const Bytes& _Compressed, size_t _ChunkSize, const Bytes& _Between = {});
    CFile& End() { return Add("IEND", {}); }
    const Bytes& Get() const { return m_Bytes; }
    Base::CBuffer GetBuffer() const { return Base::CBuffer(m_Bytes.data(), m_Bytes.size()); }

private:
    Bytes m_Bytes;
};

// A complete file: header, the filtered and compressed pixels in one IDAT, IEND.
Bytes MakeFile(const CHeader& _Header, const Bytes& _Pixels, const Bytes& _Filters);
} // namespace TestPng
