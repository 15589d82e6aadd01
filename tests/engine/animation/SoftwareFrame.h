// Small frames drawn through the software device for the golden pictures of
// the animation tests: logical pixels map one to one onto the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/D3D9Renderer.h"
#include "engine/render/Viewport.h"
#include "platform/d3d9/Device.h"
#include "tests/engine/render/GoldenImage.h"

namespace AnimationTest
{
class CSoftwareFrame
{
public:
    static constexpr uint32_t Width = 64;
    static constexpr uint32_t Height = 48;

    CSoftwareFrame() : m_Renderer(nullptr, Engine::CUInt2(Width, Height), Engine::CUInt2(Width, Height), false, Desktop())
    {
        m_Renderer.Init();
        m_Renderer.Present(); // applies the reset the creation left pending
    }
    // Records hold material references: the targets go before the resources.
    ~CSoftwareFrame() { m_Renderer.Release(); }
    CSoftwareFrame(const CSoftwareFrame&) = delete;
    CSoftwareFrame& operator=(const CSoftwareFrame&) = delete;

    Engine::CD3D9Renderer& GetRenderer() { return m_Renderer; }
    Engine::CViewport* Target() { return m_Renderer.GetDefaultTarget(); }

    void Begin()
    {
        m_Renderer.BeginFrame();
        Target()->SetProjectionTransformation(PixelProjection());
    }
    // The frame as RGBA rows.
    std::vector<uint8_t> End()
    {
        m_Renderer.RenderTargets();
        m_Renderer.Present();
        return RenderTest::ToRgba(m_Renderer.GetDevice()->GetFrontImage());
    }

private:
    static Engine::CD3D9Renderer::CDesktop Desktop()
    {
        Engine::CD3D9Renderer::CDesktop Result;
        Result.m_Size = Engine::CUInt2(1920, 1080);
        return Result;
    }
    // Logical pixels (origin top left, y down) to clip space.
    static Maths::CTransformation PixelProjection()
    {
        const float afValues[16] = {2.0f / Width, 0, 0, 0, 0, -2.0f / Height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        return Maths::CTransformation(afValues);
    }

    Engine::CD3D9Renderer m_Renderer;
};
} // namespace AnimationTest
