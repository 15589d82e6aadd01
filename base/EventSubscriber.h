// The receiving end of an event: CEventSubscriber is the interface an event
// calls, CEventMemberSubscriber the ready-made one that calls a member function
// of an object. The event never owns or deletes a subscriber; a subscriber
// that is destroyed leaves every event it is subscribed to, and an event that
// is destroyed lets its subscribers go, so neither side needs the other to
// remember a call.
#pragma once

#include "base/Assert.h"

namespace Base
{
class CEventBase;
struct SEventEntry;

// What every subscriber holds: its entries in the events it is subscribed to.
class CEventSubscriberBase
{
public:
    // A copy would be subscribed to nothing while its handler says otherwise.
    CEventSubscriberBase(const CEventSubscriberBase&) = delete;
    CEventSubscriberBase& operator=(const CEventSubscriberBase&) = delete;

    // True while an event will call it.
    bool IsSubscribed() const { return m_pFirstEntry != nullptr; }

protected:
    CEventSubscriberBase() = default;
    // Leaves every event: one being raised does not call it again.
    ~CEventSubscriberBase();

private:
    friend class CEventBase;
    SEventEntry* m_pFirstEntry = nullptr;
};

template <class Sig>
class CEventSubscriber;

template <class R, class... Args>
class CEventSubscriber<R(Args...)> : public CEventSubscriberBase
{
public:
    CEventSubscriber() = default;
    virtual ~CEventSubscriber() = default;
    virtual R Call(Args... _Args) = 0;
};

template <class C, class Sig>
class CEventMemberSubscriber;

// Usually a member of the listening object, set to that object and one of its
// handlers: it leaves its events when the object goes away.
template <class C, class R, class... Args>
class CEventMemberSubscriber<C, R(Args...)> : public CEventSubscriber<R(Args...)>
{
public:
    using Method = R (C::*)(Args...);

    void Set(C* _pObject, Method _pMethod)
    {
        BASE_ASSERT(_pObject);
        BASE_ASSERT(_pMethod);
        m_Subscriber = _pObject;
        m_pMethod = _pMethod;
    }

    R Call(Args... _Args) override
    {
        // Never call through a missing object or method: report and answer the default.
        if (m_Subscriber == nullptr || m_pMethod == nullptr)
        {
            Assert(false, "m_Subscriber", "", 0);
            return R();
        }
        return (m_Subscriber->*m_pMethod)(_Args...);
    }

private:
    C* m_Subscriber = nullptr;
    Method m_pMethod = nullptr;
};
} // namespace Base
