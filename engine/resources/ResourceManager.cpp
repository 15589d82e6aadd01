#include "engine/resources/ResourceManager.h"

#include "base/Assert.h"
#include "engine/resources/ResourceLoaderManager.h"

namespace Engine
{
CResourceManager::CResourceManager() = default;

CResourceManager::~CResourceManager()
{
    delete m_pLoaderManager;
}

bool CResourceManager::Init()
{
    return true;
}

void CResourceManager::Shutdown() {}

// Loading is immediate until the deferred queue exists: nothing waits here.
void CResourceManager::Update(float /*_fDeltaTime*/) {}

CResourceIterator CResourceManager::FindEntry(const Base::CString& _strName)
{
    auto oFound = m_ResourceMap.find(_strName.ToUpper());
    return oFound != m_ResourceMap.end() ? oFound->second : m_Resources.end();
}

CResourceIterator CResourceManager::AddResource(IResource* _pResource,
                                                const Base::CString& _strName)
{
    m_Resources.push_front(_pResource);
    CResourceIterator oIter = m_Resources.begin();
    _pResource->SetName(_strName);
    m_ResourceMap[_strName.ToUpper()] = oIter;
    return oIter;
}

CResourceHandle CResourceManager::GetLoadedResource(const Base::CString& _strName)
{
    CResourceIterator oIter = FindEntry(_strName);
    return oIter != m_Resources.end() ? CResourceHandle(oIter) : CResourceHandle();
}

void CResourceManager::ReleaseResource(CResourceIterator _pResource)
{
    IResource* pResource = *_pResource;
    BASE_ASSERT(!(*_pResource)->IsStillUsed());

    // A rename or an import may have pointed the name at another entry since;
    // that entry keeps its name.
    auto oName = m_ResourceMap.find(pResource->GetName().ToUpper());
    if (oName != m_ResourceMap.end() && oName->second == _pResource)
        m_ResourceMap.erase(oName);
    m_Resources.erase(_pResource);

    // Deleting may drop handles the resource holds and so re-enter here; the
    // containers are consistent by now.
    delete pResource;
}
} // namespace Engine
