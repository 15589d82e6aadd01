// A window that shows an animated skin at its screen position instead of
// children and style: the skin is owned and replaced by name, and plays one
// looping animation.
#pragma once

#include <memory>

#include "base/FileName.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Skin.h"
#include "gui/core/Window.h"

namespace GUI
{
class CSkinDisplay : public CWindow
{
    BASE_DECLARE_TYPE(CSkinDisplay, CWindow)
public:
    explicit CSkinDisplay(const Base::CCRCString& _Name);
    ~CSkinDisplay() override;

    // Applies to the skin made by the next SetSkinName, not to the shown one.
    void SetScale(float _fValue) { m_fScale = _fValue; }
    float GetScale() const { return m_fScale; }
    // The new skin does not replay the animation.
    void SetSkinName(const Base::CFileName& _FileName);
    // False for an invalid name or an animation that did not load; fatal
    // without a skin.
    bool SetAnimationName(const Base::CFileName& _FileName);
    Engine::CSkin* GetSkin() const { return m_pSkin.get(); }
    const Engine::CTypedResourceHandle<Engine::CAnimation>& GetAnimation() const { return m_pAnimation; }

    // The skin only: the children are not drawn.
    void Render(Engine::CRenderTarget*& _pTarget) override;

private:
    std::unique_ptr<Engine::CSkin> m_pSkin;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_pAnimation;
    float m_fScale = 1.0f;
};
} // namespace GUI
