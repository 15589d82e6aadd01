#include "engine/render/Texture.h"

#include "engine/render/TextureData.h"

namespace Engine
{
namespace
{
uint64_t s_uPixelSerial = 0;
} // namespace

uint64_t CTexture::GetPixelSerial()
{
    return s_uPixelSerial;
}

void CTexture::NotePixelChange()
{
    ++s_uPixelSerial;
}

void CTexture::InitDesc(const CTextureDesc& _Desc, TextureUsage::Value _Usage)
{
    NotePixelChange();
    m_Desc = _Desc;
    m_Usage = _Usage;
    SetLoaded();
}

bool CTexture::InitFromData(CTextureData* _pData, TextureUsage::Value _Usage)
{
    CTextureDesc Desc;
    Desc.m_Width = _pData->GetWidth();
    Desc.m_Height = _pData->GetHeight();
    Desc.m_Format = _pData->GetFormat();
    return Create(Desc, _Usage);
}

bool CTexture::CreateFromData(CTextureData* _pData, TextureUsage::Value _Usage)
{
    return InitFromData(_pData, _Usage);
}

bool CTexture::CreateWithPixels(const CTextureDesc& _Desc, TextureUsage::Value _Usage,
                                const Base::CBuffer& /*_Pixels*/)
{
    return Create(_Desc, _Usage);
}

// Without a device only the description is kept, so drawing code and the
// recording back end still see the size.
bool CTexture::Create(const CTextureDesc& _Desc, TextureUsage::Value _Usage)
{
    InitDesc(_Desc, _Usage);
    return IsCreated();
}
} // namespace Engine
