// A CPU-side or off-screen image that importers and copies work on. The
// renderer's back end creates the concrete class; this base holds what every
// back end shares.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"
#include "engine/render/Texture.h"

namespace Engine
{
class CTextureData : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTextureData, Base::IUncopyable)
public:
    CTextureData() = default;
    ~CTextureData() override = default;

    TextureFormat::Value GetFormat() const { return m_Format; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    TextureFormat::Value m_Format = TextureFormat::ARGB;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};
} // namespace Engine
