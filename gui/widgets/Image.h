// A window that draws a material over its rectangle, cut by its ancestors'
// visible rectangle rather than squeezed into it.
#pragma once

#include "base/FileName.h"
#include "base/maths/Color.h"
#include "engine/render/Material.h"
#include "gui/core/Window.h"

namespace GUI
{
class CImage : public CWindow
{
    BASE_DECLARE_TYPE(CImage, CWindow)
public:
    explicit CImage(const Base::CCRCString& _Name);

    // Requests the material file through the resource manager.
    void SetImageName(const Base::CFileName& _FileName);
    void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) { m_Image = _Image; }
    Engine::CTypedResourceHandle<Engine::CMaterial> GetImage() const { return m_Image; }
    void SetColor(const CColor& _Color) { m_Color = _Color; }
    const CColor& GetColor() const { return m_Color; }
    // Kept for the property command; drawing always fills the rectangle.
    void SetStretch(bool _bStretch) { m_bStretch = _bStretch; }
    bool IsStretched() const { return m_bStretch; }

    // Nothing of its own until the material has loaded; the children are
    // drawn over it.
    void Render(Engine::CRenderTarget*& _pTarget) override;

protected:
    // The class's image (even none) and foreground colour replace the
    // image's own.
    void OnStyleChanged() override;

private:
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Image;
    CColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bStretch = true;
};
} // namespace GUI
