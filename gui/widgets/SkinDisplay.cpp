/*
 * Loads a skin and an animation by name, keeps the current ones when loading fails, and draws the
 * skin where the window stands.
 */
#include "gui/widgets/SkinDisplay.h"

#include "base/Assert.h"
#include "gui/widgets/NamedResource.h"

namespace GUI
{
CSkinDisplay::CSkinDisplay(const Base::CCRCString& _Name) : CWindow(_Name)
{
}

CSkinDisplay::~CSkinDisplay() = default;

void CSkinDisplay::SetSkinName(const Base::CFileName& _FileName)
{
    // The old skin goes only once the new one could be loaded.
    const Engine::CTypedResourceHandle<Engine::CSkinData> SkinData =
        LoadNamedResource(_FileName).Cast<Engine::CSkinData>();
    if (!SkinData.IsValidHandle())
        return;
    m_pSkin = std::make_unique<Engine::CSkin>(SkinData);
    m_pSkin->Scale(m_fScale);
}

bool CSkinDisplay::SetAnimationName(const Base::CFileName& _FileName)
{
    // Tested before the skin, so an invalid name returns false even when there is no skin yet.
    if (!_FileName.IsValid())
        return false;
    if (m_pSkin == nullptr)
        Base::FatalError("m_pSkin", "SetAnim done without skin");
    const Engine::CTypedResourceHandle<Engine::CAnimation> Animation =
        LoadNamedResource(_FileName).Cast<Engine::CAnimation>();
    if (!Animation.IsValidHandle())
        return false;
    // Replaced only once the new handle is valid; after a failed load the previous animation stays
    // stored and playing.
    m_pAnimation = Animation;
    m_pSkin->PlayAnimation(m_pAnimation, true);
    return true;
}

void CSkinDisplay::Render(Engine::CRenderTarget*& _pTarget)
{
    if (m_pSkin == nullptr)
        return;
    const Maths::C2DVector<float> vScreen = GetScreenPosition();
    // Set again at every draw, so the skin follows the window without being told of moves.
    m_pSkin->SetPosition(vScreen.x, vScreen.y, 0.0f);
    m_pSkin->Render(_pTarget);
}
} // namespace GUI
