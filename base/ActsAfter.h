// What the handlers of an operation ask for while it is under way (a level's
// teardown, a change of tools), kept to be done once it is over: the
// outermost scope of the operation, as it ends, carries the acts out in the
// order asked. Each act is an operation of its own, so what its handlers ask
// joins the end of the queue and is done by the same loop. A scope left by
// an exception drops what was asked meanwhile: nothing is done later on
// behalf of an operation that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Base
{
template <class TAct>
class CActsAfter
{
public:
    // _Do carries out one act; it may ask for more, or Clear the rest.
    explicit CActsAfter(std::function<void(TAct&)> _Do) : m_Do(std::move(_Do)) {}
    CActsAfter(const CActsAfter&) = delete;
    CActsAfter& operator=(const CActsAfter&) = delete;

    // Held by every call that is, or may be, part of the operation.
    class CScope
    {
    public:
        explicit CScope(CActsAfter& _Acts) : m_Acts(_Acts), m_iExceptions(std::uncaught_exceptions())
        {
            ++m_Acts.m_uDepth;
        }
        ~CScope() noexcept(false)
        {
            if (--m_Acts.m_uDepth != 0)
                return;
            if (std::uncaught_exceptions() != m_iExceptions)
                m_Acts.Clear();
            else
                m_Acts.Apply();
        }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CActsAfter& m_Acts;
        int m_iExceptions;
    };

    bool IsUnderWay() const { return m_uDepth != 0; }
    // Handlers that ask for another act at every act would keep the loop
    // going for ever, each of their calls short: once the acts done after
    // one operation reach _uMostActs, what is asked from then on until the
    // loop ends is dropped and _OnTooMany told once. So is what is asked
    // while that many already wait (a handler asking in a loop). Unbounded
    // unless set.
    void SetMostActs(size_t _uMostActs, std::function<void()> _OnTooMany)
    {
        m_uMostActs = _uMostActs;
        m_OnTooMany = std::move(_OnTooMany);
    }
    void Ask(TAct _Act)
    {
        if (m_bRefusing || m_Acts.size() >= m_uMostActs)
        {
            if (!std::exchange(m_bToldTooMany, true) && m_OnTooMany)
                m_OnTooMany();
            return;
        }
        m_Acts.push_back(std::move(_Act));
    }
    void Clear() { m_Acts.clear(); }
    // Each act still to be done, to be brought up to date.
    template <class TFunction>
    void ForEachAsked(TFunction&& _Do)
    {
        for (TAct& Act : m_Acts)
            _Do(Act);
    }

private:
    void Apply()
    {
        // An act's own scope ends inside this loop: the loop does what it
        // asked, after what was asked before it.
        if (m_bApplying)
            return;
        m_bApplying = true;
        struct SClear
        {
            CActsAfter& m_Acts;
            ~SClear() { m_Acts.m_bApplying = m_Acts.m_bRefusing = m_Acts.m_bToldTooMany = false; }
        } const Clear{*this};
        size_t uDone = 0;
        while (!m_Acts.empty())
        {
            TAct Act = std::move(m_Acts.front());
            m_Acts.erase(m_Acts.begin());
            if (++uDone >= m_uMostActs)
                m_bRefusing = true;
            m_Do(Act);
        }
    }

    std::function<void(TAct&)> m_Do;
    std::vector<TAct> m_Acts;
    uint32_t m_uDepth = 0;
    size_t m_uMostActs = SIZE_MAX;
    std::function<void()> m_OnTooMany;
    bool m_bApplying = false;
    bool m_bRefusing = false;
    bool m_bToldTooMany = false;
};
} // namespace Base
