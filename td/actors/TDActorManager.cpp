#include "td/actors/TDActorManager.h"

#include "base/Assert.h"
#include "base/String.h"

namespace TD
{
CTDActorManager::CTDActorManager() = default;
CTDActorManager::~CTDActorManager() = default;

bool CTDActorManager::RegisterFactories()
{
    return true;
}

void CTDActorManager::DestroyFactories()
{
    m_Factories.clear();
}

bool CTDActorManager::AddFactory(const Base::CCRCString& _ClassName, std::unique_ptr<ITDActorFactory> _pFactory)
{
    if (_pFactory == nullptr || m_Factories.count(_ClassName) != 0)
        return false;
    m_Factories.emplace(_ClassName, std::move(_pFactory));
    return true;
}

ITDActorFactory* CTDActorManager::FindFactory(const Base::CCRCString& _ClassName) const
{
    const auto oIter = m_Factories.find(_ClassName);
    return oIter != m_Factories.end() ? oIter->second.get() : nullptr;
}

std::unique_ptr<Base::CActor> CTDActorManager::Create(const Base::CCRCString& _ClassName,
                                                      const Base::CString& _strText)
{
    ITDActorFactory* pFactory = FindFactory(_ClassName);
    if (pFactory == nullptr)
    {
        const Base::CString strMessage = "No Factory found for actor " + _strText;
        Base::AssertMsg(false, "pFactory", strMessage.c_str(), "", 0);
        return nullptr;
    }
    return pFactory->Create();
}
} // namespace TD
