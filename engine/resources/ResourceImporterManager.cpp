/*
 * Maps extension keys to importer factories and keeps the importers made from them. GetImporter
 * looks among the existing importers first and turns to a factory only on a miss. Init puts in the
 * SWF factory, other code adds and removes its own in pairs, and Shutdown takes the SWF one out,
 * frees the importers and reports factories still registered.
 */
#include "engine/resources/ResourceImporterManager.h"

#include "base/Assert.h"
#include "engine/resources/ResourceImporter.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/swf/SwfImporter.h"

namespace Engine
{
namespace
{
// Built on the first call and shared afterwards, so Init and Shutdown use the same key.
const Base::CCRCString& SwfKey()
{
    static const Base::CCRCString s_Key("swf");
    return s_Key;
}
} // namespace

bool CResourceImporterManager::Init()
{
    // Indexing inserts a null entry for a new key, and deleting null does nothing; on a repeated
    // Init the earlier factory is freed before its replacement goes in.
    CResourceImporterFactory*& pEntry = m_ResourceImporterFactories[SwfKey()];
    delete pEntry;
    pEntry = new CSwfImporterFactory(SwfKey());
    return true;
}

void CResourceImporterManager::Shutdown()
{
    // Taken out before the check below, so that only factories added from outside can trigger the
    // report.
    auto oSwf = m_ResourceImporterFactories.find(SwfKey());
    if (oSwf != m_ResourceImporterFactories.end())
    {
        delete oSwf->second;
        m_ResourceImporterFactories.erase(oSwf);
    }
    for (auto& Entry : m_ResourceImporters)
        delete Entry.second;
    Base::AssertMsg(m_ResourceImporterFactories.empty(), "m_ResourceImporterFactories.IsEmpty()",
                    "someone called AddResourceImporterFactory without calling "
                    "RemoveResourceImporterFactory",
                    "", 0);
    // The importers were deleted above; without this clear a second Shutdown would delete them
    // again.
    m_ResourceImporters.clear();
}

void CResourceImporterManager::AddResourceImporterFactory(const Base::CCRCString& _extension,
                                                          CResourceImporterFactory* _pFactory)
{
    auto oIter = m_ResourceImporterFactories.find(_extension);
    if (oIter == m_ResourceImporterFactories.end())
    {
        m_ResourceImporterFactories.emplace(_extension, _pFactory);
        return;
    }
    // A duplicate is reported but still accepted: the newer factory takes the entry.
    Base::AssertMsg(false,
                    "m_ResourceImporterFactories.Find(_extension) == "
                    "m_ResourceImporterFactories.End()",
                    "Importer for this extension already exists!", "", 0);
    // The registry owns the replaced factory; nobody else would free it. An
    // importer it made stays until its extension is removed.
    delete oIter->second;
    oIter->second = _pFactory;
}

void CResourceImporterManager::RemoveResourceImporterFactory(const Base::CCRCString& _extension)
{
    auto oIter = m_ResourceImporterFactories.find(_extension);
    // The lines below use the iterator, so they rely on FatalError not returning.
    if (oIter == m_ResourceImporterFactories.end())
        Base::FatalError("oIter != m_ResourceImporterFactories.End()", "");
    delete oIter->second;
    m_ResourceImporterFactories.erase(oIter);

    // The importer exists only if GetImporter has asked for this extension, so finding none is
    // normal.
    auto oImporter = m_ResourceImporters.find(_extension);
    if (oImporter != m_ResourceImporters.end())
    {
        delete oImporter->second;
        m_ResourceImporters.erase(oImporter);
    }
}

CResourceImporter* CResourceImporterManager::GetImporter(const CResourceImporterOptions& _Options)
{
    return GetImporter(GetExtensionKey(_Options.m_FileName));
}

CResourceImporter* CResourceImporterManager::GetImporter(const Base::CCRCString& _Extension)
{
    auto oImporter = m_ResourceImporters.find(_Extension);
    if (oImporter != m_ResourceImporters.end())
        return oImporter->second;
    auto factoryIter = m_ResourceImporterFactories.find(_Extension);
    if (factoryIter == m_ResourceImporterFactories.end())
        Base::FatalError("factoryIter != m_ResourceImporterFactories.End()",
                         "No ImporterFactory found for file with this extension");
    CResourceImporter* pImporter = factoryIter->second->Create(_Extension);
    // Later calls for this key return the same object; the map owns it, so callers must not delete
    // it.
    m_ResourceImporters.emplace(_Extension, pImporter);
    return pImporter;
}
} // namespace Engine
