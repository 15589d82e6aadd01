#include "engine/render/Material.h"

namespace Engine
{
void CMaterial::SetDiffuse(const CTypedResourceHandle<CTexture>& _Diffuse)
{
    m_Diffuse = _Diffuse;
    SetLoaded();
}

bool CMaterial::IsValid() const
{
    const CTexture* pTexture = m_Diffuse.Get();
    return pTexture != nullptr && pTexture->IsLoaded() && m_UVMax.x > m_UVMin.x &&
           m_UVMax.y > m_UVMin.y;
}
} // namespace Engine
