// The drawn mouse pointer: an animated skin placed so that its "Pivot" joint
// sits on the pointer, drawn after everything else of the GUI. Without a
// skin it neither draws nor follows the mouse. Nor does it draw before its
// first position: until the pointer has been over the window nobody knows
// where it is, and an arrow left in the corner would be a wrong one.
#pragma once

#include <memory>

#include "base/Uncopyable.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "engine/animation/Skin.h"
#include "engine/render/Renderable.h"

namespace Engine
{
class CAnimation;
class CSkinData;
} // namespace Engine

namespace GUI
{
class CCursor : public Base::IUncopyable, public Engine::IRenderable
{
    BASE_DECLARE_TYPE2(CCursor, Base::IUncopyable, Engine::IRenderable)
public:
    CCursor();
    ~CCursor() override;

    void Show() { m_bVisible = true; }
    void Hide() { m_bVisible = false; }
    bool IsVisible() const { return m_bVisible; }

    // A new skin at the last stored position.
    void SetSkin(const Engine::CTypedResourceHandle<Engine::CSkinData>& _SkinData);
    // Played looped on the skin; nothing without one.
    void SetAnimation(const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation);
    // Lost while there is no skin.
    void SetPosition(const Maths::C2DVector<float>& _vPosition);
    const Maths::C2DVector<float>& GetPosition() const { return m_vPosition; }
    const Maths::CTransformation& GetTransformation() const { return m_Transformation; }
    Engine::CSkin* GetSkin() const { return m_pSkin.get(); }

    void Render(Engine::CRenderTarget*& _pTarget) override;

private:
    void Place();

    std::unique_ptr<Engine::CSkin> m_pSkin;
    Maths::CTransformation m_Transformation;
    Maths::C2DVector<float> m_vPosition;
    bool m_bVisible = true;
    bool m_bPlaced = false;
};
} // namespace GUI
