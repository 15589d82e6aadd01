// The level's flow as a model: random sequences of the requests that change
// which level is in play or where its flow stands (choose, leave, restart,
// end, pause, resume, Start(), previews started and stopped), asked between
// frames and from handlers of every event of the flow (the level changed,
// started, ended, paused, resumed, previews started and stopped, a fade's
// end, a form's focus, the tools' grab and drop). Each sequence is played
// twice on one game: with the handlers acting, then with the same requests
// made just after the call or the frame that raised them. Both must come to
// the same flow, and keep its rules after every frame:
//   - at most one level in play, none but it under the root actor;
//   - a pause goes with the level it paused, and no tool works under it;
//   - the main menu is never over a field;
// and at the end, with the level resumed and started and its previews
// stopped: the field in place, and the level ends once its aliens are gone.
//
// CI plays a small sample (kCiSeeds); by hand any range:
//   td_tests --gtest_filter='FlowModel.*' --flow-first N --flow-count M
// prints every sequence that broke a rule and fails when one did; with
// --flow-trace 1 it also prints where the flow stands after every frame of
// both plays, to find where they part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/maths/Color.h"
#include "engine/render/DisplayTree.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/FadeForm.h"
#include "gui/forms/Form.h"
#include "td/field/Map.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/CowBell.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/LevelFixture.h"

namespace FlowModel
{
namespace
{
template <class Sig>
class TOn;
template <class... Args>
class TOn<void(Args...)> : public Base::CEventSubscriber<void(Args...)>
{
public:
    std::function<void(Args...)> m_Function;
    void Call(Args... _Args) override
    {
        if (m_Function)
            m_Function(_Args...);
    }
};

enum class ERequest
{
    Leave,
    ChooseOther,
    ChooseOwn,
    Restart,
    End,
    Pause,
    Resume,
    Start,
    StartPreviews,
    StopPreviews,
    Count
};
const char* const g_aRequests[] = {"leave",  "choose the other level", "choose its own level", "restart",
                                   "end",    "pause",                  "resume",               "Start()",
                                   "start previews", "stop previews"};

enum class EEvent
{
    LevelChanged,
    Started,
    Ended,
    Paused,
    Resumed,
    PreviewsStarted,
    PreviewsStopped,
    FadeEnded,
    FocusChanged,
    ToolGrabbed,
    ToolDropped,
    Count
};
const char* const g_aEvents[] = {"level changed",    "started",          "ended",         "paused",
                                 "resumed",          "previews started", "previews stopped", "fade end",
                                 "focus changed",    "tool grabbed",     "tool dropped"};
constexpr size_t EventCount = static_cast<size_t>(EEvent::Count);

// One round: what is asked between frames, what the sequence does besides
// (a fade, the cow bell taken or put back), the frames, and the handlers
// armed for it (each acts at its event's first call).
struct SRound
{
    std::optional<ERequest> m_Asked;
    bool m_bFade = false;
    bool m_bToggleTool = false;
    unsigned m_uFrames = 1;
    std::vector<std::pair<EEvent, ERequest>> m_Armed;
};

struct SSequence
{
    uint32_t m_uSeed = 0;
    bool m_bStarted = false;
    std::vector<SRound> m_Rounds;

    std::string Describe() const
    {
        std::string str = "seed " + std::to_string(m_uSeed) + (m_bStarted ? ", started:" : ", in its opening:");
        for (size_t u = 0; u < m_Rounds.size(); ++u)
        {
            const SRound& Round = m_Rounds[u];
            str += " [" + std::to_string(u) + "]";
            if (Round.m_Asked)
                str += std::string(" ask ") + g_aRequests[static_cast<size_t>(*Round.m_Asked)] + ";";
            if (Round.m_bFade)
                str += " fade;";
            if (Round.m_bToggleTool)
                str += " cow bell;";
            for (const auto& [eEvent, eRequest] : Round.m_Armed)
                str += std::string(" at ") + g_aEvents[static_cast<size_t>(eEvent)] + ": " +
                       g_aRequests[static_cast<size_t>(eRequest)] + ";";
            str += " " + std::to_string(Round.m_uFrames) + " frames.";
        }
        return str;
    }
};

SSequence DrawSequence(uint32_t _uSeed)
{
    std::mt19937 Random(_uSeed);
    auto Below = [&](uint32_t _uCount) { return static_cast<uint32_t>(Random() % _uCount); };
    // Level changes are drawn less often than the rest: a sequence mostly
    // plays one or two levels, so that pauses, starts and previews meet them.
    auto DrawRequest = [&]
    {
        const uint32_t uPick = Below(16);
        return uPick < 5 ? static_cast<ERequest>(uPick) : static_cast<ERequest>(5 + (uPick - 5) % 5);
    };
    SSequence Sequence;
    Sequence.m_uSeed = _uSeed;
    Sequence.m_bStarted = Below(2) == 0;
    const uint32_t uRounds = 3 + Below(4);
    for (uint32_t u = 0; u < uRounds; ++u)
    {
        SRound Round;
        if (Below(3) != 0)
            Round.m_Asked = DrawRequest();
        Round.m_bFade = Below(4) == 0;
        Round.m_bToggleTool = Below(3) == 0;
        Round.m_uFrames = 1 + Below(8);
        std::set<EEvent> Armed;
        for (uint32_t uArmed = Below(3); uArmed > 0; --uArmed)
        {
            const EEvent eEvent = static_cast<EEvent>(Below(static_cast<uint32_t>(EventCount)));
            if (Armed.insert(eEvent).second)
                Round.m_Armed.emplace_back(eEvent, DrawRequest());
        }
        Sequence.m_Rounds.push_back(std::move(Round));
    }
    return Sequence;
}

// A request a handler made: in which round, after which of its calls (0 the
// request asked, 1 the fade, 2 the tool, 3 + n in its frame n), what, and the
// level its maker saw in play (by the order levels came, -1 for none).
struct SMade
{
    size_t m_uRound = 0;
    unsigned m_uCall = 0;
    ERequest m_eRequest = ERequest::Leave;
    int m_iSeen = -1;
    // An end, restart, pause or resume the game bound at once to the level
    // in play (asked outside an operation of the flow, whose handlers' asks
    // are bound once it is over): it goes with that level.
    bool m_bBoundToSeen = false;
    // The request made earlier in the same call (its index) whose doing
    // raised the event this one answers: an end, restart, pause or resume
    // waits for the frame's safe point, and what a handler of its doing asks
    // of the flow (a start or the previews aside) comes after it, of the
    // level then in play. Made just after, it waits in turn for the safe
    // point that does the earlier one.
    int m_iAfter = -1;
    // Asked as the level its maker saw was going (a handler of its end or
    // its teardown, inside the doing of a request): the game asks it again
    // once that doing is over, of the level then in play.
    bool m_bAsItWent = false;
    bool operator==(const SMade&) const = default;
};

// The call after which a request is made just after: an answer to the doing
// of an earlier request comes a call after the one that request is made at.
unsigned ReplayCall(const std::vector<SMade>& _Made, size_t _uIndex)
{
    const SMade& Made = _Made[_uIndex];
    return Made.m_iAfter < 0 ? Made.m_uCall : ReplayCall(_Made, static_cast<size_t>(Made.m_iAfter)) + 1;
}

// Where the flow stands.
struct SFlow
{
    int m_iLevel = -1;
    size_t m_uUnderRoot = 0;
    bool m_bDrawn = false;
    bool m_bPaused = false;
    bool m_bStarted = false;
    bool m_bEnded = false;
    bool m_bPreviewsStopped = true;
    bool m_bHandActive = false;
    bool operator==(const SFlow&) const = default;
};

void PrintTo(const SFlow& _Flow, std::ostream* _pOut)
{
    *_pOut << "level " << _Flow.m_iLevel << ", " << _Flow.m_uUnderRoot << " under the root"
           << (_Flow.m_bDrawn ? ", drawn" : "") << (_Flow.m_bPaused ? ", paused" : "")
           << (_Flow.m_bStarted ? ", started" : "") << (_Flow.m_bEnded ? ", ended" : "")
           << (_Flow.m_bPreviewsStopped ? "" : ", previews on") << (_Flow.m_bHandActive ? ", hand on" : "");
}

// Frames a round is given after its last for what its handlers asked there.
constexpr unsigned kSettlingFrames = 3;

// One game for every sequence: starting it takes longer than many of them.
class CFlowGame : public LevelTest::CLevelGame
{
public:
    CFlowGame()
    {
        SetUpGame();
        if (!m_Harness.IsStarted())
            return;
        m_Infos = m_Harness.SetStoryLevels({"Data/LevelTest/Story.ahslevel", "Data/LevelTest/Other.ahslevel"});
        m_pInfo = m_Infos[0];
        m_Data = MakeLevelData(LevelTest::SLevelSpec());
    }
    ~CFlowGame() { TearDownGame(); }
    bool IsReady() const { return m_Harness.IsStarted() && m_Data.Get() != nullptr; }

    std::vector<TD::CTDLevelInfo*> m_Infos;
    Engine::CTypedResourceHandle<TD::CLevelData> m_Data;
    TestSupport::CMenuDriver m_Menus{m_Harness};

private:
    TestSupport::CScopedEnvironment m_OneDrawingThread{"OSTRAVEL_DEVICE_THREADS", "1"};
};

// One play of a sequence: with its handlers acting, or with the requests
// they made (_pReplay) made just after the calls that raised them.
class CFlowRun
{
public:
    CFlowRun(CFlowGame& _Game, const SSequence& _Sequence, const std::vector<SMade>* _pReplay)
        : m_G(_Game), m_Sequence(_Sequence), m_pReplay(_pReplay)
    {
        m_Changed.m_Function = [this](TD::CLevel*, TD::CLevel* _pNew)
        {
            if (_pNew != nullptr)
                m_Levels.emplace_back(_pNew);
            SubscribeLevel();
            Fire(EEvent::LevelChanged);
        };
        m_Started.m_Function = [this] { Fire(EEvent::Started); };
        m_Ended.m_Function = [this](TD::CLevel*, TD::LevelEnding::Type) { Fire(EEvent::Ended); };
        m_Paused.m_Function = [this]
        {
            m_PausedLevel = Base::CHandle<TD::CLevel>(Game().GetCurrentLevel());
            Fire(EEvent::Paused);
        };
        m_Resumed.m_Function = [this] { Fire(EEvent::Resumed); };
        m_PreviewsStarted.m_Function = [this] { Fire(EEvent::PreviewsStarted); };
        m_PreviewsStopped.m_Function = [this] { Fire(EEvent::PreviewsStopped); };
        m_FadeEnded.m_Function = [this]
        {
            m_bFading = false;
            Fire(EEvent::FadeEnded);
        };
        m_Focus.m_Function = [this](GUI::CForm*) { Fire(EEvent::FocusChanged); };
        m_Grabbed.m_Function = [this](TD::CPlayerSkill*) { Fire(EEvent::ToolGrabbed); };
        m_Dropped.m_Function = [this](TD::CPlayerSkill*) { Fire(EEvent::ToolDropped); };
    }
    ~CFlowRun()
    {
        m_bActing = false;
        Game().UnregisterFromEventLevelChanged(&m_Changed);
        Game().UnregisterFromEventGamePaused(&m_Paused);
        Game().UnregisterFromEventGameResumed(&m_Resumed);
        TD::CPlayerSkill* pBell = Game().GetPlayer()->GetCowBellTool();
        pBell->UnregisterFromEventGrabbed(&m_Grabbed);
        pBell->UnregisterFromEventDropped(&m_Dropped);
        UnsubscribeLevel();
        ForEachForm([this](GUI::CForm* _pForm) { _pForm->UnregisterFromEventFocusChanged(&m_Focus); });
    }
    CFlowRun(const CFlowRun&) = delete;
    CFlowRun& operator=(const CFlowRun&) = delete;

    void Play()
    {
        // A level of the first info, set up, started or in its opening,
        // the cow bell in hand.
        if (m_G.Level() != nullptr)
            Game().SetCurrentLevel(nullptr);
        if (Game().IsPaused())
            Game().Resume();
        ASSERT_TRUE(m_G.m_Harness.Step());
        ASSERT_NE(m_G.StartLevel(m_G.m_Data), nullptr);
        ASSERT_NE(m_G.Level()->GetMap(), nullptr);
        m_Rest = m_G.Level()->GetMap()->GetPosition();
        // The hand as a level in its opening has it, whatever the play before
        // left: both plays begin alike.
        Game().GetPlayer()->DeactivateHand();
        if (m_Sequence.m_bStarted)
            m_G.Level()->Start();
        TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        pPlayer->GetCowBellTool()->Unlock();
        if (pPlayer->GetPlayerHand()->GetCurrentTool() != pPlayer->GetCowBellTool())
            pPlayer->GetPlayerHand()->ToggleCowBell();
        m_Levels.assign(1, Base::CHandle<TD::CLevel>(m_G.Level()));

        Game().RegisterToEventLevelChanged(&m_Changed);
        Game().RegisterToEventGamePaused(&m_Paused);
        Game().RegisterToEventGameResumed(&m_Resumed);
        pPlayer->GetCowBellTool()->RegisterToEventGrabbed(&m_Grabbed);
        pPlayer->GetCowBellTool()->RegisterToEventDropped(&m_Dropped);
        SubscribeLevel();
        m_bActing = m_pReplay == nullptr;
        for (m_uRound = 0; m_uRound < m_Sequence.m_Rounds.size(); ++m_uRound)
        {
            const SRound& Round = m_Sequence.m_Rounds[m_uRound];
            m_aArmed.fill(std::nullopt);
            for (const auto& [eEvent, eRequest] : Round.m_Armed)
                m_aArmed[static_cast<size_t>(eEvent)] = m_bActing ? std::optional<ERequest>(eRequest) : std::nullopt;
            SubscribeForms();
            m_uCall = 0;
            if (Round.m_Asked)
                Ask(*Round.m_Asked, Game().GetCurrentLevel());
            Replay();
            m_uCall = 1;
            if (Round.m_bFade && !m_bFading)
            {
                m_bFading = true;
                Game().GetGuiManager()->FadeIn(CColor(0.0f, 0.0f, 0.0f, 1.0f), 0.05f, &m_FadeEnded, nullptr);
            }
            Replay();
            m_uCall = 2;
            if (Round.m_bToggleTool)
                Game().GetPlayer()->GetPlayerHand()->ToggleCowBell();
            Replay();
            // What a handler asked during a frame is made just after that
            // frame.
            for (unsigned u = 0; u < Round.m_uFrames; ++u)
            {
                m_uCall = 3 + u;
                SubscribeForms();
                ASSERT_TRUE(m_G.m_Harness.Step());
                CheckRules();
                Replay();
            }
            // A request a handler made in the round's last frame is done at
            // that frame's safe point, and made just after it at the next
            // one's: both plays give it that frame before the next round
            // asks anything of the level. What the handlers of that frame
            // ask is a call of its own, made just after it in turn.
            for (unsigned uExtra = 0; uExtra < kSettlingFrames && MadeIn(m_uRound, m_uCall); ++uExtra)
            {
                ++m_uCall;
                SubscribeForms();
                ASSERT_TRUE(m_G.m_Harness.Step());
                CheckRules();
                Replay();
            }
        }
        m_bActing = false;
        // Compared once each play has had a frame for what was asked last:
        // a request that waits for the frame's safe point, asked by a
        // handler inside a frame, is done at that frame's, and made just
        // after the frame, at the next one's.
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(m_G.m_Harness.Step());
            CheckRules();
            m_Outcome.push_back(Flow());
        }
    }

    // Resumed, started and out of its previews, with its aliens gone: the
    // field in place, and the level ends.
    void PlayOut()
    {
        // A fade the sequence started is not left over the next one.
        GUI::CGuiManager* pGui = Game().GetGuiManager();
        if (GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm(pGui); pFade != nullptr && !pFade->IsFadingOut())
            pGui->FadeOut(0.0f, nullptr);
        if (Game().IsPaused())
            Game().Resume();
        ASSERT_TRUE(m_G.m_Harness.Step());
        TD::CLevel* pLevel = m_G.Level();
        if (pLevel == nullptr || pLevel->GetMap() == nullptr || pLevel->IsEnded() || Game().IsPaused())
            return;
        const Base::CHandle<TD::CLevel> Level(pLevel);
        pLevel->StopPreviews();
        pLevel->Start();
        m_G.m_Harness.DrawEvery(8);
        const bool bInPlace = m_G.StepUntil(
            [&] { return Level.IsAlive() && Level->GetMap() != nullptr && Level->GetMap()->GetPosition() == m_Rest; },
            600);
        if (!bInPlace && Level.IsAlive())
            Break("the field in place once the opening ends");
        const bool bEnded = m_G.StepUntil(
            [&]
            {
                if (!Level.IsAlive() || Level->IsEnded())
                    return true;
                if (Level->GetMap() != nullptr)
                    m_G.KillAllCreeps();
                return false;
            },
            1200);
        m_G.m_Harness.DrawEvery(1);
        if (!bEnded)
            Break("the level ends once its aliens are gone");
    }

    std::vector<SMade> m_Made;
    std::vector<SFlow> m_Outcome;
    std::vector<std::string> m_Broken;

private:
    TD::CTD& Game() { return m_G.Game(); }

    int IndexOf(const TD::CLevel* _pLevel) const
    {
        for (size_t u = 0; u < m_Levels.size(); ++u)
            if (_pLevel != nullptr && m_Levels[u].Get() == _pLevel)
                return static_cast<int>(u);
        return -1;
    }

    void Ask(ERequest _eRequest, TD::CLevel* _pSeen)
    {
        switch (_eRequest)
        {
        case ERequest::Leave:
            Game().SetCurrentLevel(nullptr);
            break;
        case ERequest::ChooseOther:
            Game().SetCurrentLevel(m_G.m_Infos[1]);
            break;
        case ERequest::ChooseOwn:
            Game().SetCurrentLevel(m_G.m_Infos[0]);
            break;
        case ERequest::Restart:
            Game().EndCurrentLevelForRestart();
            break;
        case ERequest::End:
            Game().EndCurrentLevel();
            break;
        case ERequest::Pause:
            Game().Pause();
            break;
        case ERequest::Resume:
            Game().Resume();
            break;
        case ERequest::Start:
            if (_pSeen != nullptr)
                _pSeen->Start();
            break;
        case ERequest::StartPreviews:
            if (_pSeen != nullptr)
                _pSeen->StartPreviews();
            break;
        case ERequest::StopPreviews:
            if (_pSeen != nullptr)
                _pSeen->StopPreviews();
            break;
        case ERequest::Count:
            break;
        }
    }

    void Fire(EEvent _eEvent)
    {
        std::optional<ERequest>& Armed = m_aArmed[static_cast<size_t>(_eEvent)];
        if (!m_bActing || !Armed)
            return;
        const ERequest eRequest = *std::exchange(Armed, std::nullopt);
        TD::CLevel* pSeen = Game().GetCurrentLevel();
        const size_t uMade = m_Made.size();
        // A start or the previews are asked at once of the level the handler
        // is handed; the rest wait for the doing they answer to be over.
        const bool bAtOnce = eRequest == ERequest::Start || eRequest == ERequest::StartPreviews ||
                             eRequest == ERequest::StopPreviews;
        const bool bBindable = eRequest == ERequest::End || eRequest == ERequest::Restart ||
                               eRequest == ERequest::Pause || eRequest == ERequest::Resume;
        const int iAfter = bAtOnce ? -1 : AnswersTheDoingOf(_eEvent);
        m_Made.push_back({m_uRound, m_uCall, eRequest, IndexOf(pSeen)});
        m_Made[uMade].m_iAfter = iAfter;
        m_Made[uMade].m_bAsItWent =
            bBindable && pSeen != nullptr && (pSeen->IsEnded() || pSeen->IsTornDown() || pSeen->IsDiscarded());
        Ask(eRequest, pSeen);
        m_Made[uMade].m_bBoundToSeen = IsBound(eRequest);
    }

    // The request a handler made earlier in this call whose doing at the
    // safe point raises this event, if any.
    int AnswersTheDoingOf(EEvent _eEvent) const
    {
        for (size_t u = m_Made.size(); u-- > 0;)
        {
            const SMade& Made = m_Made[u];
            if (Made.m_uRound != m_uRound || Made.m_uCall != m_uCall)
                break;
            const bool bRaises = ((Made.m_eRequest == ERequest::End || Made.m_eRequest == ERequest::Restart) &&
                                  (_eEvent == EEvent::Ended || _eEvent == EEvent::LevelChanged)) ||
                                 (Made.m_eRequest == ERequest::Pause && _eEvent == EEvent::Paused) ||
                                 (Made.m_eRequest == ERequest::Resume && _eEvent == EEvent::Resumed);
            if (bRaises)
                return static_cast<int>(u);
        }
        return -1;
    }

    bool MadeIn(size_t _uRound, unsigned _uCall) const
    {
        const std::vector<SMade>& Made = m_pReplay != nullptr ? *m_pReplay : m_Made;
        for (size_t u = 0; u < Made.size(); ++u)
            if (Made[u].m_uRound == _uRound && ReplayCall(Made, u) == _uCall)
                return true;
        return false;
    }

    // Whether the game holds a request of that kind for the level in play.
    bool IsBound(ERequest _eRequest)
    {
        switch (_eRequest)
        {
        case ERequest::Restart:
            return Game().IsRestartLevelRequested();
        case ERequest::End:
            return Game().IsEndLevelRequested();
        case ERequest::Pause:
        case ERequest::Resume:
            return Game().IsPauseOrResumeRequested();
        default:
            return false;
        }
    }

    // The requests the acting play's handlers made at this call. One the
    // game bound to the level its maker saw is asked of that level, as it
    // would be just after the handler: a level gone since the frame's safe
    // point took it with it. One asked as its level went is asked of the
    // level the going left in play.
    void Replay()
    {
        if (m_pReplay == nullptr)
            return;
        for (size_t u = 0; u < m_pReplay->size(); ++u)
        {
            const SMade& Made = (*m_pReplay)[u];
            if (Made.m_uRound != m_uRound || ReplayCall(*m_pReplay, u) != m_uCall)
                continue;
            if (Made.m_iAfter >= 0 || Made.m_bAsItWent)
            {
                Ask(Made.m_eRequest, Game().GetCurrentLevel());
                continue;
            }
            TD::CLevel* pSeen = Made.m_iSeen >= 0 && static_cast<size_t>(Made.m_iSeen) < m_Levels.size()
                                    ? m_Levels[static_cast<size_t>(Made.m_iSeen)].Get()
                                    : nullptr;
            if (Made.m_bBoundToSeen && pSeen != Game().GetCurrentLevel())
                continue;
            Ask(Made.m_eRequest, pSeen);
        }
    }

    void SubscribeLevel()
    {
        UnsubscribeLevel();
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        if (pLevel == nullptr)
            return;
        m_Subscribed = Base::CHandle<TD::CLevel>(pLevel);
        pLevel->RegisterToEventLevelStarted(&m_Started);
        pLevel->RegisterToEventEnded(&m_Ended);
        pLevel->RegisterToEventPreviewsStarted(&m_PreviewsStarted);
        pLevel->RegisterToEventPreviewsStopped(&m_PreviewsStopped);
    }
    void UnsubscribeLevel()
    {
        if (TD::CLevel* pLevel = m_Subscribed.Get())
        {
            pLevel->UnregisterFromEventLevelStarted(&m_Started);
            pLevel->UnregisterFromEventEnded(&m_Ended);
            pLevel->UnregisterFromEventPreviewsStarted(&m_PreviewsStarted);
            pLevel->UnregisterFromEventPreviewsStopped(&m_PreviewsStopped);
        }
        m_Subscribed = Base::CHandle<TD::CLevel>();
    }

    void ForEachForm(const std::function<void(GUI::CForm*)>& _Do)
    {
        GUI::CGuiManager* pGui = Game().GetGuiManager();
        for (uint32_t uModule = 0; pGui != nullptr && uModule < pGui->GetModuleCount(); ++uModule)
            if (GUI::CGuiModule* pModule = pGui->GetModule(uModule))
                for (uint32_t uForm = 0; uForm < pModule->GetFormCount(); ++uForm)
                    if (GUI::CForm* pForm = pModule->GetForm(uForm))
                        _Do(pForm);
    }
    // Forms come and go with the HUD and the menus: each has the subscriber once.
    void SubscribeForms()
    {
        ForEachForm(
            [this](GUI::CForm* _pForm)
            {
                _pForm->UnregisterFromEventFocusChanged(&m_Focus);
                _pForm->RegisterToEventFocusChanged(&m_Focus);
            });
    }

    SFlow Flow()
    {
        SFlow Flow;
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        Flow.m_iLevel = IndexOf(pLevel);
        for (const Base::CActor::CActorNode* pNode = Game().GetRootActor()->GetNode()->GetFirstChild();
             pNode != nullptr; pNode = pNode->GetNextSibling())
            if (Base::DynamicCast<TD::CLevel>(pNode->m_Data, false) != nullptr)
                ++Flow.m_uUnderRoot;
        const Engine::IRenderable* pDrawn = Game().GetDisplayTree()->GetRoot()->m_Data;
        Flow.m_bDrawn = pLevel != nullptr && pDrawn == pLevel->GetRenderable();
        Flow.m_bPaused = Game().IsPaused();
        Flow.m_bStarted = pLevel != nullptr && pLevel->IsStarted();
        Flow.m_bEnded = pLevel != nullptr && pLevel->IsEnded();
        Flow.m_bPreviewsStopped = pLevel == nullptr || pLevel->ArePreviewsStopped();
        Flow.m_bHandActive = Game().GetPlayer()->IsHandActive();
        return Flow;
    }

    void Break(const std::string& _strRule)
    {
        if (std::find(m_Broken.begin(), m_Broken.end(), _strRule) == m_Broken.end())
            m_Broken.push_back(_strRule);
    }

    // After every frame.
    void CheckRules()
    {
        const SFlow Now = Flow();
        if (TestSupport::CommandLineNumber("--flow-trace", 0) != 0)
            std::printf("FLOWTRACE %s round %zu call %u: %s\n", m_pReplay != nullptr ? "just after" : "acting",
                        m_uRound, m_uCall, testing::PrintToString(Now).c_str());
        const TD::CLevel* pLevel = Game().GetCurrentLevel();
        if (Now.m_uUnderRoot != (pLevel != nullptr ? 1u : 0u))
            Break("at most one level in play");
        if (Now.m_bPaused && (pLevel == nullptr || pLevel != m_PausedLevel.Get()))
            Break("a pause goes with its level");
        if (Now.m_bPaused && Now.m_bHandActive)
            Break("no tool works under a pause");
        if (pLevel != nullptr && pLevel->IsSetUp() && m_G.m_Menus.Screen("MainMenu") != nullptr)
            Break("the main menu never over a field");
    }

    CFlowGame& m_G;
    const SSequence& m_Sequence;
    const std::vector<SMade>* m_pReplay;
    bool m_bActing = false;
    bool m_bFading = false;
    size_t m_uRound = 0;
    unsigned m_uCall = 0;
    std::array<std::optional<ERequest>, EventCount> m_aArmed;
    std::vector<Base::CHandle<TD::CLevel>> m_Levels;
    Base::CHandle<TD::CLevel> m_Subscribed;
    Base::CHandle<TD::CLevel> m_PausedLevel;
    CFloat2 m_Rest;
    TOn<void(TD::CLevel*, TD::CLevel*)> m_Changed;
    TOn<void()> m_Started;
    TOn<void(TD::CLevel*, TD::LevelEnding::Type)> m_Ended;
    TOn<void()> m_Paused;
    TOn<void()> m_Resumed;
    TOn<void()> m_PreviewsStarted;
    TOn<void()> m_PreviewsStopped;
    TOn<void()> m_FadeEnded;
    TOn<void(GUI::CForm*)> m_Focus;
    TOn<void(TD::CPlayerSkill*)> m_Grabbed;
    TOn<void(TD::CPlayerSkill*)> m_Dropped;
};

// What one sequence came to: empty when it kept every rule and both plays
// agreed.
std::string PlaySequence(CFlowGame& _Game, uint32_t _uSeed)
{
    const SSequence Sequence = DrawSequence(_uSeed);
    std::string strFound;
    std::vector<SMade> Made;
    std::vector<SFlow> Acting;
    {
        const TestSupport::CAssertionRecorder Reports;
        CFlowRun Run(_Game, Sequence, nullptr);
        Run.Play();
        Made = Run.m_Made;
        Acting = Run.m_Outcome;
        Run.PlayOut();
        for (const std::string& strRule : Run.m_Broken)
            strFound += " [" + strRule + "]";
        if (Reports.GetCount() != 0)
            strFound += " [no assertion: " + Reports.GetReports()[0] + "]";
    }
    {
        CFlowRun Run(_Game, Sequence, &Made);
        Run.Play();
        for (const std::string& strRule : Run.m_Broken)
            strFound += " [made just after: " + strRule + "]";
        if (Run.m_Outcome != Acting)
            strFound += " [as just after: " + testing::PrintToString(Acting) + " where just after " +
                        testing::PrintToString(Run.m_Outcome) + "]";
    }
    if (_Game.Level() != nullptr)
        _Game.Game().SetCurrentLevel(nullptr);
    if (_Game.Game().IsPaused())
        _Game.Game().Resume();
    if (strFound.empty())
        return strFound;
    std::string strMade;
    for (const SMade& M : Made)
        strMade += " (" + std::to_string(M.m_uRound) + "." + std::to_string(M.m_uCall) + " " +
                   g_aRequests[static_cast<size_t>(M.m_eRequest)] + " on level " + std::to_string(M.m_iSeen) +
                   (M.m_iAfter >= 0 ? ", after " + std::to_string(M.m_iAfter) : std::string()) +
                   (M.m_bAsItWent ? ", as it went" : "") + (M.m_bBoundToSeen ? ", bound" : "") + ")";
    return Sequence.Describe() + " handlers made:" + strMade + " broke:" + strFound;
}

// The sample CI plays.
constexpr uint32_t kCiSeeds = 40;
// Seeds of the sample that still break a rule (run by hand with
// --flow-first 1 --flow-count 40 to see them): each is played and its
// outcome printed, but not held against the sample. Empty: the whole sample
// is held.
const std::set<uint32_t> kWaitingForTheFlowQueue = {};

TEST(FlowModel, RequestsFromHandlersGiveWhatTheSameRequestsJustAfterGive)
{
    const uint32_t uFirst = TestSupport::CommandLineNumber("--flow-first", 1);
    const uint32_t uCount = TestSupport::CommandLineNumber("--flow-count", kCiSeeds);
    const bool bByHand = uFirst != 1 || uCount != kCiSeeds;
    CFlowGame Game;
    ASSERT_TRUE(Game.IsReady());
    std::vector<uint32_t> Failed;
    for (uint32_t uSeed = uFirst; uSeed < uFirst + uCount; ++uSeed)
    {
        const std::string strFound = PlaySequence(Game, uSeed);
        if (strFound.empty())
            continue;
        Failed.push_back(uSeed);
        std::printf("FLOW %s\n", strFound.c_str());
        if (bByHand || kWaitingForTheFlowQueue.count(uSeed) == 0)
            ADD_FAILURE() << strFound;
    }
    std::string strFailed;
    for (const uint32_t uSeed : Failed)
        strFailed += " " + std::to_string(uSeed);
    std::printf("FLOW %zu of %u sequences broke a rule:%s\n", Failed.size(), uCount, strFailed.c_str());
}
} // namespace
} // namespace FlowModel
