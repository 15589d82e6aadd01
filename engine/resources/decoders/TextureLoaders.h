// The loaders of image files ("png", "bmp", "dds", "jpg", "tga"), none of
// which has a resource header. Only PNG is decoded into the texture's pixels;
// the other formats are read and dropped, leaving a texture of that name
// without pixels.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CTextureLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CTextureLoader, CResourceLoader)
public:
    // The texture of that name, made by the application's renderer when new.
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Reads the file's bytes and drops them, unless the texture holds pixels.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CBmpLoader : public CTextureLoader
{
    BASE_DECLARE_TYPE(CBmpLoader, CTextureLoader)
};

class CDdsLoader : public CTextureLoader
{
    BASE_DECLARE_TYPE(CDdsLoader, CTextureLoader)
};

class CJpgLoader : public CTextureLoader
{
    BASE_DECLARE_TYPE(CJpgLoader, CTextureLoader)
};

class CTgaLoader : public CTextureLoader
{
    BASE_DECLARE_TYPE(CTgaLoader, CTextureLoader)
};

class CPngLoader : public CTextureLoader
{
    BASE_DECLARE_TYPE(CPngLoader, CTextureLoader)
public:
    // Decodes the file and creates the texture from its rows: RGB (and grey)
    // images as RGB, RGBA (and grey-alpha) ones as RGBA. A refused image is
    // reported by the decoder and leaves the texture without pixels.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CBmpLoaderFactory = CResourceLoaderFactoryOf<CBmpLoader>;

using CDdsLoaderFactory = CResourceLoaderFactoryOf<CDdsLoader>;

using CJpgLoaderFactory = CResourceLoaderFactoryOf<CJpgLoader>;

using CPngLoaderFactory = CResourceLoaderFactoryOf<CPngLoader>;

using CTgaLoaderFactory = CResourceLoaderFactoryOf<CTgaLoader>;
} // namespace Engine
