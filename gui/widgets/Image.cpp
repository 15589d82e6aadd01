/*
 * Holds a material and a colour and draws them as a single quad. File name, handle and style class
 * all write the same material member, so the latest one wins.
 */
#include "gui/widgets/Image.h"

#include "engine/render/RenderTarget.h"
#include "engine/resources/ResourceManager.h"
#include "gui/style/StyleClass.h"
#include "gui/widgets/NamedResource.h"

namespace GUI
{
CImage::CImage(const Base::CCRCString& _Name) : CWindow(_Name)
{
}

void CImage::SetImageName(const Base::CFileName& _FileName)
{
    // A file that cannot be loaded leaves the image shown so far.
    const Engine::CTypedResourceHandle<Engine::CMaterial> Image = LoadNamedResource(_FileName);
    if (Image.IsValidHandle())
        m_Image = Image;
}

void CImage::OnStyleChanged()
{
    if (m_pStateStyleClass == nullptr)
        return;
    m_Image = m_pStateStyleClass->GetImage();
    m_Color = m_pStateStyleClass->GetForeColor();
}

void CImage::Render(Engine::CRenderTarget*& _pTarget)
{
    // Leaving here skips the children as well, since CWindow::Render is not reached.
    if (!IsVisible())
        return;
    const Engine::CMaterial* pMaterial = m_Image.Get();
    // Tested on each draw, so a material assigned before it has loaded appears once it is ready.
    if (pMaterial != nullptr && pMaterial->IsLoaded() && pMaterial->IsValid() && _pTarget != nullptr)
        _pTarget->AddQuad(GetAbsoluteRect(), GetScreenRect(), m_Image, m_Color);
    CWindow::Render(_pTarget);
}
} // namespace GUI
