/*
 * Keeps a heap-allocated info per extension key for the registries built on it. Register fills the
 * map from a table of rows and Unregister takes the same rows out again, while Add and Remove
 * serve entries that come from elsewhere and must be gone before Unregister runs. Lookups hand out
 * plain pointers that stay valid only until their entry is replaced or removed.
 */
#include "engine/resources/ResourceInfoMap.h"

#include "base/Assert.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"

namespace Engine
{
void CResourceInfoMap::Register(std::span<const CResourceTypeRow> _Rows, bool _bSavers)
{
    for (const CResourceTypeRow& Row : _Rows)
    {
        // Which of the two factory pointers a row must have depends on the registry being filled;
        // a row without it is reported and skipped, and the rows after it still register.
        if ((_bSavers ? Row.m_pNewSaverFactory == nullptr : Row.m_pNewLoaderFactory == nullptr))
        {
            Base::AssertMsg(false, "pFactory != NULL", Row.m_szExtension, "", 0);
            continue;
        }
        const Base::CCRCString Extension(Row.m_szExtension);
        CResourceLoader* pLoader = nullptr;
        CResourceSaver* pSaver = nullptr;
        if (_bSavers)
        {
            // The factory is needed for a single Create call and is deleted right after it; the
            // saver it made lives on in the info.
            CResourceSaverFactory* pFactory = Row.m_pNewSaverFactory(Extension);
            pSaver = pFactory->Create(Extension);
            delete pFactory;
        }
        else
        {
            CResourceLoaderFactory* pFactory = Row.m_pNewLoaderFactory(Extension);
            pLoader = pFactory->Create(Extension);
            delete pFactory;
        }
        // For a new key, operator[] inserts a null pointer, so the delete does nothing; for a key
        // already present, it destroys the earlier info before the slot is filled again.
        CResourceInfo*& pEntry = m_Entries[Extension];
        delete pEntry;
        pEntry = new CResourceInfo(Row.m_Encoding, Row.m_szFormat, Row.m_szType, Row.m_Version,
                                   Row.m_bHasHeader, pLoader, pSaver);
    }
}

void CResourceInfoMap::Unregister(std::span<const CResourceTypeRow> _Rows)
{
    for (const CResourceTypeRow& Row : _Rows)
    {
        auto oIter = m_Entries.find(Base::CCRCString(Row.m_szExtension));
        // A row's entry may have been removed or detached already, which is no error here.
        if (oIter == m_Entries.end())
            continue;
        delete oIter->second;
        m_Entries.erase(oIter);
    }
    // Entries still present were not in the rows. They are reported but not destroyed, and the
    // map's destructor does not free them either.
    Base::AssertMsg(m_Entries.empty(), m_Texts.m_szLeftOver, m_Texts.m_szLeftOverMessage, "", 0);
}

void CResourceInfoMap::Add(const Base::CCRCString& _Extension, CResourceInfo* _pInfo)
{
    auto oIter = m_Entries.find(_Extension);
    if (oIter == m_Entries.end())
    {
        m_Entries.emplace(_Extension, _pInfo);
        return;
    }
    Base::AssertMsg(false, m_Texts.m_szDuplicate, m_Texts.m_szDuplicateMessage, "", 0);
    // The registry owns the replaced info; nobody else would free it.
    delete oIter->second;
    oIter->second = _pInfo;
}

void CResourceInfoMap::Remove(const Base::CCRCString& _Extension)
{
    auto oIter = m_Entries.find(_Extension);
    if (oIter == m_Entries.end())
        Base::FatalError(m_Texts.m_szMissing, "");
    // Reached only with a valid iterator, because the fatal error above ends the call for an
    // unknown extension.
    delete oIter->second;
    m_Entries.erase(oIter);
}

size_t CResourceInfoMap::Detach(const Base::CCRCString& _Extension)
{
    // Only a count of 0 or 1 comes back, so a caller that wants the info must fetch it with Find
    // first; from here on, destroying it is up to the caller.
    return m_Entries.erase(_Extension);
}

CResourceInfo* CResourceInfoMap::Find(const Base::CCRCString& _Extension) const
{
    auto oIter = m_Entries.find(_Extension);
    return oIter != m_Entries.end() ? oIter->second : nullptr;
}

void CResourceInfoMap::FindByType(const Base::CString& _strType,
                                  Base::CArray<CResourceInfo*>& _Infos) const
{
    for (const auto& Entry : m_Entries)
    {
        // Matches are appended without clearing _Infos, and the map keeps ownership of them.
        if (Entry.second->m_strType == _strType)
            _Infos.Add(Entry.second);
    }
}
} // namespace Engine
