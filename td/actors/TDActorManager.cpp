#include "td/actors/TDActorManager.h"

#include "td/actors/FamilyFactories.h"
#include "td/actors/GameServices.h"

namespace TD
{
namespace
{
CTDActorManager* s_pInstance = nullptr;
} // namespace

CTDActorManager::CTDActorManager() : m_pPrevious(s_pInstance)
{
    s_pInstance = this;
}

CTDActorManager::~CTDActorManager()
{
    if (s_pInstance == this)
        s_pInstance = m_pPrevious;
}

CTDActorManager* CTDActorManager::GetInstance()
{
    return s_pInstance;
}

// Beside the manager: the services stand below the actors and do not know
// how the newest manager is kept.
CTDActorManager* CEngineGameServices::GetActorManager() const
{
    return CTDActorManager::GetInstance();
}

bool CTDActorManager::RegisterFactories()
{
    RegisterCowFactories(*this);
    RegisterTowerFactories(*this);
    RegisterCreepFactories(*this);
    RegisterDeckFactories(*this);
    RegisterObjectFactories(*this);
    return true;
}

void CTDActorManager::DestroyFactories()
{
    m_Factories.clear();
}

void CTDActorManager::RegisterFactory(const Base::CCRCString& _Key, std::unique_ptr<CTDActorFactory> _pFactory)
{
    if (_pFactory == nullptr)
        return;
    m_Factories[_Key] = std::move(_pFactory);
}

CTDActorFactory* CTDActorManager::FindFactory(const Base::CCRCString& _ClassName) const
{
    const auto oIter = m_Factories.find(_ClassName);
    return oIter != m_Factories.end() ? oIter->second.get() : nullptr;
}

CTDActorFactory* CTDActorManager::RequireFactory(const Base::CString& _strClassName) const
{
    CTDActorFactory* pFactory = FindFactory(Base::CCRCString(_strClassName));
    if (pFactory == nullptr)
    {
        const Base::CString strMessage = "No Factory found for actor " + _strClassName;
        Base::FatalError("oIter != m_Factories.End()", strMessage.c_str());
    }
    return pFactory;
}

std::unique_ptr<CTDActor> CTDActorManager::CreateActor(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template)
{
    const CTDActorTemplate* pTemplate = _Template.Get();
    if (pTemplate == nullptr)
        return nullptr;
    return RequireFactory(pTemplate->GetClassName())->Create(_Template);
}

void CTDActorManager::DestroyActor(std::unique_ptr<CTDActor> _pActor)
{
    if (_pActor == nullptr)
        return;
    const CTDActorTemplate* pTemplate = _pActor->GetTemplate().Get();
    RequireFactory(pTemplate != nullptr ? pTemplate->GetClassName() : Base::CString())->Destroy(std::move(_pActor));
}
} // namespace TD
