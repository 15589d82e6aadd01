// The engine's own PNG decoder: walks the chunks, inflates the image data
// through the compression buffer and reverses the row filters, giving rows of
// 8-bit RGB or RGBA that a texture is created from. Grey images are widened to
// RGB and grey-alpha to RGBA; other layouts are reported and refused.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "engine/resources/decoders/ImageDescription.h"

namespace Engine
{
// Sides beyond this are refused before anything is allocated for them.
constexpr uint32_t PngMaxDimension = 16384;

// Why a file was refused: the check that failed and what it means.
struct SPngProblem
{
    const char* m_szExpression = nullptr;
    const char* m_szMessage = nullptr;
};

// Decodes a whole PNG file held in memory. On success fills the description
// and the pixel rows (top to bottom) and returns true. A file too short to
// hold its header chunk is ignored without a report; every other refusal is
// reported as an assertion. With _pProblem every refusal, a short file's
// included, is put there instead, for a caller that knows the file's name.
// The outputs are left as they were on failure.
bool DecodePng(const Base::CBuffer& _Data, CImageDescription& _Description, Base::CBuffer& _Pixels,
               SPngProblem* _pProblem = nullptr);

// The image's width and height as its header chunk gives them, read without
// decoding anything and without a report; false when the data does not
// start with a PNG signature and header chunk.
bool ReadPngSize(const Base::CBuffer& _Data, uint32_t& _uWidth, uint32_t& _uHeight);
} // namespace Engine
