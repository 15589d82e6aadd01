// A GUI manager that takes no input and draws nothing: test managers that
// only draw or only watch derive from it.
#pragma once

#include "engine/app/IGuiManager.h"

namespace TestSupport
{
class CIdleGuiManager : public Engine::IGuiManager
{
public:
    bool OnMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }
    bool OnMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return false; }
    bool OnMouseWheel(const Engine::CMouse&, float) override { return false; }
    bool OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnChar(const Engine::CKeyboard&, unsigned char) override { return false; }
    void Render(Engine::CRenderTarget*&) override {}
};
} // namespace TestSupport
