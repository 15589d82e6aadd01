// Random sequences of subscriptions, removals, raises and destructions (of
// subscribers and of the objects that own the events), many made by the
// subscribers while they are called, played on real events and on a plain
// model of what each call must give: the model's raise takes the list of
// subscriptions as the raise begins and calls each that still exists when its
// turn comes. After every step both sides must agree on who was called and
// who is still subscribed where.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Event.h"

namespace
{
constexpr int SenderSlots = 3;
constexpr int SubscriberSlots = 4;
// Raises within raises, counting the outermost.
constexpr int MaxRaiseDepth = 3;

class CDriver;

// What both sides offer the driver. A slot holds a live object or none; an
// operation on an empty slot makes its object instead.
class IWorld
{
public:
    virtual ~IWorld() = default;
    virtual bool IsSubscriberAlive(int _iSlot) const = 0;
    virtual bool IsSenderAlive(int _iSlot) const = 0;
    virtual void MakeSubscriber(int _iSlot) = 0;
    virtual void MakeSender(int _iSlot) = 0;
    virtual void DestroySubscriber(int _iSlot) = 0;
    virtual void DestroySender(int _iSlot) = 0;
    virtual void Subscribe(int _iSubscriber, int _iSender) = 0;
    virtual bool Unsubscribe(int _iSubscriber, int _iSender) = 0;
    virtual void UnsubscribeAll(int _iSender) = 0;
    // _Value tells the subscribers which raise called them.
    virtual void Raise(int _iSender, int _Value, bool _bOnce) = 0;
    virtual bool HasSubscribers(int _iSender) const = 0;
    virtual bool IsSubscribed(int _iSubscriber) const = 0;
};

// Draws the operations and writes the trace both sides must share.
class CDriver
{
public:
    CDriver(IWorld& _World, uint32_t _uSeed) : m_World(_World), m_Random(_uSeed) {}

    std::vector<std::string> Play(int _iSteps)
    {
        for (int i = 0; i < SenderSlots; ++i)
            m_World.MakeSender(i);
        for (int i = 0; i < SubscriberSlots; ++i)
            m_World.MakeSubscriber(i);
        for (int i = 0; i < _iSteps; ++i)
            Act();
        return m_Trace;
    }

    // What the sequences reached, over all of them.
    struct SReach
    {
        int m_iNestedCalls = 0;       // a subscriber called inside another's call
        int m_iDestroyedInRaise = 0;  // a subscriber or sender destroyed by a subscriber
        int m_iOnceRaisesInRaise = 0; // a raise that tells each once, from a subscriber
    };
    static SReach& Reach()
    {
        static SReach s_Reach;
        return s_Reach;
    }

    // Every subscriber's handler: noted, then a few operations of its own.
    void Called(int _iSubscriber, int _Value)
    {
        m_Trace.push_back("called " + std::to_string(_iSubscriber) + " by " + std::to_string(_Value));
        if (m_iDepth > 1)
            ++Reach().m_iNestedCalls;
        const int iActions = Draw(3);
        for (int i = 0; i < iActions; ++i)
            Act();
    }

private:
    int Draw(int _iCount) { return std::uniform_int_distribution<int>(0, _iCount - 1)(m_Random); }

    enum EKind
    {
        Subscribe,
        Unsubscribe,
        DestroySubscriber,
        UnsubscribeAll,
        DestroySender,
        Raise,
        RaiseOnce
    };

    void Act()
    {
        // Subscriptions come more often than anything that ends them.
        static constexpr EKind Kinds[] = {Subscribe,         Subscribe,      Subscribe,     Subscribe, Subscribe,
                                          Unsubscribe,       UnsubscribeAll, DestroySender, Raise,     Raise,
                                          DestroySubscriber, Raise,          RaiseOnce,     RaiseOnce};
        const EKind iKind = Kinds[Draw(int(std::size(Kinds)))];
        const int iSubscriber = Draw(SubscriberSlots);
        const int iSender = Draw(SenderSlots);
        std::string strStep;
        const bool bNeedsSubscriber = iKind <= DestroySubscriber;
        if (bNeedsSubscriber && !m_World.IsSubscriberAlive(iSubscriber))
        {
            m_World.MakeSubscriber(iSubscriber);
            strStep = "make subscriber " + std::to_string(iSubscriber);
        }
        else if (iKind != DestroySubscriber && !m_World.IsSenderAlive(iSender))
        {
            m_World.MakeSender(iSender);
            strStep = "make sender " + std::to_string(iSender);
        }
        else
        {
            const std::string strPair = std::to_string(iSubscriber) + " " + std::to_string(iSender);
            switch (iKind)
            {
            case Subscribe:
                m_World.Subscribe(iSubscriber, iSender);
                strStep = "subscribe " + strPair;
                break;
            case Unsubscribe:
                strStep = "unsubscribe " + strPair + (m_World.Unsubscribe(iSubscriber, iSender) ? " found" : " none");
                break;
            case DestroySubscriber:
                m_World.DestroySubscriber(iSubscriber);
                strStep = "destroy subscriber " + std::to_string(iSubscriber);
                if (m_iDepth > 0)
                    ++Reach().m_iDestroyedInRaise;
                break;
            case UnsubscribeAll:
                m_World.UnsubscribeAll(iSender);
                strStep = "unsubscribe all " + std::to_string(iSender);
                break;
            case DestroySender:
                m_World.DestroySender(iSender);
                strStep = "destroy sender " + std::to_string(iSender);
                if (m_iDepth > 0)
                    ++Reach().m_iDestroyedInRaise;
                break;
            case Raise:
            case RaiseOnce:
            {
                if (m_iDepth >= MaxRaiseDepth)
                {
                    strStep = "no deeper raise";
                    break;
                }
                const bool bOnce = iKind == RaiseOnce;
                if (m_iDepth > 0 && bOnce)
                    ++Reach().m_iOnceRaisesInRaise;
                const int Value = ++m_iRaises;
                m_Trace.push_back((bOnce ? "raise once " : "raise ") + std::to_string(iSender) + " as " +
                                  std::to_string(Value));
                ++m_iDepth;
                m_World.Raise(iSender, Value, bOnce);
                --m_iDepth;
                strStep = "raised " + std::to_string(Value);
                break;
            }
            }
        }
        m_Trace.push_back(strStep + " -> " + State());
    }

    // Per sender and subscriber: '-' gone, '1' subscribed, '0' not.
    std::string State() const
    {
        std::string strState;
        for (int i = 0; i < SenderSlots; ++i)
            strState += !m_World.IsSenderAlive(i) ? '-' : m_World.HasSubscribers(i) ? '1' : '0';
        strState += '/';
        for (int i = 0; i < SubscriberSlots; ++i)
            strState += !m_World.IsSubscriberAlive(i) ? '-' : m_World.IsSubscribed(i) ? '1' : '0';
        return strState;
    }

    IWorld& m_World;
    std::mt19937 m_Random;
    std::vector<std::string> m_Trace;
    int m_iDepth = 0;
    int m_iRaises = 0;
};

using CIntEvent = Base::CEvent<void(int)>;

// The real thing: senders own an event, subscribers are heap objects that
// may be destroyed while they are being called.
class CRealWorld : public IWorld
{
public:
    void SetDriver(CDriver* _pDriver) { m_pDriver = _pDriver; }

    bool IsSubscriberAlive(int _iSlot) const override { return m_Subscribers[_iSlot] != nullptr; }
    bool IsSenderAlive(int _iSlot) const override { return m_Senders[_iSlot] != nullptr; }
    void MakeSubscriber(int _iSlot) override { m_Subscribers[_iSlot] = std::make_unique<CSubscriber>(this, _iSlot); }
    void MakeSender(int _iSlot) override { m_Senders[_iSlot] = std::make_unique<CIntEvent>(); }
    void DestroySubscriber(int _iSlot) override { m_Subscribers[_iSlot].reset(); }
    void DestroySender(int _iSlot) override { m_Senders[_iSlot].reset(); }
    void Subscribe(int _iSubscriber, int _iSender) override
    {
        m_Senders[_iSender]->AddSubscriber(m_Subscribers[_iSubscriber].get());
    }
    bool Unsubscribe(int _iSubscriber, int _iSender) override
    {
        return m_Senders[_iSender]->RemoveSubscriber(m_Subscribers[_iSubscriber].get());
    }
    void UnsubscribeAll(int _iSender) override { m_Senders[_iSender]->RemoveAllSubscribers(); }
    void Raise(int _iSender, int _Value, bool _bOnce) override
    {
        // The sender may be gone when this returns.
        if (_bOnce)
            m_Senders[_iSender]->CallOnce(_Value);
        else
            m_Senders[_iSender]->Call(_Value);
    }
    bool HasSubscribers(int _iSender) const override { return m_Senders[_iSender]->HasSubscribers(); }
    bool IsSubscribed(int _iSubscriber) const override { return m_Subscribers[_iSubscriber]->IsSubscribed(); }

private:
    class CSubscriber : public Base::CEventSubscriber<void(int)>
    {
    public:
        CSubscriber(CRealWorld* _pWorld, int _iSlot) : m_pWorld(_pWorld), m_iSlot(_iSlot) {}
        void Call(int _Value) override
        {
            // Nothing of this subscriber is read after the handler: it may be gone.
            m_pWorld->m_pDriver->Called(m_iSlot, _Value);
        }

    private:
        CRealWorld* m_pWorld;
        int m_iSlot;
    };

    CDriver* m_pDriver = nullptr;
    std::unique_ptr<CIntEvent> m_Senders[SenderSlots];
    std::unique_ptr<CSubscriber> m_Subscribers[SubscriberSlots];
};

// The model: an event is the list of its subscriptions (each with an id of its
// own); a raise calls, in order, those it started with that still exist; one
// that calls each once takes them all away first.
class CModelWorld : public IWorld
{
public:
    void SetDriver(CDriver* _pDriver) { m_pDriver = _pDriver; }

    bool IsSubscriberAlive(int _iSlot) const override { return m_bSubscriberAlive[_iSlot]; }
    bool IsSenderAlive(int _iSlot) const override { return m_Senders[_iSlot].m_bAlive; }
    void MakeSubscriber(int _iSlot) override { m_bSubscriberAlive[_iSlot] = true; }
    void MakeSender(int _iSlot) override
    {
        m_Senders[_iSlot].m_bAlive = true;
        ++m_Senders[_iSlot].m_iGeneration;
    }
    void DestroySubscriber(int _iSlot) override
    {
        m_bSubscriberAlive[_iSlot] = false;
        auto Of = [&](const SSubscription& _Sub) { return _Sub.m_iSubscriber == _iSlot; };
        for (SSender& Sender : m_Senders)
            std::erase_if(Sender.m_Subscriptions, Of);
        for (SOnceRaise* pRaise : m_OnceRaises)
            std::erase_if(pRaise->m_Waiting, Of);
    }
    void DestroySender(int _iSlot) override
    {
        m_Senders[_iSlot].m_bAlive = false;
        m_Senders[_iSlot].m_Subscriptions.clear();
        for (SOnceRaise* pRaise : m_OnceRaises)
        {
            if (pRaise->m_iSender == _iSlot)
                pRaise->m_Waiting.clear();
        }
    }
    void Subscribe(int _iSubscriber, int _iSender) override
    {
        m_Senders[_iSender].m_Subscriptions.push_back({++m_iLastId, _iSubscriber});
    }
    bool Unsubscribe(int _iSubscriber, int _iSender) override
    {
        auto& List = m_Senders[_iSender].m_Subscriptions;
        auto oIter = std::find_if(List.begin(), List.end(),
                                  [&](const SSubscription& _Sub) { return _Sub.m_iSubscriber == _iSubscriber; });
        if (oIter == List.end())
            return false;
        List.erase(oIter);
        return true;
    }
    void UnsubscribeAll(int _iSender) override { m_Senders[_iSender].m_Subscriptions.clear(); }
    void Raise(int _iSender, int _Value, bool _bOnce) override
    {
        SSender& Sender = m_Senders[_iSender];
        const int iGeneration = Sender.m_iGeneration;
        const std::vector<SSubscription> AtStart = Sender.m_Subscriptions;
        SOnceRaise Once{_iSender, AtStart};
        if (_bOnce)
        {
            Sender.m_Subscriptions.clear();
            m_OnceRaises.push_back(&Once);
        }
        for (const SSubscription& Sub : AtStart)
        {
            auto& Still = _bOnce ? Once.m_Waiting : Sender.m_Subscriptions;
            auto oIter =
                std::find_if(Still.begin(), Still.end(), [&](const SSubscription& _Other) { return _Other.m_iId == Sub.m_iId; });
            if (oIter == Still.end())
                continue;
            if (_bOnce)
                Still.erase(oIter);
            m_pDriver->Called(Sub.m_iSubscriber, _Value);
            if (!Sender.m_bAlive || Sender.m_iGeneration != iGeneration)
                break;
        }
        if (_bOnce)
            m_OnceRaises.erase(std::find(m_OnceRaises.begin(), m_OnceRaises.end(), &Once));
    }
    bool HasSubscribers(int _iSender) const override { return !m_Senders[_iSender].m_Subscriptions.empty(); }
    bool IsSubscribed(int _iSubscriber) const override
    {
        auto Of = [&](const SSubscription& _Sub) { return _Sub.m_iSubscriber == _iSubscriber; };
        for (const SSender& Sender : m_Senders)
        {
            if (std::any_of(Sender.m_Subscriptions.begin(), Sender.m_Subscriptions.end(), Of))
                return true;
        }
        return std::any_of(m_OnceRaises.begin(), m_OnceRaises.end(), [&](const SOnceRaise* _pRaise)
                           { return std::any_of(_pRaise->m_Waiting.begin(), _pRaise->m_Waiting.end(), Of); });
    }

private:
    struct SSubscription
    {
        int m_iId;
        int m_iSubscriber;
    };
    struct SSender
    {
        bool m_bAlive = false;
        int m_iGeneration = 0;
        std::vector<SSubscription> m_Subscriptions;
    };
    // The subscriptions a raise that calls each once has yet to call.
    struct SOnceRaise
    {
        int m_iSender;
        std::vector<SSubscription> m_Waiting;
    };

    CDriver* m_pDriver = nullptr;
    SSender m_Senders[SenderSlots];
    bool m_bSubscriberAlive[SubscriberSlots] = {};
    std::vector<SOnceRaise*> m_OnceRaises;
    int m_iLastId = 0;
};

TEST(EventModelTest, RandomSequencesMatchTheModelStepByStep)
{
    constexpr uint32_t SequenceCount = 2000;
    constexpr int StepsPerSequence = 40;
    CDriver::Reach() = {};
    for (uint32_t uSeed = 1; uSeed <= SequenceCount; ++uSeed)
    {
        std::vector<std::string> Real, Model;
        {
            CRealWorld World;
            CDriver Driver(World, uSeed);
            World.SetDriver(&Driver);
            Real = Driver.Play(StepsPerSequence);
        }
        {
            CModelWorld World;
            CDriver Driver(World, uSeed);
            World.SetDriver(&Driver);
            Model = Driver.Play(StepsPerSequence);
        }
        const auto Mismatch = std::mismatch(Real.begin(), Real.end(), Model.begin(), Model.end());
        if (Mismatch.first == Real.end() && Mismatch.second == Model.end())
            continue;
        const size_t uAt = size_t(Mismatch.first - Real.begin());
        std::string strContext;
        for (size_t i = uAt > 8 ? uAt - 8 : 0; i < uAt; ++i)
            strContext += "  " + Real[i] + "\n";
        FAIL() << "seed " << uSeed << ", step " << uAt << " after\n"
               << strContext << "real:  " << (Mismatch.first != Real.end() ? *Mismatch.first : "(end)")
               << "\nmodel: " << (Mismatch.second != Model.end() ? *Mismatch.second : "(end)");
    }
    // The sequences reach what the model is for (counted twice, once per side).
    EXPECT_GT(CDriver::Reach().m_iNestedCalls, 2 * 5000);
    EXPECT_GT(CDriver::Reach().m_iDestroyedInRaise, 2 * 2000);
    EXPECT_GT(CDriver::Reach().m_iOnceRaisesInRaise, 2 * 2000);
}
} // namespace
