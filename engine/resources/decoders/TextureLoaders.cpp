#include "engine/resources/decoders/TextureLoaders.h"

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/render/Texture.h"
#include "engine/resources/decoders/ImageDescription.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
CResourceHandle CTextureLoader::CreateResource(const Base::CString& _strName)
{
    return GetResourceManager().GetOrCreateTexture(_strName);
}

void CTextureLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CTexture> Texture(_Resource);
    if (!Texture.IsValidHandle() || Texture->IsCreated())
        return;
    Base::CBuffer Scratch;
    _Reader.ReadBuffer(Scratch, _uLength);
}

void CPngLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CTexture> Texture(_Resource);
    if (!Texture.IsValidHandle() || Texture->IsCreated())
        return;
    Base::CBuffer Data;
    _Reader.ReadBuffer(Data, _uLength);
    CImageDescription Image;
    Base::CBuffer Pixels;
    SPngProblem Problem;
    if (!DecodePng(Data, Image, Pixels, &Problem))
    {
        // The texture stays without pixels and draws as a blank: the report
        // says which picture it was, or nobody could tell what to mend.
        const IResource* pTexture = Texture.GetResource();
        const Base::CString strFile = pTexture->GetFileName().IsValid() ? pTexture->GetFileName().GetShownName()
                                                                        : pTexture->GetName();
        Base::AssertMsg(false, Problem.m_szExpression,
                        (Base::CString(Problem.m_szMessage) + " in " + strFile + "; it is drawn blank").c_str(), "",
                        0);
        return;
    }
    CTextureDesc Desc;
    Desc.m_Width = Image.m_Width;
    Desc.m_Height = Image.m_Height;
    Desc.m_Format = Image.m_Format == ImageFormatRGB ? TextureFormat::RGB : TextureFormat::RGBA;
    Texture->CreateWithPixels(Desc, TextureUsage::Default, Pixels);
}
} // namespace Engine
