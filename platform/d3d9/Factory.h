// Entry point of the software graphics device: the object the renderer
// creates first and asks for a device on adapter 0.
#pragma once

#include <cstdint>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
class CDevice;

class CFactory : public CObject
{
public:
    static CFactory* Create() { return new CFactory(); }

    uint32_t GetAdapterCount() const { return 1; }
    // The focus window is used when the parameters name no device window.
    Result CreateDevice(uint32_t _uAdapter, SDL_Window* _pFocusWindow, CPresentParams* _pParams,
                        CDevice** _ppDevice);

private:
    CFactory() = default;
};
} // namespace Platform::D3D9
