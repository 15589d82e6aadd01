// A composite controller that also owns a mesh: every vertex follows one
// joint of the skin's own skeleton, so each frame the vertices are moved by
// their joint's world transformation, tinted by the joint's world colour, the
// skin's colour and their own, and drawn with the skin data's material. A
// skin can also draw itself into a render texture and hand out the material
// that shows the picture for the current frame.
#pragma once

#include "base/Array.h"
#include "base/maths/Color.h"
#include "base/maths/Rectangle.h"
#include "engine/animation/CompositeController.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"

namespace Engine
{
class CGeometry;
class CJoint;

class CSkin : public CCompositeController
{
    BASE_DECLARE_TYPE(CSkin, CCompositeController)
public:
    explicit CSkin(const CTypedResourceHandle<CSkinData>& _SkinData);
    ~CSkin() override;

    // Multiplies the scale, and the root joint's x and y scale with it.
    void Scale(float _fFactor);
    float GetScale() const { return m_fScale; }
    void SetColor(const CColor& _Color) { m_Color = _Color; }
    const CColor& GetColor() const { return m_Color; }
    const CTypedResourceHandle<CSkinData>& GetSkinData() const { return m_SkinData; }
    CTypedResourceHandle<CMaterial> GetMaterial() const;
    // Of the vertices as last placed; empty without a mesh.
    Maths::CRectangle GetBoundingRectangle() const;
    CGeometry* GetGeometry() const { return m_pGeometry; }

    // Nothing is drawn before the mesh exists and the animation is loaded.
    void Render(CRenderTarget*& _pTarget) override;
    // The skin and its children drawn into a render texture of the
    // bounding rectangle's size, the rectangle's corner at the texture's
    // corner. Invalid when nothing could be drawn.
    virtual CTypedResourceHandle<CMaterial> RenderToTexture(CRenderTarget* _pTarget);

private:
    void OnSkinDataLoaded();
    // Places and tints the vertices, and boxes them; false when there is
    // nothing to draw.
    bool UpdateVertices();
    // The two halves: the positions and their box (false when there is
    // nothing to draw), then the colours.
    bool PlaceVertices();
    void TintVertices();
    // The mesh has a vertex for every vertex of the data, each with a joint.
    bool HasWholeMesh() const;

    Base::CEventMemberSubscriber<CSkin, void()> m_SkinDataLoadedSubscriber;
    float m_fScale = 1.0f;
    CTypedResourceHandle<CSkinData> m_SkinData;
    CGeometry* m_pGeometry = nullptr;
    CColor m_Color;
    Base::CArray<CJoint*> m_Joints;
    // Around the vertices as last placed; empty (min above max) before, or
    // when one of them was not finite: an empty box is never outside.
    CFloat3 m_PlacedMin{1.0f, 1.0f, 1.0f};
    CFloat3 m_PlacedMax{0.0f, 0.0f, 0.0f};
};
} // namespace Engine
