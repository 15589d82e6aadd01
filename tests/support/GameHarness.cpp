#include "tests/support/GameHarness.h"

#include <stdexcept>

#include "base/maths/RandomGenerator.h"
#include "engine/app/MainActor.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "game/progression/ProgressionData.h"
#include "game/steam/SteamClient.h"
#include "td/app/LevelProgression.h"
#include "td/level/TDLevelInfo.h"

namespace TestSupport
{
namespace
{
uint64_t s_Now = 0;
// Microseconds of one fixed frame.
constexpr uint64_t kFrameMicroseconds = static_cast<uint64_t>(CGameHarness::TimeStep * 1000000.0f + 0.5f);
// What a reading of the clock finds gone by while loads are queued. A real
// frame spends its time opening and reading files: the resource manager's
// per-frame budget then runs out after a few of them, and a level's files
// come over several frames, as they do in a window. A clock that stood
// still would let every load finish in the frame it was asked for.
constexpr uint64_t kLoadingReadingMicroseconds = 2000;
bool s_bClockMovesWhileLoading = true;

// The game as the program makes it, reading the arguments file the harness
// names instead of one beside the test program, with its sound player on a
// capture when one was handed over before the start (SDL's device otherwise).
class CHarnessGame final : public TD::CTD
{
public:
    explicit CHarnessGame(const std::string& _strArgumentsFile) : m_strArgumentsFile(_strArgumentsFile) {}

    Engine::CSoundPlayer* CreateSoundPlayer() override
    {
        if (m_pCapture == nullptr)
            return TD::CTD::CreateSoundPlayer();
        m_pOpenCapture = m_pCapture.get();
        return Engine::CreateSoundPlayerOrSilent(std::move(m_pCapture));
    }

    std::unique_ptr<CVirtualAudioOutput> m_pCapture;
    // Owned by the sound device once it opened; gone with the sound player.
    CVirtualAudioOutput* m_pOpenCapture = nullptr;

protected:
    Base::CString GetArgumentsFileName() const override
    {
        return m_strArgumentsFile.empty() ? Base::CString("/nonexistent/arguments") : Base::CString(m_strArgumentsFile);
    }

private:
    // The harness's own member: it outlives the game.
    const std::string& m_strArgumentsFile;
};

CHarnessGame& HarnessGame(TD::CTD& _Game)
{
    return static_cast<CHarnessGame&>(_Game);
}
} // namespace

CImmediateLoads::CImmediateLoads() : m_bWasDeferred(Engine::GetResourceManager().IsDeferredLoading())
{
    Engine::GetResourceManager().SetDeferredLoading(false);
}

CImmediateLoads::~CImmediateLoads()
{
    // The game may have ended meanwhile, its manager with it.
    if (Engine::HasResourceManager())
        Engine::GetResourceManager().SetDeferredLoading(m_bWasDeferred);
}

std::string CGameHarness::GetBundledDataFolder()
{
    return std::string(OSTRAVEL_SOURCE_DIR) + "/Data";
}

void CGameHarness::ReadClock(uint64_t* _pCounter, uint64_t* _pFrequency)
{
    if (s_bClockMovesWhileLoading && Engine::HasResourceManager() && Engine::GetResourceManager().IsLoading())
        s_Now += kLoadingReadingMicroseconds;
    *_pCounter = s_Now;
    *_pFrequency = 1000000;
}

CGameHarness::CGameHarness(const std::string& _strDataFolder, const std::string& _strCommandLine)
    : m_pPreviousClock(Base::SetTimerCounterSource(&ReadClock))
{
    s_Now = 1000000;
    s_bClockMovesWhileLoading = true;
    // No Steam client, whatever an earlier test installed.
    Game::Steam::SetSteamClient(nullptr);
    // The draws a fresh process would make, whatever earlier tests drew:
    // a test's pictures must not depend on which tests ran before it.
    Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
    // The clock the game reads is the harness's; the device's wait for the
    // display's refresh would only add real time to every drawn frame.
    m_strCommandLine = "-windowed -novsync -width 256 -height 192 -datadir " + _strDataFolder;
    if (!_strCommandLine.empty())
        m_strCommandLine += " " + _strCommandLine;
    m_pGame = std::make_unique<CHarnessGame>(m_strArgumentsFile);
    m_pGame->SetVersion("1.3.1");
    m_pInput = std::make_unique<CSyntheticInput>(*m_pGame);
}

void CGameHarness::HoldClockWhileLoading()
{
    s_bClockMovesWhileLoading = false;
}

CGameHarness::~CGameHarness()
{
    m_pInput.reset();
    m_pGame.reset();
    Game::Steam::SetSteamClient(nullptr);
    Base::SetTimerCounterSource(m_pPreviousClock);
}

void CGameHarness::CaptureSound()
{
    HarnessGame(*m_pGame).m_pCapture = std::make_unique<CVirtualAudioOutput>();
}

CVirtualAudioOutput* CGameHarness::GetSoundCapture() const
{
    // The device goes with the sound player at the release.
    return Base::DynamicCast<Engine::CDirectSSoundPlayer>(m_pGame->GetSoundPlayer()) != nullptr
               ? HarnessGame(*m_pGame).m_pOpenCapture
               : nullptr;
}

bool CGameHarness::Start()
{
    const Base::CBuffer CommandLine(m_strCommandLine.data(), m_strCommandLine.size());
    if (!m_pGame->Init("Ostravel test", "Ostravel", 0, 0, 1024, 768, CommandLine))
    {
        Engine::CApplication::Quit(-1);
        return false;
    }
    m_pGame->RegisterInitActions();
    return true;
}

namespace
{
// Frames asked for in a row after the quit. Far more than any wait asks for
// then: only a loop that ignores the refusal comes this far, and it is
// stopped with an exception instead of hanging.
uint64_t s_uRefusedSteps = 0;
constexpr uint64_t MaxRefusedSteps = 100000;

bool RefuseStep()
{
    if (++s_uRefusedSteps > MaxRefusedSteps)
        throw std::runtime_error("frames were asked for over and over after the game quit");
    return false;
}
} // namespace

bool CGameHarness::Step()
{
    if (Engine::CApplication::IsQuitting() || m_bFinished)
        return RefuseStep();
    if (m_uDrawEvery > 1 && m_uFrames % m_uDrawEvery != 0)
    {
        StepWithoutDrawing();
        m_bStarted = m_bStarted || (m_pGame->GetMainActor() != nullptr &&
                                    m_pGame->GetRootActor() == m_pGame->GetMainActor());
        return true;
    }
    s_uRefusedSteps = 0;
    s_Now += kFrameMicroseconds;
    ++m_uFrames;
    if (CVirtualAudioOutput* pCapture = GetSoundCapture())
        pCapture->Advance(TimeStep);
    m_pGame->Step();
    m_bStarted = m_bStarted || (m_pGame->GetMainActor() != nullptr &&
                                m_pGame->GetRootActor() == m_pGame->GetMainActor());
    return true;
}

bool CGameHarness::StepWithoutDrawing()
{
    if (Engine::CApplication::IsQuitting() || m_bFinished)
        return RefuseStep();
    s_uRefusedSteps = 0;
    if (CVirtualAudioOutput* pCapture = GetSoundCapture())
        pCapture->Advance(TimeStep);
    ++m_uFrames;
    m_pGame->Update(TimeStep);
    return true;
}

bool CGameHarness::StepUntil(const std::function<bool()>& _Predicate, unsigned _uLimit)
{
    for (unsigned i = 0; i < _uLimit; ++i)
    {
        if (_Predicate())
            return true;
        if (!Step())
            return false;
    }
    return _Predicate();
}

bool CGameHarness::WaitForLoads(unsigned _uLimit)
{
    return StepUntil([this] { return !m_pGame->IsLoading(); }, _uLimit);
}

bool CGameHarness::StartAndRun(unsigned _uLimit)
{
    return Start() && StepUntil([this] { return m_bStarted; }, _uLimit) && WaitForLoads();
}

int32_t CGameHarness::Finish()
{
    if (!Engine::CApplication::IsQuitting())
        Engine::CApplication::Quit(0);
    m_bFinished = true;
    return m_pGame->Run();
}

std::vector<TD::CTDLevelInfo*> CGameHarness::SetStoryLevels(const std::vector<std::string>& _StepFileNames)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Engine::CTypedResourceHandle<Game::CProgressionData> Story =
        Manager.GetNamedResource<Game::CProgressionData>("Harness story " + std::to_string(++m_uStoryCount));
    for (const std::string& strStepFileName : _StepFileNames)
    {
        Engine::CTypedResourceHandle<TD::CTDLevelInfoData> Level =
            Manager.GetNamedResource<TD::CTDLevelInfoData>("Harness level " + strStepFileName);
        Level->m_StepFileName = Base::CFileName(strStepFileName);
        Level->SetLoaded();
        Story->AddStep(Level);
    }
    Story->SetLoaded();
    TD::CLevelProgression* pStory = m_pGame->GetStoryLine();
    pStory->SetProgressionData(Story);
    std::vector<TD::CTDLevelInfo*> Levels;
    for (uint32_t i = 0; i < pStory->GetProgressionStepCount(); ++i)
        Levels.push_back(pStory->GetLevelInfo(i));
    return Levels;
}

std::vector<uint8_t> CGameHarness::CaptureFrame() const
{
    const auto* pRenderer = Base::DynamicCast<Engine::CD3D9Renderer>(m_pGame->GetRenderer());
    return pRenderer != nullptr ? ReadFrontImage(*pRenderer) : std::vector<uint8_t>();
}

Engine::CUInt2 CGameHarness::GetFrameSize() const
{
    const Engine::CRenderer* pRenderer = m_pGame->GetRenderer();
    return pRenderer != nullptr ? pRenderer->GetBackBufferSize() : Engine::CUInt2(0, 0);
}
} // namespace TestSupport
