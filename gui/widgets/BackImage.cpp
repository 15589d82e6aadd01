#include "gui/widgets/BackImage.h"

#include "engine/resources/ResourceManager.h"

namespace GUI
{
void CBackImage::SetImageName(const Base::CFileName& _FileName)
{
    m_BackImage = Engine::GetResourceManager().LoadResource(_FileName).Cast<Engine::CMaterial>();
}
} // namespace GUI
