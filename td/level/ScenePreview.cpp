#include "td/level/ScenePreview.h"

namespace TD
{
CScenePreview::CScenePreview(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel)
    : m_Data(_Data), m_pLevel(_pLevel)
{
}

CFloat2 CScenePreview::GetSize() const
{
    return m_Data.IsValidHandle() ? m_Data->m_Size : CFloat2();
}
} // namespace TD
