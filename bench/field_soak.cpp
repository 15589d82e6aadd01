// The field soak by hand (tests/support/FieldSoak.h): thousands of seeds,
// each a generated level played to its end, every rule checked as it goes.
//   field_soak [--first N] [--count M] [--twice] [--quiet]
// plays the seeds N to N + M - 1 (0 and 100 by default) one after the other
// in one game, and in a new game after a seed that left the old one in doubt.
// --twice plays them all again in another game, last seed first, and
// compares each seed's end state with the first play's: one seed, one end
// state, whatever ran before. Every broken rule is printed with its seed;
// the exit code is 1 when a seed broke one. Seeds are independent: run
// several programs on separate ranges to use more cores.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FieldSoak.h"
#include "tests/support/GameHarness.h"

namespace
{
struct SGame
{
    explicit SGame(const TestSupport::CSoakDataFolder& _Data)
        : m_Harness(_Data.GetPath(), "-novsync"), m_Soak(m_Harness, _Data)
    {
    }
    TestSupport::CGameHarness m_Harness;
    TestSupport::CFieldSoak m_Soak;
};

std::unique_ptr<SGame> NewGame(const TestSupport::CSoakDataFolder& _Data)
{
    auto pGame = std::make_unique<SGame>(_Data);
    if (!pGame->m_Harness.StartAndRun())
    {
        std::fprintf(stderr, "the game did not start\n");
        std::exit(2);
    }
    return pGame;
}

// Plays the seeds in the order given; the results by seed.
std::map<uint32_t, TestSupport::SSoakResult> PlaySeeds(const TestSupport::CSoakDataFolder& _Data,
                                                      const std::vector<uint32_t>& _Seeds, bool _bQuiet)
{
    std::map<uint32_t, TestSupport::SSoakResult> Results;
    std::unique_ptr<SGame> pGame = NewGame(_Data);
    for (uint32_t uSeed : _Seeds)
    {
        const auto Start = std::chrono::steady_clock::now();
        TestSupport::SSoakResult Result = pGame->m_Soak.Play(uSeed);
        const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        if (!_bQuiet || !Result.IsClean())
            std::printf("seed %u: %s after %.1f s of play, %u aliens, %u built, %u frames zapping, state %016" PRIx64
                        " (%.1f s)\n",
                        uSeed, Result.m_strEnding.empty() ? "no ending" : Result.m_strEnding.c_str(),
                        double(Result.m_fLevelTime), Result.m_uSpawned, Result.m_uBuilt, Result.m_uZapFrames,
                        Result.m_uEndState, fSeconds);
        if (!Result.IsClean())
            std::printf("  %s\n%s", TestSupport::PlanSoakLevel(uSeed).Describe().c_str(), Result.Describe().c_str());
        std::fflush(stdout);
        if (Result.m_bGameSpoilt)
        {
            pGame.reset();
            pGame = NewGame(_Data);
        }
        Results.emplace(uSeed, std::move(Result));
    }
    return Results;
}
} // namespace

int main(int argc, char** argv)
{
    uint32_t uFirst = 0;
    uint32_t uCount = 100;
    bool bTwice = false;
    bool bQuiet = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--first") == 0 && i + 1 < argc)
            uFirst = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc)
            uCount = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--twice") == 0)
            bTwice = true;
        else if (std::strcmp(argv[i], "--quiet") == 0)
            bQuiet = true;
        else
        {
            std::fprintf(stderr, "usage: %s [--first N] [--count M] [--twice] [--quiet]\n", argv[0]);
            return 2;
        }
    }
    std::vector<uint32_t> Seeds;
    for (uint32_t i = 0; i < uCount; ++i)
        Seeds.push_back(uFirst + i);

    const TestSupport::CSoakDataFolder Data;
    const auto Start = std::chrono::steady_clock::now();
    std::map<uint32_t, TestSupport::SSoakResult> Results = PlaySeeds(Data, Seeds, bQuiet);
    std::map<std::string, std::vector<uint32_t>> ByRule;
    for (const auto& [uSeed, Result] : Results)
        for (const TestSupport::SSoakFinding& Finding : Result.m_Findings)
            if (ByRule[Finding.m_strRule].empty() || ByRule[Finding.m_strRule].back() != uSeed)
                ByRule[Finding.m_strRule].push_back(uSeed);
    if (bTwice)
    {
        std::printf("again, last seed first, in another game\n");
        std::map<uint32_t, TestSupport::SSoakResult> Again =
            PlaySeeds(Data, std::vector<uint32_t>(Seeds.rbegin(), Seeds.rend()), true);
        for (uint32_t uSeed : Seeds)
        {
            const TestSupport::SSoakResult& First = Results[uSeed];
            const TestSupport::SSoakResult& Second = Again[uSeed];
            if (First.m_uEndState != Second.m_uEndState || First.m_strEnding != Second.m_strEnding)
            {
                std::printf("seed %u: two end states: %s %016" PRIx64 ", then %s %016" PRIx64 "\n", uSeed,
                            First.m_strEnding.c_str(), First.m_uEndState, Second.m_strEnding.c_str(),
                            Second.m_uEndState);
                ByRule["one seed, one end state"].push_back(uSeed);
            }
        }
    }
    uint32_t uWon = 0;
    for (const auto& [uSeed, Result] : Results)
        uWon += Result.m_strEnding == "won" ? 1 : 0;
    std::printf("\n%zu seeds from %u in %.1f minutes: %u won, %zu lost or stopped\n", Results.size(), uFirst,
                std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - Start).count(), uWon,
                Results.size() - uWon);
    for (const auto& [strRule, FailedSeeds] : ByRule)
    {
        std::printf("%s: %zu seeds:", strRule.c_str(), FailedSeeds.size());
        for (uint32_t uSeed : FailedSeeds)
            std::printf(" %u", uSeed);
        std::printf("\n");
    }
    if (ByRule.empty())
        std::printf("every rule held\n");
    return ByRule.empty() ? 0 : 1;
}
