/*
 * Registers a set's command factories in the registry that CommandsFactories() returns and takes
 * them out again on Release. The set owns its factories; the registry only points to them. When
 * two sets use one name, the later factory answers and the earlier waits in Shadowed(), which
 * Release either restores from or tidies. Sets can therefore be released in a different order than
 * they were filled.
 */
#include "base/CommandFactorySet.h"

#include <iterator>
#include <map>
#include <set>

#include "base/Assert.h"
#include "base/CommandInterpreter.h"

namespace Base
{
namespace
{
// Factories of other sets that a later registration of the same name hides,
// oldest first for each name.
std::multimap<CCRCString, CCommandFactory*>& Shadowed()
{
    static std::multimap<CCRCString, CCommandFactory*> s_Shadowed;
    return s_Shadowed;
}

std::set<const CCommandFactory*>& Owned()
{
    // The factories some set holds at present. Add remembers a hidden registry entry only if it is
    // in here; another one is simply replaced.
    static std::set<const CCommandFactory*> s_Owned;
    return s_Owned;
}

void ForgetShadowed(CCommandFactory* _pFactory)
{
    auto [oBegin, oEnd] = Shadowed().equal_range(_pFactory->GetName());
    for (auto oIter = oBegin; oIter != oEnd; ++oIter)
    {
        if (oIter->second == _pFactory)
        {
            Shadowed().erase(oIter);
            return;
        }
    }
}

// The most recent factory that the leaving one hid, if any, answers again.
void Unshadow(const CCRCString& _Name)
{
    auto [oBegin, oEnd] = Shadowed().equal_range(_Name);
    if (oBegin == oEnd)
        return;
    // Equal keys of a multimap keep their insertion order, so the last one is the newest.
    auto oLast = std::prev(oEnd);
    CommandsFactories()[_Name] = oLast->second;
    Shadowed().erase(oLast);
}
} // namespace

CCommandFactorySet::~CCommandFactorySet()
{
    Release();
}

bool CCommandFactorySet::Add(std::unique_ptr<CCommandFactory> _pFactory)
{
    if (_pFactory == nullptr)
    {
        AssertMsg(false, "_pFactory != NULL", "Try to add NULL CommandFactory", "", 0);
        return false;
    }
    // Refers into the factory object, which stays put when the pointer is moved below.
    const CCRCString& Name = _pFactory->GetName();
    if (Contains(Name))
    {
        AssertMsg(false, "!Contains(_pFactory->GetName())",
                  "This layer registered a command factory of that name already", "", 0);
        return false;
    }
    CCommandFactoryMap& Registry = CommandsFactories();
    auto oIter = Registry.find(Name);
    if (oIter != Registry.end() && IsOwned(oIter->second))
        Shadowed().emplace(Name, oIter->second);
    Registry[Name] = _pFactory.get();
    Owned().insert(_pFactory.get());
    m_Factories.push_back(std::move(_pFactory));
    return true;
}

void CCommandFactorySet::Release()
{
    // Newest first, so a set that shadows its own earlier registrations
    // (never the case today) would unwind in order.
    while (!m_Factories.empty())
    {
        // Held locally until the round ends, so the lookups below still work on a live object.
        std::unique_ptr<CCommandFactory> pFactory = std::move(m_Factories.back());
        m_Factories.pop_back();
        const CCRCString Name = pFactory->GetName();
        CCommandFactoryMap& Registry = CommandsFactories();
        auto oIter = Registry.find(Name);
        // If set A registered a name and B then hid it, releasing B puts A's factory back, while
        // releasing A first only drops it from Shadowed().
        if (oIter != Registry.end() && oIter->second == pFactory.get())
        {
            Registry.erase(oIter);
            Unshadow(Name);
        }
        else
            ForgetShadowed(pFactory.get());
        Owned().erase(pFactory.get());
    }
}

bool CCommandFactorySet::Contains(const CCRCString& _Name) const
{
    for (const std::unique_ptr<CCommandFactory>& pFactory : m_Factories)
    {
        if (pFactory->GetName() == _Name)
            return true;
    }
    return false;
}

bool CCommandFactorySet::IsOwned(const CCommandFactory* _pFactory)
{
    return Owned().count(_pFactory) != 0;
}
} // namespace Base
