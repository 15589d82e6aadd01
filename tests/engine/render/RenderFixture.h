// A recording renderer inside a small application with a resource manager,
// and helpers to make materials and read the device calls back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/AppFixture.h"

namespace RenderTest
{
// The host application with a resource manager for the materials.
class CTestApplication : public TestSupport::CHostApplication
{
public:
    Engine::CResourceManager m_Manager;
};

struct CMaterialSpec
{
    const char* m_szName;
    uint32_t m_uTextureWidth = 256;
    uint32_t m_uTextureHeight = 128;
    CFloat2 m_UVMin = CFloat2(0.0f, 0.0f);
    CFloat2 m_UVMax = CFloat2(1.0f, 1.0f);
    int32_t m_Flags = Engine::MaterialFlagNone;
};

class RenderFixture : public ::testing::Test, public TestSupport::CRecordingRig<CTestApplication>
{
protected:
    explicit RenderFixture(Engine::CUInt2 _LogicalSize = Engine::CUInt2(1024, 768),
                           Engine::CUInt2 _WindowSize = Engine::CUInt2(1024, 768))
        : CRecordingRig(_LogicalSize, _WindowSize)
    {
    }

    Engine::CTypedResourceHandle<Engine::CMaterial> MakeMaterial(const CMaterialSpec& _Spec)
    {
        auto Texture = m_App.m_Manager.GetNamedResource<Engine::CTexture>(
            Base::CString(_Spec.m_szName) + ".png");
        Engine::CTextureDesc Desc;
        Desc.m_Width = _Spec.m_uTextureWidth;
        Desc.m_Height = _Spec.m_uTextureHeight;
        Texture->InitDesc(Desc, Engine::TextureUsage::Default);
        auto Material = m_App.m_Manager.GetNamedResource<Engine::CMaterial>(_Spec.m_szName);
        Material->SetUVMin(_Spec.m_UVMin);
        Material->SetUVMax(_Spec.m_UVMax);
        Material->SetFlags(_Spec.m_Flags);
        Material->SetDiffuse(Texture);
        return Material;
    }

    Engine::CViewport* Target() { return m_Renderer.GetDefaultTarget(); }

    // The calls whose text starts with one of the prefixes, in order.
    std::vector<std::string> CallsStartingWith(std::initializer_list<const char*> _Prefixes) const
    {
        std::vector<std::string> Result;
        for (const std::string& strCall : m_Renderer.GetCalls())
        {
            for (const char* szPrefix : _Prefixes)
            {
                if (strCall.rfind(szPrefix, 0) == 0)
                {
                    Result.push_back(strCall);
                    break;
                }
            }
        }
        return Result;
    }

    // What a flush sends to the device, without the uploads.
    std::vector<std::string> FlushCalls() const
    {
        return CallsStartingWith({"BeginScene", "EndScene", "SetVertexDeclaration", "SetVertexBuffer",
                                  "SetIndexBuffer", "SetMaterial", "SetTransform", "DrawIndexed"});
    }

    // How often each call of a flush was sent, whatever the order: for the
    // states whose order among themselves is no behaviour.
    std::map<std::string, size_t> FlushCallCounts() const
    {
        std::map<std::string, size_t> Counts;
        for (const std::string& strCall : FlushCalls())
            ++Counts[strCall];
        return Counts;
    }
};
} // namespace RenderTest
