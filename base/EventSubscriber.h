// The receiving end of an event: CEventSubscriber is the interface an event
// calls, CEventMemberSubscriber the ready-made one that calls a member function
// of an object. The event never owns or deletes a subscriber.
#pragma once

#include "base/Assert.h"

namespace Base
{
template <class Sig>
class CEventSubscriber;

template <class R, class... Args>
class CEventSubscriber<R(Args...)>
{
public:
    virtual ~CEventSubscriber() = default;
    virtual R Call(Args... _Args) = 0;
};

template <class C, class Sig>
class CEventMemberSubscriber;

// Usually a member of the listening object, set to that object and one of its
// handlers; it must leave every event before the object goes away.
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
