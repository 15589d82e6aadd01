// The data of a cut-scene: the screen area it plays in, the composite
// controller (or skin) it plays on, and its scenes in play order, each one
// animation, optionally over a background material. Read from "ahsrtc"
// files only; the cut-scene player reads it and never changes it.
#pragma once

#include <cstddef>

#include "base/Array.h"
#include "base/maths/Rectangle.h"
#include "engine/animation/Animation.h"
#include "engine/render/Material.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
struct CRtcScene
{
    // Invalid when the scene has none.
    CTypedResourceHandle<CMaterial> m_Background;
    CTypedResourceHandle<CAnimation> m_Animation;
    bool m_bLoop = false;
    // The player cleans the scene up when it moves on to the next one.
    bool m_bCleanAtEnd = false;
};

class CRtcData : public IResource
{
    BASE_DECLARE_TYPE(CRtcData, IResource)
public:
    // Min is the position, max the position plus the size.
    const Maths::CRectangle& GetArea() const { return m_Area; }
    void SetArea(const Maths::CRectangle& _Area) { m_Area = _Area; }

    const CTypedResourceHandle<CCompositeControllerData>& GetCompositeController() const
    {
        return m_CompositeController;
    }
    void SetCompositeController(const CTypedResourceHandle<CCompositeControllerData>& _CompositeController)
    {
        m_CompositeController = _CompositeController;
    }

    size_t GetSceneCount() const { return m_Scenes.GetSize(); }
    // The index must be below the count.
    const CRtcScene& GetScene(size_t _uIndex) const { return m_Scenes[_uIndex]; }
    void AddScene(const CRtcScene& _Scene) { m_Scenes.Add(_Scene); }

private:
    Maths::CRectangle m_Area;
    CTypedResourceHandle<CCompositeControllerData> m_CompositeController;
    Base::CArray<CRtcScene> m_Scenes;
};
} // namespace Engine
