/*
 * Holds one info per file extension, for loaders or savers as the registry's kind says. NewInfo
 * turns a table row into an info by running the row's factory once, and Store files it together
 * with the row's factory pointers, by which MadeBy later recognises who registered it. Init and
 * Shutdown work on the constructor's table and replace or remove entries whoever made them, while
 * Register and Unregister report a conflict and leave the entry alone. Add and Remove serve infos
 * the caller made. Lookups lend out pointers that are valid only while the entry stays.
 */
#include "engine/resources/ResourceTypeRegistry.h"

#include <string>

#include "base/Assert.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"

namespace Engine
{
namespace
{
// The tables below fill these members by position, and all are plain strings: a changed order
// would mix up the reports without a compile error.
struct CTexts
{
    const char* m_szDuplicate;
    const char* m_szDuplicateMessage;
    const char* m_szMissing;
    const char* m_szLeftOver;
    const char* m_szLeftOverMessage;
};

// The quoted expressions are only text for the report; the checks themselves run on m_Entries.
const CTexts kLoaderTexts = {
    "m_ResourceInfo.Find(_extension) == m_ResourceInfo.End()",
    "Loader for this extension already exists!",
    "oIter != m_ResourceInfo.End()",
    "m_ResourceInfo.IsEmpty()",
    "someone called AddResourceLoaderFactory without calling RemoveResourceLoaderFactory",
};

const CTexts kSaverTexts = {
    "m_ResourceSaverInfo.Find(_extension) == m_ResourceSaverInfo.End()",
    "Saver for this extension already exists!",
    "oIter != m_ResourceSaverInfo.End()",
    "m_ResourceSaverInfo.IsEmpty()",
    "someone called AddResourceSaverFactory without calling RemoveResourceSaverFactory",
};

const CTexts& TextsOf(CResourceTypeRegistry::Kind _Kind)
{
    return _Kind == CResourceTypeRegistry::Kind::Loader ? kLoaderTexts : kSaverTexts;
}

// Reports name the extension: a game registers dozens of types.
void Report(const char* _szExpression, const char* _szMessage, const CResourceTypeRow& _Row)
{
    const std::string strMessage = std::string(_szMessage) + " (" + _Row.m_szExtension + ")";
    Base::AssertMsg(false, _szExpression, strMessage.c_str(), "", 0);
}

// Serves loader and saver factories alike, since the result's class comes from the factory's own
// CMade.
template <class Factory>
typename Factory::CMade* MakeOnce(Factory* (*_pNewFactory)(const Base::CCRCString&),
                                  const Base::CCRCString& _Extension)
{
    // The factory lives only while it makes the one object of the entry.
    Factory* pFactory = _pNewFactory(_Extension);
    // The made object outlives its factory, so it must not keep a pointer to it.
    typename Factory::CMade* pMade = pFactory->Create(_Extension);
    delete pFactory;
    return pMade;
}
} // namespace

// The rows are viewed, not copied, and Shutdown walks them again, so the table must live that
// long.
CResourceTypeRegistry::CResourceTypeRegistry(Kind _Kind, std::span<const CResourceTypeRow> _EngineTypes)
    : m_Kind(_Kind), m_EngineTypes(_EngineTypes)
{
}

CResourceTypeRegistry::~CResourceTypeRegistry() = default;

bool CResourceTypeRegistry::Init()
{
    for (const CResourceTypeRow& Row : m_EngineTypes)
    {
        // Made before the old entry is touched: a row without a factory for this kind leaves an
        // existing entry in place.
        CResourceInfo* pInfo = NewInfo(Row);
        if (pInfo == nullptr)
            continue;
        auto oIter = m_Entries.find(Base::CCRCString(Row.m_szExtension));
        if (oIter != m_Entries.end())
        {
            // A second Init (or a table naming an extension twice) replaces
            // the entry without a report, as the first table row's did.
            delete oIter->second.m_pInfo;
            m_Entries.erase(oIter);
        }
        Store(Row, pInfo);
    }
    return true;
}

void CResourceTypeRegistry::Shutdown()
{
    // Goes by extension alone, without MadeBy, so an info that Add put under an engine extension
    // is freed here as well. Rows without an entry are skipped silently.
    for (const CResourceTypeRow& Row : m_EngineTypes)
    {
        auto oIter = m_Entries.find(Base::CCRCString(Row.m_szExtension));
        if (oIter == m_Entries.end())
            continue;
        delete oIter->second.m_pInfo;
        m_Entries.erase(oIter);
    }
    const CTexts& Texts = TextsOf(m_Kind);
    // Asked only after the engine's rows are gone, so anything left came in through Register or
    // Add and was not taken out again.
    Base::AssertMsg(m_Entries.empty(), Texts.m_szLeftOver, Texts.m_szLeftOverMessage, "", 0);
}

bool CResourceTypeRegistry::Register(std::span<const CResourceTypeRow> _Rows)
{
    // One refused row does not stop or undo the others: of three rows with a duplicate in the
    // middle, the first and third are registered and the result is false.
    bool bAll = true;
    for (const CResourceTypeRow& Row : _Rows)
    {
        // Checked before anything is made: the entry there may be in use by a
        // load in progress, so it is never replaced.
        if (m_Entries.count(Base::CCRCString(Row.m_szExtension)) != 0)
        {
            Report(TextsOf(m_Kind).m_szDuplicate, TextsOf(m_Kind).m_szDuplicateMessage, Row);
            bAll = false;
            continue;
        }
        CResourceInfo* pInfo = NewInfo(Row);
        // NewInfo has already reported the reason.
        if (pInfo == nullptr)
        {
            bAll = false;
            continue;
        }
        Store(Row, pInfo);
    }
    return bAll;
}

bool CResourceTypeRegistry::Unregister(std::span<const CResourceTypeRow> _Rows)
{
    bool bAll = true;
    for (const CResourceTypeRow& Row : _Rows)
    {
        auto oIter = m_Entries.find(Base::CCRCString(Row.m_szExtension));
        if (oIter == m_Entries.end())
        {
            Report(TextsOf(m_Kind).m_szMissing, "No type is registered for this extension", Row);
            bAll = false;
            continue;
        }
        // Entries made by Add carry no factory and so match no row; they are taken out with
        // Remove.
        if (!MadeBy(oIter->second, Row))
        {
            // Another library's type of the same extension: not this row's to free.
            Report("Entry.m_pNewFactory == _Row.m_pNewFactory",
                   "This extension was registered by someone else", Row);
            bAll = false;
            continue;
        }
        delete oIter->second.m_pInfo;
        m_Entries.erase(oIter);
    }
    return bAll;
}

void CResourceTypeRegistry::Add(const Base::CCRCString& _Extension, CResourceInfo* _pInfo)
{
    auto oIter = m_Entries.find(_Extension);
    if (oIter == m_Entries.end())
    {
        m_Entries.emplace(_Extension, CEntry{_pInfo});
        return;
    }
    // Unlike Register, a duplicate here is reported and then replaces the entry. Pointers to the
    // old info that FindInfo gave out end with it, and _pInfo must not be that same info, which is
    // deleted before the new entry is stored.
    const CTexts& Texts = TextsOf(m_Kind);
    Base::AssertMsg(false, Texts.m_szDuplicate, Texts.m_szDuplicateMessage, "", 0);
    // The registry owns the replaced info; nobody else would free it.
    delete oIter->second.m_pInfo;
    oIter->second = CEntry{_pInfo};
}

void CResourceTypeRegistry::Remove(const Base::CCRCString& _Extension)
{
    auto oIter = m_Entries.find(_Extension);
    // The lines below rely on FatalError not returning, as they would otherwise use the end
    // iterator.
    if (oIter == m_Entries.end())
        Base::FatalError(TextsOf(m_Kind).m_szMissing, "");
    delete oIter->second.m_pInfo;
    m_Entries.erase(oIter);
}

size_t CResourceTypeRegistry::DetachInfo(const Base::CCRCString& _Extension)
{
    // Erases the entry without deleting the info, which then belongs to the caller; its pointer
    // has to be fetched with FindInfo beforehand. Gives 1 for a known extension and 0 otherwise.
    return m_Entries.erase(_Extension);
}

CResourceInfo* CResourceTypeRegistry::FindInfo(const Base::CCRCString& _Extension) const
{
    auto oIter = m_Entries.find(_Extension);
    return oIter != m_Entries.end() ? oIter->second.m_pInfo : nullptr;
}

CResourceInfo* CResourceTypeRegistry::FindInfo(const Base::CFileName& _FileName) const
{
    return FindInfo(GetExtensionKey(_FileName));
}

bool CResourceTypeRegistry::HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const
{
    const CResourceInfo* pInfo = FindInfo(_FileName);
    if (_pHasHeader != nullptr)
        *_pHasHeader = pInfo != nullptr && pInfo->m_bHasHeader;
    return pInfo != nullptr;
}

void CResourceTypeRegistry::FindByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const
{
    for (const auto& Entry : m_Entries)
    {
        // Several extensions can share one type, so there may be more than one match. They are
        // added to what _Infos already holds and stay owned by the registry.
        if (Entry.second.m_pInfo->m_strType == _strType)
            _Infos.Add(Entry.second.m_pInfo);
    }
}

bool CResourceTypeRegistry::MadeBy(const CEntry& _Entry, const CResourceTypeRow& _Row) const
{
    // The null test keeps an entry without a factory from matching a row that has none either.
    // Only the pointer of this registry's kind counts, although Store keeps both.
    return m_Kind == Kind::Loader ? _Entry.m_pNewLoaderFactory != nullptr &&
                                        _Entry.m_pNewLoaderFactory == _Row.m_pNewLoaderFactory
                                  : _Entry.m_pNewSaverFactory != nullptr &&
                                        _Entry.m_pNewSaverFactory == _Row.m_pNewSaverFactory;
}

CResourceInfo* CResourceTypeRegistry::NewInfo(const CResourceTypeRow& _Row) const
{
    const Base::CCRCString Extension(_Row.m_szExtension);
    CResourceLoader* pLoader = nullptr;
    CResourceSaver* pSaver = nullptr;
    // A row may carry both factories; only the one of this kind is run, and the info's other
    // pointer stays null.
    if (m_Kind == Kind::Loader && _Row.m_pNewLoaderFactory != nullptr)
        pLoader = MakeOnce(_Row.m_pNewLoaderFactory, Extension);
    else if (m_Kind == Kind::Saver && _Row.m_pNewSaverFactory != nullptr)
        pSaver = MakeOnce(_Row.m_pNewSaverFactory, Extension);
    else
    {
        Report("pFactory != NULL", "The row has no factory for this registry", _Row);
        return nullptr;
    }
    return new CResourceInfo(_Row.m_Encoding, _Row.m_szFormat, _Row.m_szType, _Row.m_Version, _Row.m_bHasHeader,
                             pLoader, pSaver);
}

void CResourceTypeRegistry::Store(const CResourceTypeRow& _Row, CResourceInfo* _pInfo)
{
    // An emplace does not overwrite, so the extension must be free by now or the new info would
    // have no owner: Init erases the old entry first, and Register skips the row.
    m_Entries.emplace(Base::CCRCString(_Row.m_szExtension),
                      CEntry{_pInfo, _Row.m_pNewLoaderFactory, _Row.m_pNewSaverFactory});
}
} // namespace Engine
