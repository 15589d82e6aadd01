/*
 * Keeps each OpenGL texture twice: as rows of pixels in main memory and, while a context is alive,
 * as a GL texture object filled from them. Writes and copies work on the memory side alone; the
 * picture reaches the driver when the texture uploads its whole image as level 0, which the two
 * creation paths that bring pixels do as their last step. Without a live context the GL calls are
 * skipped and the memory side still works. Changes to pixels are announced through
 * CTexture::NotePixelChange.
 */
#include "engine/render/OpenGLTexture.h"

#include <algorithm>
#include <cstring>

#include "base/Assert.h"
#include "base/BinaryStreamWriter.h"
#include "platform/gl/Api.h"

namespace Engine
{
namespace GL = Platform::GL;

namespace
{
// GL holds an error until it is read, so what is reported here may stem from an earlier call than
// the one just before. Nothing is asked of the driver once the context is gone.
void AssertNoGlError()
{
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive && Gl.GetError() != GL::Value::NoError)
        Base::Assert(false, "error == GL_NO_ERROR", "", 0);
}

// A rectangle, null for the whole image, clipped to the image; false when
// nothing of it is left. Reaching past the image is reported.
bool ClipRect(const CPixelRect* _pRect, uint32_t _uWidth, uint32_t _uHeight, CPixelRect& _Clipped)
{
    // x0 and y0 are left as given, because the final test sorts them out. In an image 64 wide, 60
    // to 70 becomes 60 to 64 and passes; 70 to 80 becomes 70 to 64 and yields false, as does a
    // rectangle given the wrong way round.
    _Clipped = _pRect != nullptr ? *_pRect : CPixelRect{0, 0, _uWidth, _uHeight};
    if (_Clipped.x1 > _uWidth || _Clipped.y1 > _uHeight)
    {
        Base::Assert(false, "rect inside the image", "", 0);
        _Clipped.x1 = std::min(_Clipped.x1, _uWidth);
        _Clipped.y1 = std::min(_Clipped.y1, _uHeight);
    }
    return _Clipped.x0 < _Clipped.x1 && _Clipped.y0 < _Clipped.y1;
}
} // namespace

bool COpenGLTextureData::Create(const CUInt2& _Size, TextureFormat::Value _Format)
{
    Init(_Size, _Format);
    // The cast makes the whole product size_t: 40000 by 40000 pixels of 4 bytes are 6.4 billion
    // bytes, more than 32 bits hold.
    m_Pixels = Base::CBuffer(size_t(_Size.x) * _Size.y * GetBytesPerPixel());
    return IsCreated();
}

void COpenGLTextureData::Clear()
{
    CTexture::NotePixelChange();
    if (!m_Pixels.IsEmpty())
        std::memset(m_Pixels.GetData(), 0, m_Pixels.GetSize());
}

bool COpenGLTextureData::WritePixels(const CPixelRect& _Rect, const Base::CBuffer& _Pixels)
{
    CTexture::NotePixelChange();
    // An empty or reversed rectangle is turned away before the subtractions below, which are
    // unsigned and would wrap to huge sizes.
    if (m_Pixels.IsEmpty() || _Rect.x1 <= _Rect.x0 || _Rect.y1 <= _Rect.y0)
        return false;
    const size_t uBytesPerPixel = GetBytesPerPixel();
    const size_t uRowBytes = size_t(_Rect.x1 - _Rect.x0) * uBytesPerPixel;
    const size_t uRows = _Rect.y1 - _Rect.y0;
    if (_Rect.x1 > m_Width || _Rect.y1 > m_Height || _Pixels.GetSize() < uRowBytes * uRows)
    {
        Base::Assert(false, "_Pixels.GetSize() >= rect bytes", "", 0);
        return false;
    }
    for (size_t y = 0; y < uRows; ++y)
    {
        // The source is packed, the image is not: for a rectangle from (2,1) to (5,3) in an image
        // 10 wide with 4-byte pixels, rows of 12 bytes go to offsets 48 and 88 and come from
        // offsets 0 and 12.
        std::memcpy(m_Pixels.GetData() + ((_Rect.y0 + y) * m_Width + _Rect.x0) * uBytesPerPixel,
                    _Pixels.GetData() + y * uRowBytes, uRowBytes);
    }
    return true;
}

bool COpenGLTextureData::CopyRect(CTextureData* _pDest, const CPixelRect* _pDestRect, const CPixelRect* _pSrcRect)
{
    CTexture::NotePixelChange();
    Base::Assert(_pDest != nullptr, "_pDest", "", 0);
    COpenGLTextureData* pDest = _pDest != nullptr ? Base::DynamicCast<COpenGLTextureData>(_pDest, true) : nullptr;
    if (pDest == nullptr || m_Pixels.IsEmpty() || pDest->m_Pixels.IsEmpty())
        return false;
    // Only the pixel size has to match, as the bytes are copied unconverted.
    if (pDest->GetBytesPerPixel() != GetBytesPerPixel())
    {
        Base::Assert(false, "_pDest->GetBytesPerPixel() == GetBytesPerPixel()", "", 0);
        return false;
    }
    CPixelRect Src;
    CPixelRect Dest;
    if (!ClipRect(_pSrcRect, m_Width, m_Height, Src) ||
        !ClipRect(_pDestRect, pDest->m_Width, pDest->m_Height, Dest))
        return false;
    const size_t uBytesPerPixel = GetBytesPerPixel();
    // As many pixels a row as both rectangles hold, as many rows as both
    // have: the copy never leaves either image.
    const size_t uPixels = std::min(Src.x1 - Src.x0, Dest.x1 - Dest.x0);
    // Nothing is scaled: a source of 10 by 4 and a destination of 6 by 8 copy 6 by 4 pixels, both
    // starting at their x0, y0 corners.
    const size_t uRows = std::min(Src.y1 - Src.y0, Dest.y1 - Dest.y0);
    for (size_t y = 0; y < uRows; ++y)
    {
        std::memmove(pDest->m_Pixels.GetData() + ((Dest.y0 + y) * pDest->m_Width + Dest.x0) * uBytesPerPixel,
                     m_Pixels.GetData() + ((Src.y0 + y) * m_Width + Src.x0) * uBytesPerPixel,
                     uPixels * uBytesPerPixel);
    }
    return true;
}

bool COpenGLTextureData::Save(Base::IBinaryStreamWriter* _pWriter)
{
    Base::Assert(_pWriter != nullptr, "_pWriter", "", 0);
    if (_pWriter == nullptr)
        return false;
    // Only the raw pixel rows are written, without size or format, so a reader has to know both.
    // An empty image counts as saved with nothing written.
    return m_Pixels.IsEmpty() || _pWriter->WriteBytes(m_Pixels.GetData(), uint32_t(m_Pixels.GetSize()));
}

bool COpenGLTextureData::SaveToFile(const Base::CString& /*_strFileName*/)
{
    Base::Assert(false, "OpenGLTexture data cannot be saved for now", "", 0);
    return false;
}

COpenGLTexture::~COpenGLTexture()
{
    DestroyDeviceTexture();
}

// Frees both halves and returns the object to its initial state, so Create can call it on a
// texture already in use and the destructor on one never created. The name is forgotten even when
// the context has gone and no GL call can be made.
void COpenGLTexture::DestroyDeviceTexture()
{
    const GL::CFunctions& Gl = GL::Functions();
    if (m_Name != NoName && Gl.m_bContextAlive)
        Gl.DeleteTextures(1, &m_Name);
    m_Name = NoName;
    delete m_pData;
    m_pData = nullptr;
}

uint32_t COpenGLTexture::GetMaxSize() const
{
    const GL::CFunctions& Gl = GL::Functions();
    if (!Gl.m_bContextAlive || Gl.GetIntegerv == nullptr)
        return 0;
    GL::Int iMax = 0;
    Gl.GetIntegerv(GL::Value::MaxTextureSize, &iMax);
    return iMax > 0 ? uint32_t(iMax) : 0;
}

// Replaces whatever the texture held before. Success means the memory side exists; without a
// context there is simply no GL name, and Upload then does nothing.
bool COpenGLTexture::Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage)
{
    InitDesc(_Desc, _Usage);
    DestroyDeviceTexture();
    m_pData = new COpenGLTextureData();
    m_pData->Create(CUInt2(_Desc.m_Width, _Desc.m_Height), _Desc.m_Format);

    const GL::CFunctions& Gl = GL::Functions();
    if (!Gl.m_bContextAlive)
        return IsCreated();
    // A new texture object's default minifying filter expects mipmaps. As only level 0 is ever
    // uploaded, the filter has to be set or GL would treat the texture as incomplete.
    Gl.GenTextures(1, &m_Name);
    Gl.BindTexture(GL::Value::Texture2D, m_Name);
    // Filtering and addressing belong to the texture object in GL: set here
    // once, they match the clamped linear sampling of the 2D states.
    Gl.TexParameteri(GL::Value::Texture2D, GL::Value::TextureMinFilter, GL::Int(GL::Value::Linear));
    Gl.TexParameteri(GL::Value::Texture2D, GL::Value::TextureMagFilter, GL::Int(GL::Value::Linear));
    Gl.TexParameteri(GL::Value::Texture2D, GL::Value::TextureWrapS, GL::Int(GL::Value::ClampToEdge));
    Gl.TexParameteri(GL::Value::Texture2D, GL::Value::TextureWrapT, GL::Int(GL::Value::ClampToEdge));
    // A framebuffer object can only draw into a texture that has storage.
    if (_Usage == TextureUsage::RenderTarget)
        Upload();
    AssertNoGlError();
    return IsCreated();
}

bool COpenGLTexture::CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage)
{
    COpenGLTextureData* pSource = _pData != nullptr ? Base::DynamicCast<COpenGLTextureData>(_pData, true) : nullptr;
    if (pSource == nullptr)
        return false;
    // The copy below needs m_pData as its destination, so it must be in place once InitFromData
    // returns; if it is not, creation fails here.
    InitFromData(_pData, _Usage);
    if (m_pData == nullptr)
        return false;
    pSource->CopyRect(m_pData, nullptr, nullptr);
    Upload();
    return IsCreated();
}

bool COpenGLTexture::CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                                      const Base::CBuffer& _Pixels)
{
    Create(_Desc, _Usage);
    if (m_pData == nullptr)
        return false;
    m_pData->WritePixels(CPixelRect{0, 0, _Desc.m_Width, _Desc.m_Height}, _Pixels);
    Upload();
    return IsCreated();
}

// Specifies the whole of level 0 anew on every call, size and format included, and leaves this
// texture bound. It needs the pixels, a GL name and a live context, and otherwise returns quietly.
void COpenGLTexture::Upload()
{
    CTexture::NotePixelChange();
    const GL::CFunctions& Gl = GL::Functions();
    if (m_pData == nullptr || m_Name == NoName || !Gl.m_bContextAlive)
        return;
    GL::Enum InternalFormat = 0;
    GL::Enum Format = 0;
    switch (m_pData->GetFormat())
    {
    case TextureFormat::RGB:
        InternalFormat = Format = GL::Value::Rgb;
        break;
    case TextureFormat::ARGB:
        // The devices' 32-bit layout lies in memory as B, G, R, A.
        InternalFormat = GL::Value::Rgba;
        Format = GL::Value::Bgra;
        break;
    case TextureFormat::RGBA:
        InternalFormat = Format = GL::Value::Rgba;
        break;
    }
    // A format the switch has no case for leaves Format at 0; it is reported, and the GL texture
    // stays as it was.
    if (Format == 0)
    {
        Base::AssertMsg(false, "format", "Unhandled OpenGL texture format", "", 0);
        return;
    }
    Gl.BindTexture(GL::Value::Texture2D, m_Name);
    // Rows of RGB images are rarely a multiple of four bytes long.
    Gl.PixelStorei(GL::Value::UnpackAlignment, 1);
    // With the alignment at 1, a row of 5 RGB pixels is read as 15 bytes; GL's default of 4 would
    // step 16 and shear the picture.
    Gl.TexImage2D(GL::Value::Texture2D, 0, GL::Int(InternalFormat), GL::Sizei(m_pData->GetWidth()),
                  GL::Sizei(m_pData->GetHeight()), 0, Format, GL::Value::UnsignedByte, m_pData->GetPixels().GetData());
    AssertNoGlError();
}
} // namespace Engine
