// The real game, headless: TD::CTD started on the offscreen video driver with
// SDL's silent sound driver (or, when asked, a capture of the mix on the
// harness's clock), no Steam client and no web service, on the bundled Data/ or
// a data folder the test made. Frames are stepped with a fixed time step on a
// clock the harness moves; while loads are queued the clock also moves within
// the frame, as a real frame's does, so loads spread over frames as in a
// window (and such a frame measures longer). Synthetic mouse and keyboard
// calls go through the application's own handlers, frames are read back from the software device,
// and what the game leaves process-wide (the application, the log file, the
// user folder, the Steam client) is reset between tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Timer.h"
#include "engine/render/D3D9Renderer.h"
#include "td/app/TD.h"
#include "tests/support/AppFixture.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualAudioOutput.h"

namespace Game
{
namespace Steam
{
class ISteamClient;
}
} // namespace Game

namespace TD
{
class CTDLevelInfo;
}

namespace TestSupport
{
// While it lives, what the game asks the resource manager for is read at
// once instead of over the frames that follow: for the pictures of the art,
// which are not about its loading.
class CImmediateLoads
{
public:
    CImmediateLoads();
    ~CImmediateLoads();
    CImmediateLoads(const CImmediateLoads&) = delete;
    CImmediateLoads& operator=(const CImmediateLoads&) = delete;

private:
    bool m_bWasDeferred;
};

class CGameHarness
{
public:
    static constexpr float TimeStep = 1.0f / 60.0f;
    // Start-up takes one frame per step and a few for the loads.
    static constexpr unsigned StartFrameLimit = 200;
    // A level's loads, or a menu's, come within this many frames.
    static constexpr unsigned LoadFrameLimit = 600;

    // The bundled Data/ folder of the source tree.
    static std::string GetBundledDataFolder();

    // _strDataFolder is the folder that stands for "Data"; extra words go to
    // the command line after the harness's own ("-windowed" and the small
    // window). The game is made here and initialised by Start.
    explicit CGameHarness(const std::string& _strDataFolder = GetBundledDataFolder(),
                          const std::string& _strCommandLine = std::string());
    // A game still running is taken down as after a failed run (no Release).
    ~CGameHarness();

    // From now on this harness's clock moves by whole frames only, loads or
    // not: for a test that compares a field played twice frame by frame,
    // whose frames must not measure longer the first time only because the
    // files were still to come.
    void HoldClockWhileLoading();
    CGameHarness(const CGameHarness&) = delete;
    CGameHarness& operator=(const CGameHarness&) = delete;

    TD::CTD& Game() { return *m_pGame; }
    CSyntheticInput& Input() { return *m_pInput; }
    const CLogRecorder& Log() const { return m_Log; }

    // Asked before Start: the sound device mixes into a capture that moves
    // with the harness's clock, one frame's worth of samples per step.
    void CaptureSound();
    // Null unless the sound is captured and its device opened.
    CVirtualAudioOutput* GetSoundCapture() const;

    // The file the game reads as its "arguments" file (none by default, not
    // the one beside the test program); before Start.
    void SetArgumentsFile(const std::string& _strPath) { m_strArgumentsFile = _strPath; }
    // Init and the start-up queue; Init's answer.
    bool Start();
    // One frame at the fixed step; false, without a frame, once a quit was
    // asked.
    bool Step();
    // One frame's update at the fixed step, not drawn: long plays draw only
    // some of their frames. The clock the application reads stays, so the
    // next drawn frame still measures one step. False once a quit was asked.
    bool StepWithoutDrawing();
    // From now on Step draws one frame in _uEvery and only updates the
    // others, as StepWithoutDrawing does (1, the default: every frame): for
    // long runs whose pictures are not what they look at.
    void DrawEvery(unsigned _uEvery) { m_uDrawEvery = _uEvery < 1 ? 1 : _uEvery; }
    // The frames stepped so far, drawn or not.
    uint64_t GetFrameCount() const { return m_uFrames; }
    // Frames until the predicate holds (checked before each frame); false when
    // the limit or a quit came first.
    bool StepUntil(const std::function<bool()>& _Predicate, unsigned _uLimit);
    // Frames until no load is queued: the loads asked for so far have come,
    // over as many frames as their files take. False when the limit or a
    // quit came first.
    bool WaitForLoads(unsigned _uLimit = LoadFrameLimit);
    // Start, then frames until the last start-up step has run and the loads
    // the start-up asked for (the first menu's among them) have come.
    bool StartAndRun(unsigned _uLimit = StartFrameLimit);
    bool IsStarted() const { return m_bStarted; }
    // Ends the run as the program does: Run sees the quit flag, releases on
    // 0; the exit code. Asks for the ordinary quit when none was asked.
    int32_t Finish();

    // The story line made of level infos over data made in memory, one per
    // step file name, in order (all locked); what the steps were before goes.
    std::vector<TD::CTDLevelInfo*> SetStoryLevels(const std::vector<std::string>& _StepFileNames);

    // The presented picture as RGBA rows, and its size.
    std::vector<uint8_t> CaptureFrame() const;
    Engine::CUInt2 GetFrameSize() const;

private:
    static void ReadClock(uint64_t* _pCounter, uint64_t* _pFrequency);

    CUserDataScope m_UserData;
    CScopedEnvironment m_NoServiceHost{"OSTRAVEL_SERVICE_HOST", nullptr};
    CLogRecorder m_Log;
    Base::TimerCounterSource m_pPreviousClock;
    std::string m_strCommandLine;
    std::string m_strArgumentsFile;
    std::unique_ptr<TD::CTD> m_pGame;
    std::unique_ptr<CSyntheticInput> m_pInput;
    bool m_bStarted = false;
    bool m_bFinished = false;
    unsigned m_uStoryCount = 0;
    uint64_t m_uFrames = 0;
    unsigned m_uDrawEvery = 1;
};
} // namespace TestSupport
