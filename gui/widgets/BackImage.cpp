/*
 * Loads a material by name and replaces the held one only when the resulting handle is valid.
 */
#include "gui/widgets/BackImage.h"

#include "gui/widgets/NamedResource.h"

namespace GUI
{
void CBackImage::SetImageName(const Base::CFileName& _FileName)
{
    const Engine::CTypedResourceHandle<Engine::CMaterial> Image = LoadNamedResource(_FileName).Cast<Engine::CMaterial>();
    if (Image.IsValidHandle())
        m_BackImage = Image;
}
} // namespace GUI
