// A host application whose logical screen is drawn by the Direct3D 9 back end
// on a device without window, with a resource manager of its own: for tests
// that load textures and fonts and look at the pixels.
#pragma once

#include <cstdint>

#include "engine/render/D3D9Renderer.h"
#include "tests/support/ResourceHostApplication.h"

namespace TestSupport
{
class CDeviceHostApplication : public CResourceHostApplication
{
public:
    CDeviceHostApplication(uint32_t _Width, uint32_t _Height)
        : m_Renderer(nullptr, Engine::CUInt2(_Width, _Height), Engine::CUInt2(_Width, _Height), false)
    {
        SetLogicalSize(int32_t(_Width), int32_t(_Height));
        SetRenderer(&m_Renderer);
    }
    // The resources go while the renderer that made their textures is alive.
    ~CDeviceHostApplication() override { m_Manager.Shutdown(); }

    Engine::CD3D9Renderer m_Renderer;
};
} // namespace TestSupport
