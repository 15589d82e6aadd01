// The command factories one layer brings: the set owns them, puts each into
// the process-wide registry under its name and, at the layer's release, takes
// back and deletes exactly its own. While two sets hold a factory of the same
// name (two GUI managers, say) the later one answers, and the earlier one
// answers again once the later set is released.
#pragma once

#include <memory>
#include <vector>

#include "base/CRC32.h"
#include "base/Command.h"

namespace Base
{
class CCommandFactorySet
{
public:
    CCommandFactorySet() = default;
    // Releases what is still registered.
    ~CCommandFactorySet();
    CCommandFactorySet(const CCommandFactorySet&) = delete;
    CCommandFactorySet& operator=(const CCommandFactorySet&) = delete;

    // Takes ownership and registers the factory. Null, or a second factory
    // of a name this set holds already, is reported and not registered (the
    // second factory is deleted). False when nothing was registered.
    bool Add(std::unique_ptr<CCommandFactory> _pFactory);
    // Takes every factory of this set out of the registry and deletes it.
    // Commands still queued somewhere are deleted without their factory.
    void Release();

    bool Contains(const CCRCString& _Name) const;
    size_t GetCount() const { return m_Factories.size(); }
    // Whether some set owns the factory: only that set may delete it.
    static bool IsOwned(const CCommandFactory* _pFactory);

private:
    std::vector<std::unique_ptr<CCommandFactory>> m_Factories;
};
} // namespace Base
