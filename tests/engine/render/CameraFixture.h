// An application with a recording renderer whose logical size, targets,
// cameras and drawn objects the test sets by hand, without the start-up
// steps, and helpers that follow a logical point to the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/maths/Transformation.h"
#include "engine/render/Renderable.h"
#include "engine/render/Viewport.h"
#include "tests/support/AppFixture.h"

namespace CameraTest
{
// Logs its name into a shared list each time it draws, with the target it got.
class CNamedRenderable : public Engine::IRenderable
{
public:
    CNamedRenderable(std::string _strName, std::vector<std::string>* _pLog)
        : m_strName(std::move(_strName)), m_pLog(_pLog)
    {
    }
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        m_pLog->push_back(m_strName);
        m_pTarget = _pTarget;
    }
    std::string m_strName;
    std::vector<std::string>* m_pLog;
    Engine::CRenderTarget* m_pTarget = nullptr;
};

// The application and its renderer, for tests with their own sizes.
class CCameraRig : public TestSupport::CRecordingRig<>
{
public:
    using CRecordingRig::CRecordingRig;

    // A letterboxed viewport fitted to the renderer's window.
    Engine::CViewport* MakeViewport()
    {
        const Engine::CUInt2& Window = m_Renderer.GetWindowSize();
        Engine::CViewport* pViewport = m_Renderer.CreateViewport(Engine::CPixelRect{0, 0, Window.x, Window.y});
        pViewport->SetWindowSize(Window);
        return pViewport;
    }

    // Where a logical point lands on the back buffer through the target's
    // combined transformation and its rectangle (device coordinates -1..1
    // spread over the rectangle, y upwards).
    static CFloat2 ToBackBuffer(const Maths::CTransformation& _Combined, const Engine::CRenderTarget& _Target,
                                CFloat2 _Point)
    {
        CFloat3 Device;
        _Combined.TransformPoint(&Device, CFloat3(_Point.x, _Point.y, 0.0f));
        const Engine::CUInt2& Position = _Target.GetPosition();
        const Engine::CUInt2& Size = _Target.GetSize();
        return CFloat2(float(Position.x) + (Device.x + 1.0f) * 0.5f * float(Size.x),
                       float(Position.y) + (1.0f - Device.y) * 0.5f * float(Size.y));
    }

};

class CameraFixture : public ::testing::Test, public CCameraRig
{
protected:
    explicit CameraFixture(Engine::CUInt2 _LogicalSize = Engine::CUInt2(1024, 768),
                           Engine::CUInt2 _WindowSize = Engine::CUInt2(1024, 768))
        : CCameraRig(_LogicalSize, _WindowSize)
    {
    }
};
} // namespace CameraTest
