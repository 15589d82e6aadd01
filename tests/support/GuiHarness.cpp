/*
 * Joins an application, a renderer and the GUI manager so that a test can play the user. Input
 * goes through CSyntheticInput, which sets the device state where the call changes it and then
 * calls the application's handler; Update lets time pass and RenderFrame gives the picture. Solid
 * windows and probe forms fill their rectangles through FillRect with the harness's shared white
 * material, so the harness must outlive them. Probes also pass their input calls to Offer, which
 * records each one before it answers.
 */
#include "tests/support/GuiHarness.h"

#include "base/Buffer.h"
#include "base/DirName.h"
#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "gui/forms/FadeForm.h"
#include "platform/d3d9/Device.h"
#include "tests/support/GoldenImage.h"

namespace TestSupport
{
namespace
{
Engine::CD3D9Renderer::CDesktop Desktop()
{
    Engine::CD3D9Renderer::CDesktop Result;
    Result.m_Size = Engine::CUInt2(1920, 1080);
    return Result;
}

// Each byte becomes 0 to 1: 0x80FF0000 gives red 1, green and blue 0, alpha 128/255, about 0.5.
// The top byte needs no mask, as an unsigned shift by 24 leaves only 8 bits.
CColor ToColor(uint32_t _Argb)
{
    return CColor(float((_Argb >> 16) & 0xFF) / 255.0f, float((_Argb >> 8) & 0xFF) / 255.0f,
                  float(_Argb & 0xFF) / 255.0f, float(_Argb >> 24) / 255.0f);
}
} // namespace

// The order matters: the renderer is handed over and initialised before the application makes its
// render targets, and the GUI can be given its target only after that.
CGuiHarness::CGuiHarness(Engine::CUInt2 _WindowSize)
    : m_Renderer(nullptr, Engine::CUInt2(LogicalWidth, LogicalHeight), _WindowSize, false, Desktop())
{
    m_App.SetRenderer(&m_Renderer);
    m_App.SetLogicalSize(int32_t(LogicalWidth), int32_t(LogicalHeight));
    m_App.SetDisplayMode(false, false);
    m_Renderer.Init();
    m_App.CreateRenderTargets();
    m_App.m_pCamera2D = std::make_unique<Engine::CCamera2D>();

    // Started, so the GUI registers its loaders and builds its built-in look.
    m_App.m_Manager.Init();
    m_App.m_Manager.SetDeferredLoading(false);

    m_pGui = std::make_unique<GUI::CGuiManager>();
    m_pGui->SetRenderTarget(m_App.GetGuiRenderTarget());
    m_pGui->Init();
    m_pGui->Activate();
    // The application only borrows the manager; m_pGui owns it, and the destructor clears this
    // pointer before the manager goes.
    m_App.m_pGuiManager = m_pGui.get();
    // The GUI starts under its black cover; the game's first script lifts it.
    GUI::CFadeForm::FadeOut(0.0f, nullptr);
}

// Takes things down from the user to the used: the application forgets the GUI, the GUI goes, then
// the white material, then the renderer's own resources. m_App is the first member and so is
// destroyed last, which keeps its resource manager alive through all of this.
CGuiHarness::~CGuiHarness()
{
    m_App.m_pGuiManager = nullptr;
    m_pGui->Release();
    m_pGui.reset();
    m_White = Engine::CTypedResourceHandle<Engine::CMaterial>();
    // Draw records hold material references: the targets go before the
    // resources.
    m_Renderer.Release();
}

bool CSyntheticInput::MoveMouse(float _fX, float _fY)
{
    // Read before the new position overwrites it, since the handler also wants the step: from
    // (100, 50) to (130, 40) it is (30, -10).
    const Maths::C2DVector<float> Previous = m_Mouse.GetPosition();
    m_Mouse.SetScaledPosition(Maths::C2DVector<float>(_fX, _fY));
    return m_App.OnMouseMove(m_Mouse, Maths::C2DVector<float>(_fX - Previous.x, _fY - Previous.y));
}

bool CSyntheticInput::PressMouse(Engine::MouseButton::Type _Button)
{
    // Held until released, as a hand holds it: a drag sees the button down.
    m_Mouse.SetButtonPressed(_Button);
    return m_App.OnMouseButtonDown(m_Mouse, _Button);
}

bool CSyntheticInput::ReleaseMouse(Engine::MouseButton::Type _Button)
{
    // State first, then the handler, so the handler already sees the button up.
    m_Mouse.SetButtonReleased(_Button);
    return m_App.OnMouseButtonUp(m_Mouse, _Button);
}

bool CSyntheticInput::Click(float _fX, float _fY, Engine::MouseButton::Type _Button)
{
    MoveMouse(_fX, _fY);
    // Kept in two variables so that the release is sent even when the press was taken; the answer
    // to the move is dropped.
    const bool bPressed = PressMouse(_Button);
    const bool bReleased = ReleaseMouse(_Button);
    return bPressed || bReleased;
}

bool CSyntheticInput::Wheel(float _fDelta)
{
    m_Mouse.SetWheel(_fDelta);
    return m_App.OnMouseWheel(m_Mouse, _fDelta);
}

// Each key call stands for a frame of its own, as the handlers see them: a
// press is then never the same frame's as a release.
bool CSyntheticInput::KeyDown(Engine::KeyScanCode::Value _Key)
{
    m_Keyboard.NewFrame();
    m_Keyboard.SetKeyPressed(uint32_t(_Key));
    return m_App.OnKeyDown(m_Keyboard, _Key);
}

bool CSyntheticInput::KeyUp(Engine::KeyScanCode::Value _Key)
{
    m_Keyboard.NewFrame();
    m_Keyboard.SetKeyReleased(uint32_t(_Key));
    return m_App.OnKeyUp(m_Keyboard, _Key);
}

bool CSyntheticInput::KeyHeld(Engine::KeyScanCode::Value _Key)
{
    // Neither starts a frame nor marks the key: the handler sees the keyboard as the last KeyDown
    // or KeyUp left it.
    return m_App.OnKeyHeld(m_Keyboard, _Key);
}

bool CSyntheticInput::Char(unsigned char _Char)
{
    return m_App.OnChar(m_Keyboard, _Char);
}

void CGuiHarness::Update(float _fDeltaTime)
{
    // Animations advance first, so the GUI's update meets them at this frame's time.
    m_App.m_Player.Update(_fDeltaTime);
    m_pGui->Update(_fDeltaTime);
}

std::vector<uint8_t> CGuiHarness::RenderFrame()
{
    m_App.Render();
    return ReadFrontImage(m_Renderer);
}

std::vector<uint8_t> ReadFrontImage(const Engine::CD3D9Renderer& _Renderer)
{
    return RenderTest::ToRgba(_Renderer.GetDevice()->GetFrontImage());
}

// The answer is false only when the manager had to be started here and that failed; true says
// nothing about whether the folder holds any data.
bool CGuiHarness::StartResources(const std::string& _strDataFolder)
{
    Engine::CResourceManager& Manager = m_App.m_Manager;
    Manager.SetDataFolder(Base::CDirName(Base::CString(_strDataFolder)));
    Manager.SetCheckLevel(Engine::ResourceCheck::CheckHeader);
    // The constructor started the manager already (the GUI's loaders and
    // built-in look need it); this only points it at the data.
    if (Manager.GetLoaderManager() == nullptr && !Manager.Init())
        return false;
    Manager.SetDeferredLoading(false);
    return true;
}

const Engine::CTypedResourceHandle<Engine::CMaterial>& CGuiHarness::GetWhiteMaterial()
{
    // Built on the first call and kept. The reference returned is to the member, so it is good
    // only while the harness lives.
    if (m_White.Get() != nullptr)
        return m_White;
    auto Texture = m_App.m_Manager.GetOrCreateTexture("gui_harness_white.png");
    Engine::CTextureDesc Desc;
    Desc.m_Width = 1;
    Desc.m_Height = 1;
    Desc.m_Format = Engine::TextureFormat::RGBA;
    const uint8_t White[4] = {255, 255, 255, 255};
    Texture->CreateWithPixels(Desc, Engine::TextureUsage::Default, Base::CBuffer(White, sizeof(White)));
    m_White = m_App.m_Manager.GetNamedResource<Engine::CMaterial>("gui_harness_white");
    m_White->SetUVMin(CFloat2(0.0f, 0.0f));
    m_White->SetUVMax(CFloat2(1.0f, 1.0f));
    m_White->SetFlags(Engine::MaterialFlagNone);
    m_White->SetDiffuse(Texture);
    return m_White;
}

void FillRect(Engine::CRenderTarget* _pTarget, const Maths::CRectangle& _Rect, uint32_t _Argb,
              const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material)
{
    if (_pTarget != nullptr)
        _pTarget->AddQuad(_Rect, _Material, ToColor(_Argb));
}

CSolidWindow::CSolidWindow(const Base::CCRCString& _Name, CGuiHarness& _Harness, uint32_t _Argb)
    : GUI::CWindow(_Name), m_Harness(_Harness), m_Argb(_Argb)
{
}

// The fill comes before the base class's drawing, which therefore lands on top of it. A hidden
// window returns early and skips both.
void CSolidWindow::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!IsVisible())
        return;
    FillRect(_pTarget, GetAbsoluteRect(), m_Argb, m_Harness.GetWhiteMaterial());
    GUI::CWindow::Render(_pTarget);
}

CProbeForm::CProbeForm(const std::string& _strName, CGuiHarness* _pHarness, uint32_t _Argb)
    : GUI::CForm(Base::CCRCString(_strName.c_str())), m_strName(_strName), m_pHarness(_pHarness), m_Argb(_Argb)
{
    // Forms start hidden; probes are meant to be offered input at once, and
    // to take the focus only when a test gives it.
    Show();
    LoseFocus();
}

void CProbeForm::Render(Engine::CRenderTarget*& _pTarget)
{
    if (!IsVisible())
        return;
    // Without a harness there is no material to fill with, so such a probe serves for input only
    // and leaves out the fill.
    if (m_pHarness != nullptr)
        FillRect(_pTarget, GetAbsoluteRect(), m_Argb, m_pHarness->GetWhiteMaterial());
    GUI::CWindow::Render(_pTarget);
}

// The answer was worked out by the caller before m_OnCall runs, so a callback that changes
// m_bTakes or moves the form affects the next call, not this one. The journal entry is made first
// too, so calls set off by the callback are listed after this one.
bool CProbeForm::Offer(bool _bTake)
{
    ++m_uCalls;
    if (m_pJournal != nullptr)
        m_pJournal->push_back(m_strName);
    if (m_OnCall)
        m_OnCall(this);
    return _bTake;
}

bool CProbeForm::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type)
{
    // Offer runs whatever the condition gives, so refused calls are counted and journalled as
    // well.
    return Offer(m_bTakes && IsPositionOver(_Mouse.GetPosition()));
}

bool CProbeForm::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type)
{
    return Offer(m_bTakes && IsPositionOver(_Mouse.GetPosition()));
}

bool CProbeForm::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>&)
{
    return Offer(m_bTakes && IsPositionOver(_Mouse.GetPosition()));
}

bool CProbeForm::OnMouseWheel(const Engine::CMouse& _Mouse, float)
{
    return Offer(m_bTakes && IsPositionOver(_Mouse.GetPosition()));
}

bool CProbeForm::OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value)
{
    return Offer(m_bTakes);
}

bool CProbeForm::OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value)
{
    return Offer(m_bTakes);
}

bool CProbeForm::OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value)
{
    return Offer(m_bTakes);
}

bool CProbeForm::OnChar(const Engine::CKeyboard&, unsigned char)
{
    return Offer(m_bTakes);
}

void CProbeForm::Update(float _fDeltaTime)
{
    ++m_uUpdates;
    GUI::CForm::Update(_fDeltaTime);
}
} // namespace TestSupport
