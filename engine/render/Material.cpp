/*
 * Turns material flags into text and back, keeping only the Additive bit, and decides whether a
 * material can be drawn textured.
 */
#include "engine/render/Material.h"

#include "base/Assert.h"

namespace Engine
{
Base::CString ConvertToString(MaterialFlags _Flags)
{
    // Flags 3 give "Additive", but 2 (AdditiveAlpha alone) gives the empty text, so that bit is
    // lost on a round trip.
    return (_Flags & MaterialFlagAdditive) != 0 ? Base::CString("Additive") : Base::CString();
}

int32_t ConvertToMaterialFlags(const Base::CString& _strText)
{
    int32_t Flags = MaterialFlagNone;
    Base::CArray<Base::CString> Pieces;
    _strText.Split("|", Pieces);
    for (const Base::CString& strPiece : Pieces)
    {
        if (strPiece == "Additive")
            Flags |= MaterialFlagAdditive;
        else
            Base::AssertMsg(false, "0", (strPiece + " : unknown Material flag").c_str(), "", 0);
    }
    return Flags;
}

int32_t ConvertToMaterialFlags(uint32_t _uValue)
{
    return (_uValue & MaterialFlagAdditive) != 0 ? MaterialFlagAdditive : MaterialFlagNone;
}

void CMaterial::SetDiffuse(const CTypedResourceHandle<CTexture>& _Diffuse)
{
    m_Diffuse = _Diffuse;
    SetLoaded();
}

bool CMaterial::IsValid() const
{
    const CTexture* pTexture = m_Diffuse.Get();
    // The texture is asked itself, because SetDiffuse marks the material loaded whatever handle it
    // gets. A mirrored rectangle, say x from 1 to 0, is refused too.
    return pTexture != nullptr && pTexture->IsLoaded() && m_UVMax.x > m_UVMin.x &&
           m_UVMax.y > m_UVMin.y;
}
} // namespace Engine
