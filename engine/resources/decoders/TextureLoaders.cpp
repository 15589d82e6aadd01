#include "engine/resources/decoders/TextureLoaders.h"

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/String.h"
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
    // The texture stays without pixels and draws as a blank when it is
    // refused: the report says which picture it was, or nobody could tell
    // what to mend.
    const IResource* pTexture = Texture.GetResource();
    const Base::CString strFile =
        pTexture->GetFileName().IsValid() ? pTexture->GetFileName().GetShownName() : pTexture->GetName();
    // A small file may claim a picture larger than the device takes, which
    // would be decoded (gigabytes of it) only for the device to refuse it.
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    const uint32_t uMaxSize = Texture->GetMaxSize();
    if (uMaxSize != 0 && ReadPngSize(Data, uWidth, uHeight) && (uWidth > uMaxSize || uHeight > uMaxSize))
    {
        const Base::CString strMessage = "PNG image of " + Base::ConvertToString(uWidth) + " x " +
                                         Base::ConvertToString(uHeight) +
                                         " pixels is larger than the drawing device takes (" +
                                         Base::ConvertToString(uMaxSize) + " x " + Base::ConvertToString(uMaxSize) +
                                         ") in " + strFile + "; it is drawn blank";
        Base::AssertMsg(false, "width and height <= the device's largest texture", strMessage.c_str(), "", 0);
        return;
    }
    CImageDescription Image;
    Base::CBuffer Pixels;
    SPngProblem Problem;
    if (!DecodePng(Data, Image, Pixels, &Problem))
    {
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
