/*
 * Gives the back ends' image classes their shared size and format, with pixel operations that fail
 * until overridden, and converts 4-byte pixel buffers in place. The conversions don't look at a
 * format, so the caller must pick the one that matches the byte order.
 */
#include "engine/render/TextureData.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/Buffer.h"

namespace Engine
{
uint32_t GetBytesPerPixel(TextureFormat::Value _Format)
{
    switch (_Format)
    {
    case TextureFormat::RGB:
        return 3;
    case TextureFormat::ARGB:
    case TextureFormat::RGBA:
        return 4;
    }
    Base::Assert(false, "0", "", 0);
    return 1;
}

void ReverseBytes(Base::CBuffer& _Buffer)
{
    Base::Assert(_Buffer.GetSize() % 4 == 0, "m_Buffer.GetSize() % 4 == 0", "", 0);
    uint8_t* pBytes = _Buffer.GetData();
    // Comparing i + 4 with the size leaves an incomplete last pixel untouched: of 10 bytes, 8 are
    // converted.
    for (size_t i = 0; i + 4 <= _Buffer.GetSize(); i += 4)
    {
        std::swap(pBytes[i], pBytes[i + 3]);
        std::swap(pBytes[i + 1], pBytes[i + 2]);
    }
}

void SwapRedBlue(Base::CBuffer& _Buffer)
{
    Base::Assert(_Buffer.GetSize() % 4 == 0, "m_Buffer.GetSize() % 4 == 0", "", 0);
    uint8_t* pBytes = _Buffer.GetData();
    for (size_t i = 0; i + 4 <= _Buffer.GetSize(); i += 4)
    {
        std::swap(pBytes[i], pBytes[i + 2]);
    }
}

void UnpremultiplyAlpha(Base::CBuffer& _Buffer)
{
    uint8_t* pBytes = _Buffer.GetData();
    for (size_t i = 0; i + 4 <= _Buffer.GetSize(); i += 4)
    {
        const uint8_t uAlpha = pBytes[i];
        // Alpha 0 would divide by zero, and the original colour can't be recovered from it.
        if (uAlpha == 0)
        {
            continue;
        }
        const float fScale = 255.0f / static_cast<float>(uAlpha);
        for (size_t c = 1; c < 4; ++c)
        {
            // Adding 0.5 makes the truncating cast round to nearest, and the minimum holds colours
            // above their alpha at 255. With alpha 51 the scale is 5: 20 becomes 100, while 60
            // would give 300 and becomes 255.
            const float fValue = std::min(255.0f, static_cast<float>(pBytes[i + c]) * fScale + 0.5f);
            pBytes[i + c] = static_cast<uint8_t>(fValue);
        }
    }
}

bool CTextureData::Create(const CUInt2& _Size, TextureFormat::Value _Format)
{
    // Size and format are stored even though the result is false, which here means that no pixels
    // exist.
    Init(_Size, _Format);
    return false;
}

bool CTextureData::CopyRect(CTextureData* /*_pDest*/, const CPixelRect* /*_pDestRect*/,
                            const CPixelRect* /*_pSrcRect*/)
{
    return false;
}

bool CTextureData::WritePixels(const CPixelRect& /*_Rect*/, const Base::CBuffer& /*_Pixels*/)
{
    return false;
}

bool CTextureData::Save(Base::IBinaryStreamWriter* /*_pWriter*/)
{
    return false;
}

bool CTextureData::SaveToFile(const Base::CString& /*_strFileName*/)
{
    return false;
}

void CTextureData::Init(const CUInt2& _Size, TextureFormat::Value _Format)
{
    m_Width = _Size.x;
    m_Height = _Size.y;
    m_Format = _Format;
}
} // namespace Engine
