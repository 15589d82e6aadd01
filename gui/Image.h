// A window that draws a material over its rectangle, tinted by a colour; the
// part hidden by its ancestors is cut away, not squeezed. Its look comes from
// its style class (image and foreground colour) when it has one.
#pragma once

#include "base/FileName.h"
#include "base/maths/Color.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/Window.h"

namespace GUI
{
class CImage : public CWindow
{
    BASE_DECLARE_TYPE(CImage, CWindow)
public:
    explicit CImage(const Base::CCRCString& _Name) : CWindow(_Name) {}

    // Loads the material file.
    void SetImageName(const Base::CFileName& _FileName);
    void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) { m_Image = _Image; }
    Engine::CTypedResourceHandle<Engine::CMaterial> GetImage() const { return m_Image; }
    void SetColor(const CColor& _Color) { m_Color = _Color; }
    const CColor& GetColor() const { return m_Color; }

    // Draws the material when it is loaded and usable, then the children.
    void Render(Engine::CRenderTarget*& _pTarget) override;

protected:
    // The class's image (even none) and foreground colour replace the
    // image's own.
    void OnStyleChanged() override;

private:
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Image;
    CColor m_Color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
};
} // namespace GUI
