// What a visual effect plays: the composite controller that gives it its
// skin, the animation run on that skin, and whether the animation loops. The
// handles keep both alive as long as the effect data lives.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CVfxData : public IResource
{
    BASE_DECLARE_TYPE(CVfxData, IResource)
public:
    static CVfxData* Create() { return new CVfxData(); }

    const CTypedResourceHandle<CCompositeControllerData>& GetCompositeController() const
    {
        return m_CompositeController;
    }
    void SetCompositeController(const CTypedResourceHandle<CCompositeControllerData>& _Controller)
    {
        m_CompositeController = _Controller;
    }
    const CTypedResourceHandle<CAnimation>& GetAnimation() const { return m_Animation; }
    void SetAnimation(const CTypedResourceHandle<CAnimation>& _Animation) { m_Animation = _Animation; }
    bool IsLooping() const { return m_bLoop; }
    void SetLoop(bool _bLoop) { m_bLoop = _bLoop; }

private:
    CTypedResourceHandle<CCompositeControllerData> m_CompositeController;
    CTypedResourceHandle<CAnimation> m_Animation;
    bool m_bLoop = false;
};
} // namespace Engine
