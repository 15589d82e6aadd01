// Where the game reports analytics events (a level ended, a level unlocked):
// an event name with named text values. The installed tracer keeps nothing;
// a real one can replace it without its callers changing.
#pragma once

#include <map>

#include "base/String.h"
#include "base/TypeInfo.h"
#include "base/Uncopyable.h"

namespace Game
{
class IEventTracer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(IEventTracer, Base::IUncopyable)
public:
    using Parameters = std::map<Base::CString, Base::CString>;

    virtual void TraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) = 0;
    virtual void StartTraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) = 0;
    virtual void EndTraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) = 0;
};

class CDummyEventTracer : public IEventTracer
{
    BASE_DECLARE_TYPE(CDummyEventTracer, IEventTracer)
public:
    void TraceEvent(const Base::CString&, const Parameters&) override {}
    void StartTraceEvent(const Base::CString&, const Parameters&) override {}
    void EndTraceEvent(const Base::CString&, const Parameters&) override {}
};
} // namespace Game
