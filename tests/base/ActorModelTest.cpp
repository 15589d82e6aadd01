// The actor tree against a small model of it: random sequences of destroys,
// removals, hand-overs (to anyone, or to the actor's own descendant) and
// additions, asked from outside, from inside the actors' updates, from their
// states' enter and leave and from their event handlers, the acts nesting.
// Every act is compared with the model as soon as it returns: an act made
// anywhere has the result the same act gives outside (the owner, the parent,
// whether the actor lives). Actors are counted by serial, never by address:
// none is freed while it lives in the model, none twice, all by the end.
// Each update of the root is a frame: no actor is updated twice in it,
// wherever it is handed meanwhile, and one that was in the tree at its start
// under running parents, and that no act moved (nor any of its ancestors),
// is updated exactly once.
#include "base/Actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/State.h"
#include "tests/support/TestSupport.h"

namespace
{
enum class EAct : uint8_t
{
    Destroy,
    Remove,
    HandOver,
    HandToDescendant,
    AddHeld,
    AddNew,
    DestroyAll,
    // These only run what the actors react with.
    Push,
    Pop,
    Poke,
    Count,
};
enum EHook
{
    OnUpdate,
    OnEnter,
    OnLeave,
    OnEvent,
    HookCount,
};
constexpr int MaxActors = 40;
constexpr int MaxDepth = 4;

class CModelActor;

// Which acts the sequences made where (HookCount: from outside), over every
// sequence: they must reach every pair the model is for.
std::array<std::array<bool, HookCount + 1>, static_cast<size_t>(EAct::Count)> g_Reached{};

// One sequence: the real actors, the model, and the random choices both
// follow.
struct SRun
{
    std::mt19937 m_Random;
    std::vector<CModelActor*> m_Actors;
    // The model, by serial.
    std::vector<int> m_Parent;
    std::vector<bool> m_bAlive;
    std::vector<int> m_Freed;
    std::vector<std::array<std::vector<EAct>, HookCount>> m_Reactions;
    std::vector<std::array<bool, HookCount>> m_Reacted;
    // Actors a removal handed to the test, which owns them.
    std::vector<int> m_Held;
    // The frame under way: the updates of each actor, and the actors it
    // expects to update once (-1: none), with their parents at its start.
    bool m_bInFrame = false;
    std::vector<int> m_Updates;
    std::vector<bool> m_bMoved;
    std::vector<int> m_StartParent;
    std::vector<bool> m_bExpectOnce;
    size_t m_uExpectedReports = 0;
    int m_iDepth = 0;
    int m_iContext = HookCount;
    std::vector<std::string> m_Faults;
    std::string m_strWhere;

    uint32_t Pick(uint32_t _uCount) { return static_cast<uint32_t>(m_Random() % _uCount); }
    void Fault(const std::string& _strFault)
    {
        // Told at once: a fault of this kind is often followed by a crash.
        if (m_Faults.empty())
        {
            m_Faults.push_back(m_strWhere + ": " + _strFault);
            ADD_FAILURE() << m_Faults.back();
        }
    }
    bool IsBelow(int _iActor, int _iAncestor) const
    {
        for (int i = _iActor; i >= 0; i = m_Parent[i])
            if (i == _iAncestor)
                return true;
        return false;
    }
    void React(int _iActor, EHook _Hook);
    void Act(EAct _Act, int _iNear);
    int Make(int _iParent);
    void Check();
    void CheckLists();
    void Updated(int _iActor);
    void PlayFrame(int _iRoot);
};
SRun* g_pRun = nullptr;

class CReactingState : public Base::CState
{
public:
    explicit CReactingState(int _iActor) : m_iActor(_iActor) {}
    bool Update(float _fDeltaTime) override
    {
        Base::CState::Update(_fDeltaTime);
        if (!g_pRun->m_bAlive[m_iActor])
            g_pRun->Fault("actor " + std::to_string(m_iActor) + " updated after it was destroyed");
        g_pRun->React(m_iActor, OnUpdate);
        return true;
    }
    void OnEnter(Base::CState* _pPrevious) override
    {
        Base::CState::OnEnter(_pPrevious);
        g_pRun->React(m_iActor, ::OnEnter);
    }
    void OnLeave(Base::CState* _pNext) override
    {
        Base::CState::OnLeave(_pNext);
        g_pRun->React(m_iActor, ::OnLeave);
    }

private:
    int m_iActor;
};

class CModelActor : public Base::CActor
{
public:
    explicit CModelActor(int _iId) : m_iId(_iId) { m_Poked.AddSubscriber(&m_Handler); }
    bool Update(float _fDeltaTime) override
    {
        g_pRun->Updated(m_iId);
        return CActor::Update(_fDeltaTime);
    }
    ~CModelActor() override
    {
        SRun& Run = *g_pRun;
        if (Run.m_bAlive[m_iId])
            Run.Fault("actor " + std::to_string(m_iId) + " freed while it lives");
        if (++Run.m_Freed[m_iId] > 1)
            Run.Fault("actor " + std::to_string(m_iId) + " freed twice");
    }
    // A method of the actor raising an event: its handler may destroy it.
    void Poke()
    {
        const CRunScope Running(*this);
        m_Poked.Call();
    }
    const int m_iId;

private:
    struct CHandler : Base::CEventSubscriber<void()>
    {
        explicit CHandler(int _iId) : m_iId(_iId) {}
        void Call() override { g_pRun->React(m_iId, OnEvent); }
        int m_iId;
    };
    Base::CEvent<void()> m_Poked;
    CHandler m_Handler{m_iId};
};

int Id(const Base::CActor* _pActor)
{
    return _pActor != nullptr ? static_cast<const CModelActor*>(_pActor)->m_iId : -1;
}

int SRun::Make(int _iParent)
{
    const int iId = static_cast<int>(m_Actors.size());
    m_Parent.push_back(_iParent);
    m_bAlive.push_back(true);
    m_Freed.push_back(0);
    m_Updates.push_back(0);
    m_bMoved.push_back(false);
    m_StartParent.push_back(-1);
    m_bExpectOnce.push_back(false);
    auto& Reactions = m_Reactions.emplace_back();
    m_Reacted.emplace_back();
    for (std::vector<EAct>& Acts : Reactions)
        for (uint32_t i = Pick(4); i > 1; --i) // none half the time, else one or two
            Acts.push_back(static_cast<EAct>(Pick(static_cast<uint32_t>(EAct::Count))));
    auto pActor = std::make_unique<CModelActor>(iId);
    CModelActor* pNew = pActor.get();
    m_Actors.push_back(pNew);
    pNew->Activate();
    if (_iParent >= 0 && m_Actors[_iParent]->AddChildActor(std::move(pActor)) == nullptr)
        Fault("a new actor refused by " + std::to_string(_iParent));
    static_cast<void>(pActor.release()); // the root: the run owns it
    // Its state's enter may act already.
    pNew->PushState(new CReactingState(iId));
    return iId;
}

void SRun::React(int _iActor, EHook _Hook)
{
    // Each hook of each actor reacts once, so that every sequence ends; a
    // destroyed actor does nothing more.
    if (!m_bAlive[_iActor] || m_Reacted[_iActor][_Hook] || m_iDepth >= MaxDepth)
        return;
    m_Reacted[_iActor][_Hook] = true;
    ++m_iDepth;
    const int iOuterContext = m_iContext;
    m_iContext = _Hook;
    // A copy: the acts may make actors, and so move the plans.
    const std::vector<EAct> Acts = m_Reactions[_iActor][_Hook];
    for (EAct Act : Acts)
        this->Act(Act, _iActor);
    m_iContext = iOuterContext;
    --m_iDepth;
}

// _iNear: the actor reacting (or -1): half the acts aim at it or above it,
// so that actors act on what is calling them.
void SRun::Act(EAct _Act, int _iNear)
{
    std::vector<int> Candidates;
    const auto Choose = [&](const std::function<bool(int)>& _Fits) {
        Candidates.clear();
        if (_iNear >= 0 && Pick(2) == 0)
        {
            for (int i = _iNear; i >= 0; i = m_Parent[i])
                if (m_bAlive[i] && _Fits(i))
                    Candidates.push_back(i);
        }
        if (Candidates.empty())
        {
            for (int i = 0; i < static_cast<int>(m_Actors.size()); ++i)
                if (m_bAlive[i] && _Fits(i))
                    Candidates.push_back(i);
        }
        return Candidates.empty() ? -1 : Candidates[Pick(static_cast<uint32_t>(Candidates.size()))];
    };
    const auto HasParent = [&](int _i) { return m_Parent[_i] >= 0; };
    const int iContext = m_iContext;
    const auto Reached = [&] { g_Reached[static_cast<size_t>(_Act)][static_cast<size_t>(iContext)] = true; };
    const auto Destroy = [&](int _iActor) {
        for (int i = 0; i < static_cast<int>(m_Actors.size()); ++i)
            if (m_bAlive[i] && i != _iActor && IsBelow(i, _iActor))
                m_bAlive[i] = false;
        m_bAlive[_iActor] = false;
        m_Parent[_iActor] = -1;
        m_bMoved[_iActor] = true;
    };
    const auto Hold = [&](int _iActor, std::unique_ptr<Base::CActor> _pActor) {
        if (Id(_pActor.get()) != _iActor)
            Fault("removing " + std::to_string(_iActor) + " gave " + std::to_string(Id(_pActor.get())));
        static_cast<void>(_pActor.release());
        m_Parent[_iActor] = -1;
        m_Held.push_back(_iActor);
    };
    switch (_Act)
    {
    case EAct::Destroy:
        if (const int iActor = Choose(HasParent); iActor >= 0)
        {
            const int iParent = m_Parent[iActor];
            Destroy(iActor);
            Reached();
            m_Actors[iParent]->DestroyChildActor(m_Actors[iActor]);
        }
        break;
    case EAct::DestroyAll:
        if (const int iActor = Choose([](int) { return true; }); iActor >= 0)
        {
            for (int i = 0; i < static_cast<int>(m_Actors.size()); ++i)
                if (m_bAlive[i] && m_Parent[i] == iActor)
                    Destroy(i);
            Reached();
            m_Actors[iActor]->DestroyAllChildActors();
        }
        break;
    case EAct::Remove:
        if (const int iActor = Choose(HasParent); iActor >= 0)
        {
            Reached();
            m_bMoved[iActor] = true;
            Hold(iActor, m_Actors[m_Parent[iActor]]->RemoveChildActor(m_Actors[iActor]));
        }
        break;
    case EAct::HandOver:
        if (const int iActor = Choose(HasParent); iActor >= 0)
        {
            const int iTo = Choose([&](int _i) { return !IsBelow(_i, iActor); });
            if (iTo < 0)
                break;
            Reached();
            m_bMoved[iActor] = true;
            std::unique_ptr<Base::CActor> pActor = m_Actors[m_Parent[iActor]]->RemoveChildActor(m_Actors[iActor]);
            m_Parent[iActor] = iTo;
            if (Id(m_Actors[iTo]->AddChildActor(std::move(pActor))) != iActor)
                Fault("handing " + std::to_string(iActor) + " to " + std::to_string(iTo) + " failed");
        }
        break;
    case EAct::HandToDescendant:
        if (const int iActor = Choose(
                [&](int _i)
                {
                    if (m_Parent[_i] < 0)
                        return false;
                    for (int j = 0; j < static_cast<int>(m_Actors.size()); ++j)
                        if (m_bAlive[j] && m_Parent[j] == _i)
                            return true;
                    return false;
                });
            iActor >= 0)
        {
            const int iTo = Choose([&](int _i) { return IsBelow(_i, iActor) && _i != iActor; });
            m_bMoved[iActor] = true;
            std::unique_ptr<Base::CActor> pActor = m_Actors[m_Parent[iActor]]->RemoveChildActor(m_Actors[iActor]);
            Base::CActor* pRaw = pActor.get();
            ++m_uExpectedReports;
            Reached();
            if (m_Actors[iTo]->AddChildActor(std::move(pActor)) != nullptr)
                Fault("handing " + std::to_string(iActor) + " to its descendant " + std::to_string(iTo) + " worked");
            // Refused and let go: the test keeps it.
            Hold(iActor, std::unique_ptr<Base::CActor>(pRaw));
        }
        break;
    case EAct::AddHeld:
        if (!m_Held.empty())
        {
            const size_t uHeld = Pick(static_cast<uint32_t>(m_Held.size()));
            const int iActor = m_Held[uHeld];
            const int iTo = Choose([&](int _i) { return !IsBelow(_i, iActor); });
            if (iTo < 0)
                break;
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(uHeld));
            m_Parent[iActor] = iTo;
            m_bMoved[iActor] = true;
            Reached();
            if (Id(m_Actors[iTo]->AddChildActor(std::unique_ptr<Base::CActor>(m_Actors[iActor]))) != iActor)
                Fault("adding the held " + std::to_string(iActor) + " to " + std::to_string(iTo) + " failed");
        }
        break;
    case EAct::AddNew:
        if (m_Actors.size() < MaxActors)
        {
            if (const int iTo = Choose([](int) { return true; }); iTo >= 0)
                Make(iTo);
        }
        break;
    case EAct::Push:
        if (const int iActor = Choose([](int) { return true; }); iActor >= 0)
            m_Actors[iActor]->PushState(new CReactingState(iActor));
        break;
    case EAct::Pop:
        if (const int iActor = Choose([&](int _i) { return m_Actors[_i]->GetStateCount() > 0; }); iActor >= 0)
            m_Actors[iActor]->PopState();
        break;
    case EAct::Poke:
        if (const int iActor = Choose([](int) { return true; }); iActor >= 0)
            m_Actors[iActor]->Poke();
        break;
    case EAct::Count:
        break;
    }
    Check();
}

void SRun::Check()
{
    for (int i = 0; i < static_cast<int>(m_Actors.size()); ++i)
    {
        if (!m_bAlive[i])
            continue;
        if (m_Freed[i] != 0)
            return Fault("actor " + std::to_string(i) + " lives in the model but was freed");
        const int iParent = Id(m_Actors[i]->GetParentActor());
        if (iParent != m_Parent[i])
            return Fault("actor " + std::to_string(i) + " names " + std::to_string(iParent) +
                         " as its parent where the model has " + std::to_string(m_Parent[i]));
    }
}

void SRun::Updated(int _iActor)
{
    if (m_bInFrame && ++m_Updates[_iActor] > 1)
        Fault("actor " + std::to_string(_iActor) + " updated " + std::to_string(m_Updates[_iActor]) +
              " times in one frame");
}

void SRun::PlayFrame(int _iRoot)
{
    const int iCount = static_cast<int>(m_Actors.size());
    std::fill(m_Updates.begin(), m_Updates.end(), 0);
    std::fill(m_bMoved.begin(), m_bMoved.end(), false);
    m_StartParent = m_Parent;
    for (int i = 0; i < iCount; ++i)
    {
        // Children are walked under running parents only; its own state
        // does not matter, its update is called all the same.
        m_bExpectOnce[i] = m_bAlive[i] && IsBelow(i, _iRoot);
        for (int j = m_Parent[i]; j >= 0 && m_bExpectOnce[i]; j = m_Parent[j])
            m_bExpectOnce[i] = m_Actors[j]->IsActive();
    }
    m_bInFrame = true;
    m_Actors[_iRoot]->Update(0.1f);
    m_bInFrame = false;
    Check();
    for (int i = 0; i < iCount; ++i)
    {
        if (!m_bExpectOnce[i] || !m_bAlive[i])
            continue;
        bool bMoved = false;
        for (int j = i; j >= 0 && !bMoved; j = m_StartParent[j])
            bMoved = m_bMoved[j];
        if (!bMoved && m_Updates[i] != 1)
            return Fault("actor " + std::to_string(i) + ", left where it was, updated " +
                         std::to_string(m_Updates[i]) + " times in one frame");
    }
}

// With no walk under way, every list is its owner's: each live actor is in
// its parent's list (so it is updated with it), and one the test holds is
// in none.
void SRun::CheckLists()
{
    for (int i = 0; i < static_cast<int>(m_Actors.size()); ++i)
    {
        if (!m_bAlive[i] && std::find(m_Held.begin(), m_Held.end(), i) == m_Held.end())
            continue;
        const Base::CActor::CActorNode* pList = m_Actors[i]->GetNode()->GetParent();
        const int iList = pList != nullptr ? Id(pList->m_Data) : -1;
        if (iList != m_Parent[i])
            return Fault("actor " + std::to_string(i) + " is in the list of " + std::to_string(iList) +
                         " where the model has " + std::to_string(m_Parent[i]));
    }
}

std::string Play(uint32_t _uSeed)
{
    SRun Run;
    Run.m_Random.seed(_uSeed);
    g_pRun = &Run;
    TestSupport::CAssertionRecorder Recorder;
    const int iRoot = Run.Make(-1);
    // The new actors' enters act already.
    for (uint32_t i = 4 + Run.Pick(6); i > 0; --i)
        Run.Act(EAct::AddNew, -1);
    for (uint32_t uStep = 0, uSteps = 8 + Run.Pick(16); uStep < uSteps && Run.m_Faults.empty(); ++uStep)
    {
        Run.m_strWhere = "seed " + std::to_string(_uSeed) + ", step " + std::to_string(uStep);
        if (Run.Pick(3) == 0)
            Run.PlayFrame(iRoot);
        else
        {
            Run.Act(static_cast<EAct>(Run.Pick(static_cast<uint32_t>(EAct::Count))), -1);
        }
        Run.CheckLists();
        if (Recorder.GetCount() != Run.m_uExpectedReports)
            Run.Fault(std::to_string(Recorder.GetCount()) + " reports where the model has " +
                      std::to_string(Run.m_uExpectedReports) +
                      (Recorder.GetCount() != 0 ? ": " + Recorder.GetReports().back() : std::string()));
    }
    Run.m_strWhere = "seed " + std::to_string(_uSeed) + ", the end";
    // Everything goes: the root with what it holds, then what the test holds.
    std::fill(Run.m_bAlive.begin(), Run.m_bAlive.end(), false);
    delete Run.m_Actors[iRoot];
    for (int iHeld : Run.m_Held)
        delete Run.m_Actors[iHeld];
    for (size_t i = 0; i < Run.m_Freed.size(); ++i)
        if (Run.m_Freed[i] != 1)
            Run.Fault("actor " + std::to_string(i) + " freed " + std::to_string(Run.m_Freed[i]) + " times");
    g_pRun = nullptr;
    return Run.m_Faults.empty() ? std::string() : Run.m_Faults.front();
}

TEST(ActorModelTest, ActsFromEveryHandlerMatchTheModel)
{
    // Fixed seeds: every run plays the same sequences.
    constexpr uint32_t SequenceCount = 4000;
    for (uint32_t uSeed = 1; uSeed <= SequenceCount; ++uSeed)
    {
        // Play tells its first fault.
        if (!Play(uSeed).empty())
            return;
    }
    const char* const aszActs[] = {"destroy", "remove", "hand-over", "hand-over to a descendant", "add of a held one",
                                   "", "destroy-all"};
    const char* const aszContexts[] = {"an update", "an enter", "a leave", "an event handler", "outside"};
    for (EAct Act : {EAct::Destroy, EAct::Remove, EAct::HandOver, EAct::HandToDescendant, EAct::AddHeld,
                     EAct::DestroyAll})
        for (int iContext = 0; iContext <= HookCount; ++iContext)
            EXPECT_TRUE(g_Reached[static_cast<size_t>(Act)][static_cast<size_t>(iContext)])
                << "no " << aszActs[static_cast<size_t>(Act)] << " from " << aszContexts[iContext];
}
} // namespace
