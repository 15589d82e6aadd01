// Reads bitmap font files ("ahsfont"): the material (one the manager holds
// under that name, else the file of that name), the style values and, below
// "Chars", one node per character with the corners of its rectangle in the
// texture.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsFontLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsFontLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsFontLoaderFactory = CResourceLoaderFactoryOf<CAhsFontLoader>;
} // namespace Engine
