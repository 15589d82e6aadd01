/*
 * Looks up a factory by the CRC of a template's class name to make an actor, and uses the same
 * lookup to give one back. The factories have to be registered before the first CreateActor, as an
 * empty map refuses every template. Refusals go through RefuseTemplate, which remembers the
 * template's file. Managers form a chain in which each new one takes over as current and holds the
 * one before it, so they are to be destroyed newest first.
 */
#include "td/actors/TDActorManager.h"

#include "base/Logger.h"
#include "td/actors/FamilyFactories.h"
#include "td/actors/GameServices.h"
#include "td/data/DataReading.h"

namespace TD
{
namespace
{
CTDActorManager* s_pInstance = nullptr;
} // namespace

// The initializer saves the old pointer before the body overwrites it. For a first manager that is
// null, so GetInstance gives null again once it is gone.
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
    // Keeps null out of the map, so a null from FindFactory can only mean that the name is not
    // there.
    if (_pFactory == nullptr)
        return;
    m_Factories[_Key] = std::move(_pFactory);
}

CTDActorFactory* CTDActorManager::FindFactory(const Base::CCRCString& _ClassName) const
{
    const auto oIter = m_Factories.find(_ClassName);
    // The map keeps ownership: the pointer lasts until its key is registered again or the
    // factories are destroyed.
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
    CTDActorFactory* pFactory = FindFactory(Base::CCRCString(pTemplate->GetClassName()));
    if (pFactory == nullptr)
    {
        RefuseTemplate(*pTemplate, "its \"ClassName\" \"" + pTemplate->GetClassName() +
                                       "\" is no class of actor the game makes");
        return nullptr;
    }
    // Asked before Create, whose own cast would give a null that does not say why.
    if (!pFactory->Takes(*pTemplate))
    {
        RefuseTemplate(*pTemplate, "its \"ClassName\" \"" + pTemplate->GetClassName() +
                                       "\" is a class made from another kind of template");
        return nullptr;
    }
    return pFactory->Create(_Template);
}

// Makes the same two tests in the same order as CreateActor, but neither logs nor marks the file,
// so a later CreateActor still reports it.
Base::CString CTDActorManager::FindWhyNoActorComes(const CTDActorTemplate& _Template) const
{
    const CTDActorFactory* pFactory = FindFactory(Base::CCRCString(_Template.GetClassName()));
    if (pFactory == nullptr)
        return DataFile::NameOf(_Template) + " names the class \"" + _Template.GetClassName() +
               "\" (\"ClassName\"), of which the game makes no actor";
    if (!pFactory->Takes(_Template))
        return DataFile::NameOf(_Template) + " names the class \"" + _Template.GetClassName() +
               "\" (\"ClassName\"), which the game makes from another kind of template";
    return Base::CString();
}

void CTDActorManager::RefuseTemplate(const CTDActorTemplate& _Template, const Base::CString& _strWhy)
{
    // A wave spawns the same template again and again: said once.
    const Base::CString strFile = DataFile::NameOf(_Template);
    // The set is keyed by file alone, so a second refusal of the same file stays silent even when
    // its reason differs.
    if (!m_RefusedTemplates.insert(strFile).second)
        return;
    Base::CLogger::GetInstance().Log("Actor template " + strFile + " makes no actor: " + _strWhy,
                                     Base::LogLevel::Error);
}

void CTDActorManager::DestroyActor(std::unique_ptr<CTDActor> _pActor)
{
    if (_pActor == nullptr)
        return;
    const CTDActorTemplate* pTemplate = _pActor->GetTemplate().Get();
    // The class name is read while the actor still exists; Destroy then takes it by value, and it
    // is deleted as that parameter ends.
    RequireFactory(pTemplate != nullptr ? pTemplate->GetClassName() : Base::CString())->Destroy(std::move(_pActor));
}
} // namespace TD
