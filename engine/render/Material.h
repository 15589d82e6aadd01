// What every draw is drawn with: a diffuse texture, the rectangle of it that
// is shown (texture coordinates 0 to 1) and blending flags. Held as a
// resource; render targets copy its flags into each draw record.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "base/maths/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
// A bit set; a type of its own so the text conversions below never catch a
// plain number.
enum MaterialFlags : int32_t
{
    MaterialFlagNone = 0,
    MaterialFlagAdditive = 1,
    MaterialFlagAdditiveAlpha = 2,
};

// Only the Additive bit has a text form: "Additive", or the empty text.
Base::CString ConvertToString(MaterialFlags _Flags);
// Pieces separated by "|"; each must read "Additive" exactly. Others are
// reported and ignored.
int32_t ConvertToMaterialFlags(const Base::CString& _strText);
// Keeps the Additive bit and drops the others.
int32_t ConvertToMaterialFlags(uint32_t _uValue);

class CMaterial : public IResource
{
    BASE_DECLARE_TYPE(CMaterial, IResource)
public:
    CMaterial() = default;
    ~CMaterial() override = default;
    // The resource manager makes materials through this.
    static CMaterial* Create() { return new CMaterial(); }

    const CTypedResourceHandle<CTexture>& GetDiffuse() const { return m_Diffuse; }
    // Takes the texture and marks the material loaded, so UVs and flags are
    // set before it.
    void SetDiffuse(const CTypedResourceHandle<CTexture>& _Diffuse);
    int32_t GetFlags() const { return m_Flags; }
    void SetFlags(int32_t _Flags) { m_Flags = _Flags; }
    const Maths::C2DVector<float>& GetUVMin() const { return m_UVMin; }
    void SetUVMin(const Maths::C2DVector<float>& _UV) { m_UVMin = _UV; }
    const Maths::C2DVector<float>& GetUVMax() const { return m_UVMax; }
    void SetUVMax(const Maths::C2DVector<float>& _UV) { m_UVMax = _UV; }

    // A loaded texture and a rectangle of positive width and height.
    bool IsValid() const;

private:
    CTypedResourceHandle<CTexture> m_Diffuse;
    int32_t m_Flags = MaterialFlagNone;
    Maths::C2DVector<float> m_UVMin;
    Maths::C2DVector<float> m_UVMax;
};
} // namespace Engine
