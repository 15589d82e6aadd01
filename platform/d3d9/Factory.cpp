/*
 * Creates a device on adapter 0 from the caller's parameters, filling in the focus window where no
 * device window is named.
 */
#include "platform/d3d9/Factory.h"

#include "platform/d3d9/Device.h"

namespace Platform::D3D9
{
Result CFactory::CreateDevice(uint32_t _uAdapter, SDL_Window* _pFocusWindow, CPresentParams* _pParams,
                              CDevice** _ppDevice)
{
    if (_ppDevice)
        *_ppDevice = nullptr;
    if (_uAdapter != 0 || !_pParams || !_ppDevice)
        return Results::InvalidCall;
    // A copy is edited, so a failed creation leaves the caller's parameters as they were.
    CPresentParams Params = *_pParams;
    if (!Params.m_pDeviceWindow)
        Params.m_pDeviceWindow = _pFocusWindow;
    const Result Created = CDevice::Create(Params, _ppDevice);
    if (Succeeded(Created))
        *_pParams = Params;
    return Created;
}
} // namespace Platform::D3D9
