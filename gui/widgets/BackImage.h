// A window that holds a background material, keeping it loaded for the
// windows that show it; it draws only its children itself.
#pragma once

#include "base/FileName.h"
#include "engine/render/Material.h"
#include "gui/core/Window.h"

namespace GUI
{
class CBackImage : public CWindow
{
    BASE_DECLARE_TYPE(CBackImage, CWindow)
public:
    explicit CBackImage(const Base::CCRCString& _Name) : CWindow(_Name) {}

    // Invalid when the name does not load a material.
    void SetImageName(const Base::CFileName& _FileName);
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetBackImage() const { return m_BackImage; }

private:
    Engine::CTypedResourceHandle<Engine::CMaterial> m_BackImage;
};
} // namespace GUI
