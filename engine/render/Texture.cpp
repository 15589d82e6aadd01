#include "engine/render/Texture.h"

namespace Engine
{
void CTexture::InitDesc(const CTextureDesc& _Desc, TextureUsage::Value _Usage)
{
    m_Desc = _Desc;
    m_Usage = _Usage;
    SetLoaded();
}
} // namespace Engine
