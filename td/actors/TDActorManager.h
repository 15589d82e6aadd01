// Makes the map's actors from their templates: the template's class name
// picks one of the registered factories. The game registers the factories of
// its actor kinds at start and destroys them at release.
#pragma once

#include <map>
#include <memory>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Uncopyable.h"

namespace TD
{
class ITDActorFactory : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(ITDActorFactory, Base::IUncopyable)
public:
    virtual std::unique_ptr<Base::CActor> Create() = 0;
};

class CTDActorManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTDActorManager, Base::IUncopyable)
public:
    CTDActorManager();
    ~CTDActorManager() override;

    // The game's actor kinds; false when one could not be registered.
    bool RegisterFactories();
    void DestroyFactories();

    // A second factory of one class name is refused (false) and deleted.
    bool AddFactory(const Base::CCRCString& _ClassName, std::unique_ptr<ITDActorFactory> _pFactory);
    ITDActorFactory* FindFactory(const Base::CCRCString& _ClassName) const;
    size_t GetFactoryCount() const { return m_Factories.size(); }
    // Null, reported, when no factory has that class name.
    std::unique_ptr<Base::CActor> Create(const Base::CCRCString& _ClassName, const Base::CString& _strText);

private:
    std::map<Base::CCRCString, std::unique_ptr<ITDActorFactory>> m_Factories;
};
} // namespace TD
