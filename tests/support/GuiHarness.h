// The real GUI manager inside a host application, driven without a window:
// synthetic mouse and keyboard calls enter through the application's own
// handlers (the GUI first, then the application's events), and frames are
// drawn by the software device and read back for golden images.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiManager.h"
#include "tests/support/AnimationHostApplication.h"

namespace TestSupport
{
// Synthetic mouse and keyboard calls into an application's own handlers (the
// GUI first, then the application's events), with the device state a real
// frame would have set.
class CSyntheticInput
{
public:
    explicit CSyntheticInput(Engine::CApplication& _App) : m_App(_App) {}

    const Engine::CMouse& Mouse() const { return m_Mouse; }
    const Engine::CKeyboard& Keyboard() const { return m_Keyboard; }

    // Logical pixels. Each answers whether the GUI took the call.
    bool MoveMouse(float _fX, float _fY);
    bool PressMouse(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton);
    bool ReleaseMouse(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton);
    // Move there, press and release.
    bool Click(float _fX, float _fY, Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton);
    bool Wheel(float _fDelta);
    bool KeyDown(Engine::KeyScanCode::Value _Key);
    bool KeyUp(Engine::KeyScanCode::Value _Key);
    bool KeyHeld(Engine::KeyScanCode::Value _Key);
    bool Char(unsigned char _Char);
    // The frame the next presses are made on (as the window's messages tell
    // it); 0, the default, for unknown.
    void SetPressFrame(uint32_t _uFrame) { m_Mouse.SetPressFrame(_uFrame); }

private:
    Engine::CApplication& m_App;
    Engine::CMouse m_Mouse;
    Engine::CKeyboard m_Keyboard;
};

// The presented picture of a software-device renderer as RGBA rows.
std::vector<uint8_t> ReadFrontImage(const Engine::CD3D9Renderer& _Renderer);

// The host application with its resource manager, for the materials, and a
// running animation player, for the skins.
using CGuiHostApplication = CAnimationHostApplication;

class CGuiHarness
{
public:
    // The GUI lays out on the logical screen, read once per run.
    static constexpr uint32_t LogicalWidth = 1024;
    static constexpr uint32_t LogicalHeight = 768;

    // The manager is created, started, activated and handed to the
    // application; the frames are drawn at the window size (a quarter of
    // the logical screen by default, to keep golden images small).
    explicit CGuiHarness(Engine::CUInt2 _WindowSize = Engine::CUInt2(256, 192));
    // Released and deleted as the game layer does at shutdown.
    ~CGuiHarness();
    CGuiHarness(const CGuiHarness&) = delete;
    CGuiHarness& operator=(const CGuiHarness&) = delete;

    GUI::CGuiManager& Gui() { return *m_pGui; }
    CGuiHostApplication& App() { return m_App; }
    const Engine::CMouse& Mouse() const { return m_Input.Mouse(); }

    // Logical pixels. Each answers whether the GUI took the call.
    bool MoveMouse(float _fX, float _fY) { return m_Input.MoveMouse(_fX, _fY); }
    bool PressMouse(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton)
    {
        return m_Input.PressMouse(_Button);
    }
    bool ReleaseMouse(Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton)
    {
        return m_Input.ReleaseMouse(_Button);
    }
    // Move there, press and release.
    bool Click(float _fX, float _fY, Engine::MouseButton::Type _Button = Engine::MouseButton::LeftButton)
    {
        return m_Input.Click(_fX, _fY, _Button);
    }
    bool Wheel(float _fDelta) { return m_Input.Wheel(_fDelta); }
    bool KeyDown(Engine::KeyScanCode::Value _Key) { return m_Input.KeyDown(_Key); }
    bool KeyUp(Engine::KeyScanCode::Value _Key) { return m_Input.KeyUp(_Key); }
    bool KeyHeld(Engine::KeyScanCode::Value _Key) { return m_Input.KeyHeld(_Key); }
    bool Char(unsigned char _Char) { return m_Input.Char(_Char); }
    void SetPressFrame(uint32_t _uFrame) { m_Input.SetPressFrame(_uFrame); }

    // One frame of the GUI's and the animations' update, as the actor tree
    // runs them.
    void Update(float _fDeltaTime = 1.0f / 60.0f);
    // One frame through the application's render (GUI camera, GUI target,
    // software device); the presented picture as RGBA rows.
    std::vector<uint8_t> RenderFrame();
    Engine::CUInt2 GetFrameSize() const { return m_Renderer.GetBackBufferSize(); }

    // Starts the resource manager over a data folder, loading at once, for
    // tests that draw the bundled fonts or skins.
    bool StartResources(const std::string& _strDataFolder);

    // A plain white material: tinted by the quad's colour it draws solids.
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetWhiteMaterial();

private:
    CGuiHostApplication m_App;
    Engine::CD3D9Renderer m_Renderer;
    std::unique_ptr<GUI::CGuiManager> m_pGui;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_White;
    CSyntheticInput m_Input{m_App};
};

// A window that fills its pixel rectangle with one colour, so pictures show
// where windows lie and in which order they are drawn.
class CSolidWindow : public GUI::CWindow
{
public:
    CSolidWindow(const Base::CCRCString& _Name, CGuiHarness& _Harness, uint32_t _Argb);
    void Render(Engine::CRenderTarget*& _pTarget) override;

private:
    CGuiHarness& m_Harness;
    uint32_t m_Argb;
};

// A form that fills its rectangle like CSolidWindow and records the calls it
// is offered; it takes the mouse calls over its rectangle when told to.
class CProbeForm : public GUI::CForm
{
public:
    CProbeForm(const std::string& _strName, CGuiHarness* _pHarness = nullptr, uint32_t _Argb = 0);
    void Render(Engine::CRenderTarget*& _pTarget) override;

    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;
    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char) override;
    void Update(float _fDeltaTime) override;

    // Takes mouse calls over its rectangle and every keyboard call.
    bool m_bTakes = false;
    // Runs inside each offered call, before the answer.
    std::function<void(CProbeForm*)> m_OnCall;
    unsigned m_uCalls = 0;
    unsigned m_uUpdates = 0;
    // Shared by the probes of a test: the names of the forms offered a call,
    // in order.
    std::vector<std::string>* m_pJournal = nullptr;

private:
    bool Offer(bool _bTake);

    std::string m_strName;
    CGuiHarness* m_pHarness;
    uint32_t m_Argb;
};

// Fills a window's pixel rectangle with a colour into the target.
void FillRect(Engine::CRenderTarget* _pTarget, const Maths::CRectangle& _Rect, uint32_t _Argb,
              const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material);
} // namespace TestSupport
