// Skins made in code for tests and benchmarks: a quad of one colour bound to
// one joint, its corners at (0, 0) and (width, height) in the joint's space,
// and the material of a 2 x 2 picture to draw it with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Array.h"
#include "base/Buffer.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"

namespace TestSupport
{
inline void AddSkinQuad(Base::CArray<Engine::CSkinVertex>& _Vertices, Base::CArray<uint16_t>& _Indices,
                        Engine::CJoint* _pJoint, float _fWidth, float _fHeight, uint32_t _uColor)
{
    const uint16_t uFirst = static_cast<uint16_t>(_Vertices.GetSize());
    const float afCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& Corner : afCorners)
    {
        Engine::CSkinVertex Vertex;
        Vertex.m_Position = CFloat3(Corner[0] * _fWidth, Corner[1] * _fHeight, 0.0f);
        Vertex.m_UV = CFloat2(Corner[0], Corner[1]);
        Vertex.m_uColor = _uColor;
        Vertex.m_pJoint = _pJoint;
        _Vertices.Add(Vertex);
    }
    for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
        _Indices.Add(static_cast<uint16_t>(uFirst + uIndex));
}
// _Rgba: the four pixels, row by row; the material shows the whole picture.
// Null when the texture could not take them.
inline Engine::CTypedResourceHandle<Engine::CMaterial> MakePictureMaterial(Engine::CResourceManager& _Manager,
                                                                           const std::string& _strName,
                                                                           const std::vector<uint8_t>& _Rgba)
{
    auto Texture = _Manager.GetOrCreateTexture(_strName + ".png");
    Engine::CTextureDesc Desc;
    Desc.m_Width = 2;
    Desc.m_Height = 2;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    if (!Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(_Rgba.data(), _Rgba.size())))
        return Engine::CTypedResourceHandle<Engine::CMaterial>();
    auto Material = _Manager.GetNamedResource<Engine::CMaterial>(_strName);
    Material->SetUVMin(CFloat2(0.0f, 0.0f));
    Material->SetUVMax(CFloat2(1.0f, 1.0f));
    Material->SetDiffuse(Texture);
    return Material;
}
} // namespace TestSupport
