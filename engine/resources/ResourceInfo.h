// The description of one resource type under one file extension: the entry
// of the loader and saver registries. Its extension is always the format
// followed by the type name ("ahs" + "material").
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "base/FileName.h"
#include "base/String.h"

namespace Engine
{
class CResourceLoader;
class CResourceSaver;

namespace ResourceEncoding
{
enum Type : int32_t
{
    Ascii = 0,
    Binary = 1,
};
} // namespace ResourceEncoding

// The registries' key for a file: the CRC-32 of its extension text exactly as
// spelled; a name without extension gives the key of the empty text (0).
Base::CCRCString GetExtensionKey(const Base::CFileName& _FileName);

class CResourceInfo
{
public:
    // Takes ownership of the loader and the saver; a registered info carries
    // exactly one of them.
    CResourceInfo(ResourceEncoding::Type _Encoding, const Base::CString& _strFormat,
                  const Base::CString& _strType, uint16_t _Version, bool _bHasHeader,
                  CResourceLoader* _pLoader, CResourceSaver* _pSaver);
    ~CResourceInfo();
    CResourceInfo(const CResourceInfo&) = delete;
    CResourceInfo& operator=(const CResourceInfo&) = delete;

    bool IsValid() const;

    Base::CString m_strFormat;
    Base::CString m_strType;
    uint16_t m_Version;
    ResourceEncoding::Type m_Encoding;
    CResourceLoader* m_pLoader;
    CResourceSaver* m_pSaver;
    bool m_bHasHeader;
};
} // namespace Engine
