/*
 * Copies, scales and saves surfaces, using 0xAARRGGBB as the common form between formats. A copy
 * reads its source rectangle through ReadPixel into a buffer, then filters from there and stores
 * through WritePixel, which converts to the destination's format. Saving runs in two stages: the
 * rectangle is encoded as PNG in memory, and only a complete image goes on to the file writer.
 * Both paths refuse locked surfaces up front, because the pixel methods do not look at the lock.
 */
#include "platform/d3d9/SurfaceTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/File.h"
#include "base/PngWriter.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"

namespace Platform::D3D9
{
namespace
{
// Right and bottom are exclusive, so an empty rectangle fails. _Out is filled in even on failure
// and may be used only after true.
bool ResolveRect(const CSurface& _Surface, const CRect* _pRect, CRect& _Out)
{
    if (!_pRect)
    {
        _Out = {0, 0, int32_t(_Surface.GetWidth()), int32_t(_Surface.GetHeight())};
        return true;
    }
    _Out = *_pRect;
    return _Out.m_Left >= 0 && _Out.m_Top >= 0 && _Out.m_Left < _Out.m_Right && _Out.m_Top < _Out.m_Bottom &&
           _Out.m_Right <= int32_t(_Surface.GetWidth()) && _Out.m_Bottom <= int32_t(_Surface.GetHeight());
}

// Blends each byte separately; adding 128 rounds to nearest. For 10 and 20 with weight 64: (10 *
// 192 + 20 * 64 + 128) >> 8 = 13. Weight 256 gives _B exactly, and no sum exceeds 255 after the
// shift, so nothing spills into the next channel.
uint32_t LerpColor(uint32_t _A, uint32_t _B, uint32_t _uWeight) // weight 0..256 towards _B
{
    uint32_t Out = 0;
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        const uint32_t a = (_A >> Shift) & 0xFF, b = (_B >> Shift) & 0xFF;
        Out |= ((a * (256 - _uWeight) + b * _uWeight + 128) >> 8) << Shift;
    }
    return Out;
}

bool WriteWholeFile(const std::string& _strName, const Base::CBuffer& _Data)
{
    // The file is made new under a name of its own beside the target, so
    // whatever stands in the folder already (a link, a named pipe, another
    // writer's file) is neither written through, waited on nor clobbered;
    // only the finished file takes the target's name.
    const size_t Slash = _strName.rfind('/');
    // The temporary file must share the target's directory, since rename cannot cross file
    // systems. "out/a.png" splits into "out" and "a.png"; a slash at position 0 keeps "/" as the
    // directory.
    const std::string strDir = Slash == std::string::npos ? "." : _strName.substr(0, Slash == 0 ? 1 : Slash);
    const std::string strBase = Slash == std::string::npos ? _strName : _strName.substr(Slash + 1);
    std::string strTemp = (Slash == std::string::npos ? std::string() : _strName.substr(0, Slash + 1)) +
                          Base::TemporaryBaseName(strDir, strBase);
    // mkostemp writes the chosen name back into strTemp, which the later rename and unlink depend
    // on.
    const int Fd = ::mkostemp(strTemp.data(), O_CLOEXEC);
    if (Fd < 0)
        return false;
    // The umask can only be read by setting it, so it is put back at once. mkostemp creates files
    // as 0600; this widens the mode to what the umask allows: 022 gives 0644, 077 stays 0600.
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Fd, 0644 & ~Mask);
    const uint8_t* p = _Data.GetData();
    size_t Left = _Data.GetSize();
    bool bOk = true;
    while (Left > 0)
    {
        // write may take only part of the data, so the loop advances by what was accepted.
        const ssize_t Written = ::write(Fd, p, Left);
        if (Written < 0)
        {
            if (errno == EINTR)
                continue;
            bOk = false;
            break;
        }
        p += Written;
        Left -= size_t(Written);
    }
    // The data is flushed before the rename, so that the final name does not come to stand for
    // contents still unwritten after a crash.
    bOk = bOk && ::fsync(Fd) == 0;
    // close stands first in the expression so that it runs even when an earlier step failed.
    bOk = (::close(Fd) == 0) && bOk;
    // rename replaces an existing target in one step. If anything failed, the target is left as it
    // was and the temporary file is removed.
    if (bOk && std::rename(strTemp.c_str(), _strName.c_str()) == 0)
        return true;
    ::unlink(strTemp.c_str());
    return false;
}
} // namespace

Result CSurfaceTools::CreateTexture(CDevice* _pDevice, uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels,
                                    uint32_t _uUsage, Format _Format, Pool _Pool, CTexture** _ppTexture)
{
    if (!_pDevice)
        return Results::InvalidCall;
    return _pDevice->CreateTexture(_uWidth, _uHeight, _uLevels == 0 ? 1 : _uLevels, _uUsage, _Format, _Pool,
                                   _ppTexture);
}

Result CSurfaceTools::LoadSurfaceFromSurface(CSurface* _pDest, const CRect* _pDestRect, CSurface* _pSrc,
                                             const CRect* _pSrcRect, uint32_t _uFilter, uint32_t _uColorKey)
{
    if (!_pDest || !_pSrc || _pDest->IsLocked() || _pSrc->IsLocked())
        return Results::InvalidCall;
    if (_uFilter != CopyFilter::None && _uFilter != CopyFilter::Point && _uFilter != CopyFilter::Linear &&
        _uFilter != CopyFilter::Default)
        return Results::InvalidCall;
    CRect Dest, Src;
    if (!ResolveRect(*_pDest, _pDestRect, Dest) || !ResolveRect(*_pSrc, _pSrcRect, Src))
        return Results::InvalidCall;
    const int32_t SW = Src.m_Right - Src.m_Left, SH = Src.m_Bottom - Src.m_Top;
    const int32_t DW = Dest.m_Right - Dest.m_Left, DH = Dest.m_Bottom - Dest.m_Top;

    // Read the source first: source and destination may be one surface.
    std::vector<uint32_t> Pixels(size_t(SW) * SH);
    for (int32_t y = 0; y < SH; ++y)
        for (int32_t x = 0; x < SW; ++x)
        {
            uint32_t uColor = _pSrc->ReadPixel(uint32_t(Src.m_Left + x), uint32_t(Src.m_Top + y));
            // The key is compared after conversion and must match in all four bytes. For a format
            // without alpha, black is therefore keyed as 0xFF000000, not 0.
            if (_uColorKey != 0 && uColor == _uColorKey)
                uColor = 0;
            Pixels[size_t(y) * SW + x] = uColor;
        }
    // Coordinates outside the rectangle repeat its edge pixels, which the linear filter needs
    // along the borders.
    auto At = [&](int32_t _X, int32_t _Y) {
        return Pixels[size_t(std::clamp(_Y, 0, SH - 1)) * SW + size_t(std::clamp(_X, 0, SW - 1))];
    };

    const bool bSameSize = SW == DW && SH == DH;
    for (int32_t y = 0; y < DH; ++y)
        for (int32_t x = 0; x < DW; ++x)
        {
            uint32_t uColor;
            // At equal sizes the filter makes no difference. Point picks the source pixel under
            // the destination pixel's centre in integers: from 4 pixels to 2, x = 0 and 1 take (0
            // + 2) / 2 = 1 and (4 + 2) / 2 = 3.
            if (bSameSize)
                uColor = Pixels[size_t(y) * SW + x];
            else if (_uFilter == CopyFilter::None)
                uColor = (x < SW && y < SH) ? Pixels[size_t(y) * SW + x] : 0;
            else if (_uFilter == CopyFilter::Point)
                uColor = At(int32_t((int64_t(x) * SW + SW / 2) / DW), int32_t((int64_t(y) * SH + SH / 2) / DH));
            else
            {
                // Centre-to-centre mapping, bilinear with 8-bit weights.
                const double fx = (x + 0.5) * SW / DW - 0.5, fy = (y + 0.5) * SH / DH - 0.5;
                // From 2 pixels to 4, x = 0 gives fx = -0.25. floor makes X0 = -1 and the weight
                // 192, and clamping turns both neighbours into pixel 0; truncation would give a
                // negative weight.
                const int32_t X0 = int32_t(std::floor(fx)), Y0 = int32_t(std::floor(fy));
                const uint32_t Wx = uint32_t(std::lround((fx - X0) * 256)), Wy = uint32_t(std::lround((fy - Y0) * 256));
                // Four source pixels at most feed each result, so strong shrinking skips some:
                // from 4 to 1 only pixels 1 and 2 count across. Keyed pixels are already 0 here
                // and blend into their neighbours.
                uColor = LerpColor(LerpColor(At(X0, Y0), At(X0 + 1, Y0), Wx),
                                   LerpColor(At(X0, Y0 + 1), At(X0 + 1, Y0 + 1), Wx), Wy);
            }
            _pDest->WritePixel(uint32_t(Dest.m_Left + x), uint32_t(Dest.m_Top + y), uColor);
        }
    return Results::Ok;
}

Result CSurfaceTools::SaveSurfaceToMemory(Base::CBuffer& _Out, ImageFileFormat _Format, CSurface* _pSrc,
                                          const CRect* _pSrcRect)
{
    CRect Rect;
    if (_Format != ImageFileFormat::Png || !_pSrc || _pSrc->IsLocked() || !ResolveRect(*_pSrc, _pSrcRect, Rect))
        return Results::InvalidCall;
    // Only A8R8G8B8 keeps its alpha; the other formats would read as opaque throughout, so three
    // bytes a pixel suffice.
    const bool bAlpha = _pSrc->GetFormat() == Format::A8R8G8B8;
    const uint32_t uBpp = bAlpha ? 4 : 3;
    const uint32_t uWidth = uint32_t(Rect.m_Right - Rect.m_Left), uHeight = uint32_t(Rect.m_Bottom - Rect.m_Top);
    std::vector<uint8_t> Rows(size_t(uWidth) * uHeight * uBpp);
    uint8_t* p = Rows.data();
    for (uint32_t y = 0; y < uHeight; ++y)
        for (uint32_t x = 0; x < uWidth; ++x)
        {
            // PNG wants red first, the reverse of the order in memory: 0x80FF2010 becomes FF 20
            // 10, then 80 if alpha is kept.
            const uint32_t uColor = _pSrc->ReadPixel(uint32_t(Rect.m_Left) + x, uint32_t(Rect.m_Top) + y);
            *p++ = uint8_t(uColor >> 16);
            *p++ = uint8_t(uColor >> 8);
            *p++ = uint8_t(uColor);
            if (bAlpha)
                *p++ = uint8_t(uColor >> 24);
        }
    if (!Base::CPngWriter::Encode(Rows.data(), uWidth, uHeight, uWidth * uBpp,
                                  bAlpha ? Base::CPngWriter::ColorType::RGBA : Base::CPngWriter::ColorType::RGB,
                                  _Out))
        return Results::InvalidCall;
    return Results::Ok;
}

Result CSurfaceTools::SaveSurfaceToFile(const char* _szFileName, ImageFileFormat _Format, CSurface* _pSrc,
                                        const CRect* _pSrcRect)
{
    if (!_szFileName || !*_szFileName)
        return Results::InvalidCall;
    Base::CBuffer Png;
    const Result Encoded = SaveSurfaceToMemory(Png, _Format, _pSrc, _pSrcRect);
    // An encoding failure returns before the file system is touched.
    if (!Succeeded(Encoded))
        return Encoded;
    return WriteWholeFile(_szFileName, Png) ? Results::Ok : Results::WriteFailed;
}
} // namespace Platform::D3D9
