// The field soak by hand (tests/support/FieldSoak.h): thousands of seeds,
// each a generated level played to its end, every rule checked as it goes.
//   field_soak [--first N] [--count M] [--twice] [--quiet] [--plans] [--handlers] [--errors FILE]
// plays the seeds N to N + M - 1 (0 and 100 by default) one after the other
// and prints every broken rule with its seed; the exit code is 1 when a seed
// broke one. --twice plays them all again, last seed first, and compares
// each seed's end state with the first play's: one seed, one end state,
// whatever ran before. --plans prints what each seed would play, without
// playing it. Seeds are independent: run several programs on separate
// ranges to use more cores.
//
// After the rules it prints what the soak brought about besides the
// player's moves (left for the menu at the end, a tool locked by a script,
// a decoy held while a boss landed ...) and in how many seeds.
//
// --handlers plays the seeds in the handler mode (every event has a
// subscriber that now and then does what a level script could do there)
// and prints at the end how often each act was made at each event.
// --errors appends the workers' own output (the sanitizers' reports among
// it) to FILE instead of dropping it.
//
// The seeds are played by worker processes of this program (--worker), one
// game each: a fatal error or a crash ends only the worker, and is counted
// against the seed it was playing; the next worker goes on from the seed
// after it.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FieldSoak.h"
#include "tests/support/GameHarness.h"

namespace
{
// A worker's game grows a little with every seed; a new one now and then.
constexpr size_t SeedsPerWorker = 200;

struct SSeedRecord
{
    bool m_bPlayed = false;
    std::string m_strLine;
    std::string m_strEnding;
    std::string m_strState;
    std::vector<std::pair<std::string, std::string>> m_Findings;
    std::vector<std::string> m_Events;
    TestSupport::TActTable m_Acts;
    uint64_t m_uFrames = 0;
};

// One game, its seeds in turn; each seed's result as lines the coordinator
// reads: "START n" before it, "FIND n rule<TAB>detail" for each broken rule,
// "EVENT n what" for what the soak brought about, "SEED n ending
// state<TAB>summary" after it, "ACT n event<TAB>act<TAB>count" for the
// handler mode's acts and "FRAMES n count". A game left in doubt ends the
// worker at once, without taking the game down: a fatal error thrown
// through its update leaves it half-way.
int RunWorker(const std::vector<uint32_t>& _Seeds, bool _bHandlers)
{
    const TestSupport::CSoakDataFolder Data;
    TestSupport::CGameHarness Harness(Data.GetPath(), "-novsync");
    if (!Harness.StartAndRun())
    {
        std::printf("NOSTART\n");
        return 2;
    }
    TestSupport::CFieldSoak Soak(Harness, Data);
    Soak.ActFromEveryHandler(_bHandlers);
    for (uint32_t uSeed : _Seeds)
    {
        std::printf("START %u\n", uSeed);
        std::fflush(stdout);
        const auto Start = std::chrono::steady_clock::now();
        const TestSupport::SSoakResult Result = Soak.Play(uSeed);
        const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        for (const TestSupport::SSoakFinding& Finding : Result.m_Findings)
        {
            std::string strDetail = Finding.m_strDetail;
            for (char& c : strDetail)
                c = c == '\n' || c == '\t' ? ' ' : c;
            std::printf("FIND %u %s\t%.1f s: %s\n", uSeed, Finding.m_strRule.c_str(), double(Finding.m_fLevelTime),
                        strDetail.c_str());
        }
        for (const std::string& strEvent : Result.m_Events)
            std::printf("EVENT %u %s\n", uSeed, strEvent.c_str());
        for (const auto& [strEvent, Acts] : Result.m_Acts)
            for (const auto& [strAct, uCount] : Acts)
                std::printf("ACT %u %s\t%s\t%" PRIu64 "\n", uSeed, strEvent.c_str(), strAct.c_str(), uCount);
        std::printf("FRAMES %u %" PRIu64 "\n", uSeed, Result.m_uFrames);
        std::string strEnding = Result.m_strEnding.empty() ? "none" : Result.m_strEnding;
        std::replace(strEnding.begin(), strEnding.end(), ' ', '-');
        std::printf("SEED %u %s %016" PRIx64 "\t%s after %.1f s of play, %u aliens, %u built, %u frames zapping, "
                    "longest carry %.1f s (%.1f s)\n",
                    uSeed, strEnding.c_str(), Result.m_uEndState,
                    Result.m_strEnding.empty() ? "no ending" : Result.m_strEnding.c_str(), double(Result.m_fLevelTime),
                    Result.m_uSpawned, Result.m_uBuilt, Result.m_uZapFrames, double(Result.m_fLongestCarry), fSeconds);
        std::fflush(stdout);
        if (Result.m_bGameSpoilt)
            std::_Exit(3);
    }
    Harness.Finish();
    return 0;
}

std::string Quoted(const std::string& _strWord)
{
    std::string strQuoted = "'";
    for (char c : _strWord)
        strQuoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return strQuoted + "'";
}

// Plays the seeds in the order given through workers; the records by seed.
std::map<uint32_t, SSeedRecord> PlaySeeds(const std::string& _strProgram, const std::vector<uint32_t>& _Seeds,
                                          bool _bQuiet, bool _bHandlers, const std::string& _strErrors)
{
    std::map<uint32_t, SSeedRecord> Records;
    size_t uNext = 0;
    while (uNext < _Seeds.size())
    {
        // A worker plays a few hundred seeds in one game, in the order given.
        const size_t uEnd = std::min(_Seeds.size(), uNext + SeedsPerWorker);
        const size_t uChunkStart = uNext;
        std::string strSeeds;
        for (size_t i = uNext; i < uEnd; ++i)
        {
            // In two steps: GCC 12 takes the one-line form for an overlapping copy.
            if (!strSeeds.empty())
                strSeeds += ',';
            strSeeds += std::to_string(_Seeds[i]);
        }
        const std::string strCommand =
            Quoted(_strProgram) + " --worker" + (_bHandlers ? " --handlers" : "") + " --seeds " + strSeeds +
            (_strErrors.empty() ? std::string(" 2>/dev/null") : " 2>>" + Quoted(_strErrors));
        FILE* pWorker = popen(strCommand.c_str(), "r");
        if (pWorker == nullptr)
        {
            std::fprintf(stderr, "no worker could be started\n");
            std::exit(2);
        }
        uint32_t uPlaying = _Seeds[uNext];
        bool bStarted = false;
        char szLine[8192];
        while (std::fgets(szLine, sizeof(szLine), pWorker) != nullptr)
        {
            std::string strLine(szLine);
            if (!strLine.empty() && strLine.back() == '\n')
                strLine.pop_back();
            std::istringstream Words(strLine);
            std::string strKind;
            uint32_t uSeed = 0;
            Words >> strKind >> uSeed;
            if (strKind == "START")
            {
                uPlaying = uSeed;
                bStarted = true;
            }
            else if (strKind == "FIND")
            {
                std::string strRest;
                std::getline(Words >> std::ws, strRest);
                const size_t uTab = strRest.find('\t');
                Records[uSeed].m_Findings.emplace_back(strRest.substr(0, uTab), strRest.substr(uTab + 1));
            }
            else if (strKind == "EVENT")
            {
                std::string strEvent;
                std::getline(Words >> std::ws, strEvent);
                Records[uSeed].m_Events.push_back(strEvent);
            }
            else if (strKind == "ACT")
            {
                std::string strRest;
                std::getline(Words >> std::ws, strRest);
                const size_t uTab = strRest.find('\t');
                const size_t uTab2 = strRest.find('\t', uTab + 1);
                if (uTab2 != std::string::npos)
                    Records[uSeed].m_Acts[strRest.substr(0, uTab)][strRest.substr(uTab + 1, uTab2 - uTab - 1)] +=
                        std::strtoull(strRest.c_str() + uTab2 + 1, nullptr, 10);
            }
            else if (strKind == "FRAMES")
                Words >> Records[uSeed].m_uFrames;
            else if (strKind == "SEED")
            {
                SSeedRecord& Record = Records[uSeed];
                Record.m_bPlayed = true;
                Words >> Record.m_strEnding >> Record.m_strState;
                Record.m_strLine = strLine.substr(strLine.find('\t') + 1);
                bStarted = false;
                ++uNext;
                if (!_bQuiet || !Record.m_Findings.empty())
                {
                    std::printf("seed %u: %s\n", uSeed, Record.m_strLine.c_str());
                    for (const std::string& strEvent : Record.m_Events)
                        std::printf("  brought about: %s\n", strEvent.c_str());
                }
                if (!Record.m_Findings.empty())
                {
                    std::printf("  %s\n", TestSupport::PlanSoakLevel(uSeed).Describe().c_str());
                    for (const auto& [strRule, strDetail] : Record.m_Findings)
                        std::printf("  %s: %s\n", strRule.c_str(), strDetail.c_str());
                }
                std::fflush(stdout);
            }
        }
        const int iStatus = pclose(pWorker);
        if (bStarted)
        {
            // The worker died with the seed: a crash is a finding too.
            SSeedRecord& Record = Records[uPlaying];
            Record.m_bPlayed = true;
            Record.m_strEnding = "crashed";
            const std::string strHow = WIFSIGNALED(iStatus) ? "signal " + std::to_string(WTERMSIG(iStatus))
                                                            : "exit code " + std::to_string(WEXITSTATUS(iStatus));
            Record.m_Findings.emplace_back("crash", "the game ended with " + strHow + " (\"field_soak --worker --seeds " +
                                                        std::to_string(uPlaying) + "\" shows why)");
            std::printf("seed %u: crashed (%s)\n  %s\n", uPlaying, strHow.c_str(),
                        TestSupport::PlanSoakLevel(uPlaying).Describe().c_str());
            std::fflush(stdout);
            ++uNext;
        }
        else if (uNext == uChunkStart)
        {
            std::fprintf(stderr, "a worker ended before its first seed (status %d)\n", iStatus);
            std::exit(2);
        }
    }
    return Records;
}
} // namespace

int main(int argc, char** argv)
{
    uint32_t uFirst = 0;
    uint32_t uCount = 100;
    bool bTwice = false;
    bool bQuiet = false;
    bool bPlans = false;
    bool bWorker = false;
    bool bHandlers = false;
    std::string strErrors;
    std::vector<uint32_t> WorkerSeeds;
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
        else if (std::strcmp(argv[i], "--plans") == 0)
            bPlans = true;
        else if (std::strcmp(argv[i], "--worker") == 0)
            bWorker = true;
        else if (std::strcmp(argv[i], "--handlers") == 0)
            bHandlers = true;
        else if (std::strcmp(argv[i], "--errors") == 0 && i + 1 < argc)
            strErrors = argv[++i];
        else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
        {
            std::istringstream List(argv[++i]);
            std::string strSeed;
            while (std::getline(List, strSeed, ','))
                WorkerSeeds.push_back(static_cast<uint32_t>(std::strtoul(strSeed.c_str(), nullptr, 10)));
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--first N] [--count M] [--twice] [--quiet] [--plans] [--handlers] [--errors FILE]\n", argv[0]);
            return 2;
        }
    }
    if (bWorker)
        return RunWorker(WorkerSeeds, bHandlers);
    std::vector<uint32_t> Seeds;
    for (uint32_t i = 0; i < uCount; ++i)
        Seeds.push_back(uFirst + i);
    if (bPlans)
    {
        for (uint32_t uSeed : Seeds)
            std::printf("%s\n", TestSupport::PlanSoakLevel(uSeed).Describe().c_str());
        return 0;
    }

    const auto Start = std::chrono::steady_clock::now();
    std::map<uint32_t, SSeedRecord> Records = PlaySeeds(argv[0], Seeds, bQuiet, bHandlers, strErrors);
    std::map<std::string, std::vector<uint32_t>> ByRule;
    for (const auto& [uSeed, Record] : Records)
        for (const auto& Finding : Record.m_Findings)
            if (ByRule[Finding.first].empty() || ByRule[Finding.first].back() != uSeed)
                ByRule[Finding.first].push_back(uSeed);
    if (bTwice)
    {
        std::printf("again, last seed first\n");
        std::map<uint32_t, SSeedRecord> Again = PlaySeeds(argv[0], std::vector<uint32_t>(Seeds.rbegin(), Seeds.rend()), true, bHandlers, strErrors);
        for (uint32_t uSeed : Seeds)
        {
            const SSeedRecord& First = Records[uSeed];
            const SSeedRecord& Second = Again[uSeed];
            if (First.m_strState != Second.m_strState || First.m_strEnding != Second.m_strEnding)
            {
                std::printf("seed %u: two end states: %s %s, then %s %s\n", uSeed, First.m_strEnding.c_str(),
                            First.m_strState.c_str(), Second.m_strEnding.c_str(), Second.m_strState.c_str());
                ByRule["one seed, one end state"].push_back(uSeed);
            }
        }
    }
    uint32_t uWon = 0;
    uint32_t uLost = 0;
    uint32_t uLeft = 0;
    std::map<std::string, uint32_t> Events;
    TestSupport::TActTable Acts;
    uint64_t uFrames = 0;
    for (const auto& [uSeed, Record] : Records)
    {
        TestSupport::AddActs(Acts, Record.m_Acts);
        uFrames += Record.m_uFrames;
        uWon += Record.m_strEnding == "won" ? 1 : 0;
        uLost += Record.m_strEnding == "lost" ? 1 : 0;
        uLeft += Record.m_strEnding == "left-for-the-menu" ? 1 : 0;
        for (const std::string& strEvent : Record.m_Events)
            ++Events[strEvent];
    }
    std::printf("\n%zu seeds from %u in %.1f minutes: %u won, %u lost, %u left for the menu, %zu stopped otherwise\n",
                Records.size(), uFirst,
                std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - Start).count(), uWon,
                uLost, uLeft, Records.size() - uWon - uLost - uLeft);
    std::printf("%" PRIu64 " frames stepped\n", uFrames);
    for (const auto& [strEvent, uSeeds] : Events)
        std::printf("brought about in %u seeds: %s\n", uSeeds, strEvent.c_str());
    if (bHandlers)
        std::printf("acts made by the handlers, by event:\n%s", TestSupport::DescribeActs(Acts).c_str());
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
