/*
 * Describes a resource type for the registries, owns its loader and saver, and derives the key by
 * which files find their entry.
 */
#include "engine/resources/ResourceInfo.h"

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"

namespace Engine
{
CResourceInfo::CResourceInfo(ResourceEncoding::Type _Encoding, const Base::CString& _strFormat,
                             const Base::CString& _strType, uint16_t _Version, bool _bHasHeader,
                             CResourceLoader* _pLoader, CResourceSaver* _pSaver)
    : m_strFormat(_strFormat), m_strType(_strType), m_Version(_Version), m_Encoding(_Encoding),
      m_pLoader(_pLoader), m_pSaver(_pSaver), m_bHasHeader(_bHasHeader)
{
}

CResourceInfo::~CResourceInfo()
{
    // Deleting needs the complete classes, which the includes above supply; the pointer left null
    // is simply skipped.
    delete m_pLoader;
    delete m_pSaver;
}

Base::CCRCString GetExtensionKey(const Base::CFileName& _FileName)
{
    return Base::CCRCString(_FileName.GetExtension().GetText());
}

// An empty format is accepted, but version 0 is not.
bool CResourceInfo::IsValid() const
{
    return !m_strType.empty() && m_Version != 0 && (m_pLoader != nullptr || m_pSaver != nullptr);
}
} // namespace Engine
