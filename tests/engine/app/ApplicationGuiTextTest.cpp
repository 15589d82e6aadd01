// The whole application started on the data shipped with the game: its own
// start-up steps open the window, make the Direct3D 9 renderer on the software
// device and the resource manager over Data/, and a GUI draws a text with the
// bundled font through the GUI camera until the frame is compared with a
// reviewed image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileName.h"
#include "engine/app/Application.h"
#include "engine/app/IGuiManager.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/render/ZRFont.h"
#include "platform/d3d9/Device.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

namespace
{
constexpr uint32_t ScreenWidth = 320;
constexpr uint32_t ScreenHeight = 96;
// Frames drawn with the font before the last one is read back.
constexpr unsigned FramesToDraw = 3;
// A start-up or a load that never ends fails the test instead of hanging it.
constexpr unsigned MaxFrames = 300;

// What the GUI library will do each frame: a text laid out in the GUI target,
// once the font and everything it asked for have loaded.
class CTextGui : public AppTest::CIdleGuiManager
{
public:
    void Render(Engine::CRenderTarget*& _pTarget) override
    {
        const Engine::CResourceManager* pManager = &Engine::GetResourceManager();
        if (m_Font.Get() == nullptr || !m_Font->IsLoaded() || pManager->IsLoading())
            return;
        Engine::CTextColors Colors;
        Colors.SetDefaultValue(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        Colors.Insert(0, 6, CColor(1.0f, 0.8f, 0.2f, 1.0f));
        // Wraps to three lines, each justified, the last one too; the
        // multiplication sign is not in the font and is left out.
        m_Font->DrawText(Maths::CRectangle(CFloat2(8, 8), CFloat2(312, 88)),
                         "Wave 3: build towers along the road \xd7 stop every creep. Pr\xeat ? \xc0 vous !",
                         GUI::TextAlign::Justified, 0.0f, Colors, _pTarget);
        ++m_uDrawn;
    }

    Engine::CTypedResourceHandle<Engine::CZRFont> m_Font;
    unsigned m_uDrawn = 0;
};

class CGuiTextApplication : public Engine::CApplication
{
public:
    CGuiTextApplication() { m_pGuiManager = &m_Gui; }
    ~CGuiTextApplication() override { m_pGuiManager = nullptr; }

    void OnStarted() override
    {
        m_Gui.m_Font = Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Fonts/Sans.ahsfont"));
    }
    void Update(float _fDeltaTime) override
    {
        Engine::CApplication::Update(_fDeltaTime);
        if (IsQuitting())
            return;
        // The frame presented last is the one drawn in the previous step.
        auto* pRenderer = Base::DynamicCast<Engine::CD3D9Renderer>(GetRenderer());
        if (pRenderer != nullptr && m_Gui.m_uDrawn == FramesToDraw)
        {
            m_Frame = RenderTest::ToRgba(pRenderer->GetDevice()->GetFrontImage());
            m_BackBuffer = pRenderer->GetBackBufferSize();
            Quit(0);
        }
        else if (++m_uFrames == MaxFrames)
            Quit(1);
    }
    void Release() override
    {
        // The resource manager refuses to stop while a handle is still held.
        m_Gui.m_Font = Engine::CTypedResourceHandle<Engine::CZRFont>();
        Engine::CApplication::Release();
    }

    CTextGui m_Gui;
    std::vector<uint8_t> m_Frame;
    Engine::CUInt2 m_BackBuffer = Engine::CUInt2(0, 0);
    unsigned m_uFrames = 0;

protected:
    Base::CString GetArgumentsFileName() const override { return "/nonexistent/arguments"; }
};
} // namespace

// Started as a player would start it on the shipped data (windowed, and
// unsafe since the folder has no master file), the application draws the
// text through its GUI camera and presents exactly the reviewed frame.
// OSTRAVEL_UPDATE_GOLDENS=1 writes the image anew (review it before
// committing it).
TEST(ApplicationGuiText, BundledFontTextThroughTheGuiMatchesTheGolden)
{
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CLogRecorder Log;
    std::vector<uint8_t> Frame;
    {
        CGuiTextApplication App;
        const std::string strDataFolder = std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/";
        ASSERT_TRUE(App.Init("Text", "GuiTextTest", 0, 0, ScreenWidth, ScreenHeight,
                             AppTest::MakeCommandLine("-windowed -unsafe -datadir " + strDataFolder)));
        EXPECT_EQ(App.Run(), 0);
        EXPECT_EQ(App.m_Gui.m_uDrawn, FramesToDraw + 1);
        EXPECT_EQ(App.m_BackBuffer, Engine::CUInt2(ScreenWidth, ScreenHeight));
        Frame = App.m_Frame;
    }
    EXPECT_TRUE(Log.Contains("Application Started OK"));
    EXPECT_TRUE(Log.Contains("Stopping Application (Release) OK"));
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
    ASSERT_FALSE(Frame.empty());

    // The corner stays the cleared black; the text left some light.
    EXPECT_EQ(Frame[0] + Frame[1] + Frame[2], 0);
    size_t uLit = 0;
    for (size_t i = 0; i < Frame.size(); i += 4)
        uLit += Frame[i + 1] > 128;
    EXPECT_GT(uLit, 300u);
    RenderTest::ExpectMatchesGolden(Frame, ScreenWidth, ScreenHeight,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/GuiText.png");
}
