// The campaign played over and over, headless, for a long while (30 minutes
// by default), with the process's resident memory sampled after every level:
// a leak in loading, playing or tearing down a level shows as a rising
// trend. Run by hand, never in CI:
//   campaign_soak [--minutes M] [--seconds-per-level S]
// Each level plays S seconds of game time at the fixed step (aliens come,
// the level is lost or won), then it is ended and the next one asked for,
// as the menus do (a level replaced without its ending keeps its script's
// input handlers until the player's next click or key, which never comes
// here). The first pass over the campaign is the warm-up (caches, fonts,
// pools); after it, the samples must stay within 5 % of the first one, or
// the exit code is 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/ResourceManager.h"
#include "td/app/LevelProgression.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"

namespace
{
constexpr const char* StoryLine = "Data/Levels/StoryLine.ahsprogression";
constexpr double AllowedGrowth = 0.05;

// Kilobytes resident, from the kernel's own accounting.
long ResidentKilobytes()
{
    std::ifstream Status("/proc/self/status");
    std::string strLine;
    while (std::getline(Status, strLine))
        if (strLine.rfind("VmRSS:", 0) == 0)
            return std::strtol(strLine.c_str() + 6, nullptr, 10);
    return -1;
}

struct SSample
{
    double m_fMinutes;
    uint32_t m_uPass;
    uint32_t m_uStep;
    long m_lKilobytes;
};

// Least-squares slope of the resident size over time, in KiB per minute.
double Slope(const std::vector<SSample>& _Samples)
{
    if (_Samples.size() < 2)
        return 0.0;
    double fMeanT = 0.0, fMeanM = 0.0;
    for (const SSample& Sample : _Samples)
    {
        fMeanT += Sample.m_fMinutes;
        fMeanM += double(Sample.m_lKilobytes);
    }
    fMeanT /= double(_Samples.size());
    fMeanM /= double(_Samples.size());
    double fCovariance = 0.0, fVariance = 0.0;
    for (const SSample& Sample : _Samples)
    {
        fCovariance += (Sample.m_fMinutes - fMeanT) * (double(Sample.m_lKilobytes) - fMeanM);
        fVariance += (Sample.m_fMinutes - fMeanT) * (Sample.m_fMinutes - fMeanT);
    }
    return fVariance > 0.0 ? fCovariance / fVariance : 0.0;
}
} // namespace

int main(int argc, char** argv)
{
    double fMinutes = 30.0;
    double fSecondsPerLevel = 60.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--minutes") == 0)
            fMinutes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seconds-per-level") == 0)
            fSecondsPerLevel = std::atof(argv[i + 1]);
        else
        {
            std::fprintf(stderr, "usage: %s [--minutes M] [--seconds-per-level S]\n", argv[0]);
            return 2;
        }
    }
    const unsigned uFramesPerLevel =
        static_cast<unsigned>(fSecondsPerLevel / double(TestSupport::CGameHarness::TimeStep) + 0.5);

    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync");
    if (!Harness.StartAndRun())
    {
        std::fprintf(stderr, "the game did not start\n");
        return 2;
    }
    TD::CTD& Game = Harness.Game();
    Game.SetStoryLineFromFile(Base::CFileName(StoryLine));
    TD::CLevelProgression* pStory = Game.GetStoryLine();
    if (!Harness.StepUntil([&] { return pStory->GetProgressionStepCount() > 0; }, 300))
    {
        std::fprintf(stderr, "the story line did not load\n");
        return 2;
    }
    const uint32_t uSteps = pStory->GetProgressionStepCount();

    const auto Start = std::chrono::steady_clock::now();
    auto Elapsed = [&] {
        return std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - Start).count();
    };
    std::vector<SSample> Samples;
    Samples.push_back({0.0, 0, 0, ResidentKilobytes()});
    std::printf("minutes  pass  level        RSS KiB  resources  assaults  state\n");
    std::printf("%7.2f  %4s  %-11s %8ld\n", 0.0, "-", "(menu)", Samples.back().m_lKilobytes);
    for (uint32_t uPass = 1; Elapsed() < fMinutes; ++uPass)
    {
        for (uint32_t uStep = 0; uStep < uSteps && Elapsed() < fMinutes; ++uStep)
        {
            TD::CTDLevelInfo* pInfo = pStory->GetLevelInfo(uStep);
            Game.SetCurrentLevel(pInfo);
            if (!Harness.StepUntil([&] { return Game.GetCurrentLevel() != nullptr && Game.GetCurrentLevel()->IsSetUp(); }, 600))
            {
                std::fprintf(stderr, "level %u did not load\n", uStep);
                return 2;
            }
            for (unsigned uFrame = 0; uFrame < uFramesPerLevel; ++uFrame)
                if (!Harness.Step())
                {
                    std::fprintf(stderr, "the game quit during level %u\n", uStep);
                    return 2;
                }
            Samples.push_back({Elapsed(), uPass, uStep, ResidentKilobytes()});
            const TD::CLevel* pLevel = Game.GetCurrentLevel();
            const std::string strName = pInfo->GetShortName().c_str();
            std::printf("%7.2f  %4u  %-11s %8ld  %9zu  %8u  %s\n", Samples.back().m_fMinutes, uPass,
                        strName.c_str(), Samples.back().m_lKilobytes, Engine::GetResourceManager().GetResourceCount(),
                        pLevel->GetLaunchedAssaultCount(), pLevel->IsEnded() ? "ended" : "playing");
            std::fflush(stdout);
            Game.EndCurrentLevel();
            if (!Harness.StepUntil([&] { return Game.GetCurrentLevel() == nullptr; }, 600))
            {
                std::fprintf(stderr, "level %u did not end\n", uStep);
                return 2;
            }
        }
    }
    Game.DestroyCurrentLevel();
    Harness.Finish();

    // After the first pass.
    std::vector<SSample> Settled;
    std::copy_if(Samples.begin(), Samples.end(), std::back_inserter(Settled),
                 [](const SSample& _Sample) { return _Sample.m_uPass >= 2; });
    if (Settled.size() < 2)
    {
        std::printf("too short to see a trend: %zu samples after the warm-up pass\n", Settled.size());
        return 2;
    }
    auto [Low, High] = std::minmax_element(Settled.begin(), Settled.end(), [](const SSample& _A, const SSample& _B) {
        return _A.m_lKilobytes < _B.m_lKilobytes;
    });
    const double fBase = double(Settled.front().m_lKilobytes);
    const double fSpread = double(High->m_lKilobytes - Low->m_lKilobytes) / fBase;
    const double fDrift = double(Settled.back().m_lKilobytes - Settled.front().m_lKilobytes) / fBase;
    std::printf("\nlevels played: %zu in %.1f minutes; log lines kept by the harness: %zu\n", Samples.size() - 1,
                Elapsed(), Harness.Log().m_Lines.size());
    std::printf("after warm-up (%zu samples): first %ld KiB, last %ld KiB, min %ld KiB, max %ld KiB\n",
                Settled.size(), Settled.front().m_lKilobytes, Settled.back().m_lKilobytes, Low->m_lKilobytes,
                High->m_lKilobytes);
    std::printf("spread %.2f %%, first to last %+.2f %%, slope %+.1f KiB/minute\n", fSpread * 100.0, fDrift * 100.0,
                Slope(Settled));
    const bool bFlat = fSpread <= AllowedGrowth;
    std::printf("%s\n", bFlat ? "flat (within 5 %)" : "NOT flat: more than 5 % apart");
    return bFlat ? 0 : 1;
}
