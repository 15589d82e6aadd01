/*
 * Keeps the registry that turns a data's Type into a live modifier. The first GetInstance builds
 * it with its three starting factories; CreateModifier then finds the factory by the CRC string of
 * the Type and lets it make the object. The map holds raw pointers that the registry owns, so
 * removing or replacing an entry deletes its factory, and the destructor deletes the rest.
 */
#include "game/modifiers/ModifierFactory.h"

#include "base/Assert.h"
#include "game/modifiers/Modifier.h"

namespace Game
{
void CModifierFactory::DestroyModifier(CModifier* _pModifier)
{
    delete _pModifier;
}

CModifierFactoryManager& CModifierFactoryManager::GetInstance()
{
    static CModifierFactoryManager s_Instance;
    return s_Instance;
}

CModifierFactoryManager::CModifierFactoryManager()
{
    AddModifierFactory(new CLifeDotFactory());
    AddModifierFactory(new CSpeedDebuffFactory());
    AddModifierFactory(new CSpeedBuffFactory());
}

CModifierFactoryManager::~CModifierFactoryManager()
{
    for (auto& [Type, pFactory] : m_Factories)
        delete pFactory;
}

void CModifierFactoryManager::AddModifierFactory(CModifierFactory* _pModifierFactory)
{
    BASE_ASSERT(_pModifierFactory != nullptr);
    if (_pModifierFactory == nullptr)
        return;
    auto oIter = m_Factories.find(_pModifierFactory->GetModifierType());
    Base::AssertMsg(oIter == m_Factories.end(),
                    "m_Factories.Find(_pModifierFactory->GetModifierType()) == m_Factories.End()",
                    "A factory already exist for this type", "", 0);
    if (oIter != m_Factories.end())
    {
        // Adding the registered object again must not free it: the entry would then point to a
        // deleted factory.
        if (oIter->second != _pModifierFactory)
            delete oIter->second;
        oIter->second = _pModifierFactory;
        return;
    }
    m_Factories.emplace(_pModifierFactory->GetModifierType(), _pModifierFactory);
}

bool CModifierFactoryManager::RemoveModifierFactory(const Base::CCRCString& _ModifierType)
{
    auto oIter = m_Factories.find(_ModifierType);
    if (oIter == m_Factories.end())
        return false;
    // Pointers got from FindModifierFactory for this type dangle from here on.
    delete oIter->second;
    m_Factories.erase(oIter);
    return true;
}

CModifierFactory* CModifierFactoryManager::FindModifierFactory(const Base::CCRCString& _ModifierType) const
{
    auto oIter = m_Factories.find(_ModifierType);
    return oIter != m_Factories.end() ? oIter->second : nullptr;
}

CModifier* CModifierFactoryManager::CreateModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data)
{
    BASE_ASSERT(_Data.Get() != nullptr);
    if (_Data.Get() == nullptr)
        return nullptr;
    // The key is built from the Type text on each call, so a Type changed in the data picks
    // another factory for the next modifier; those already made stay as they are.
    auto oIter = m_Factories.find(Base::CCRCString(_Data->GetModifierType()));
    Base::AssertMsg(oIter != m_Factories.end(), "oIter != m_Factories.End()", "Modifier Factory not found", "", 0);
    if (oIter == m_Factories.end())
        return nullptr;
    return oIter->second->CreateModifier(_Data);
}
} // namespace Game
