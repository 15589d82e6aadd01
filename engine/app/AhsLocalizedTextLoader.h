// Reads "ahslocalizedtexts" files: the "Language" blocks of the body go into
// the localized texts of the file's name, texts first, then file names, each
// in file order. A second file of the same name adds to the same table.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsLocalizedTextLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsLocalizedTextLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Damaged text throws Base::CException: the texts stay unloaded.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsLocalizedTextLoaderFactory = CResourceLoaderFactoryOf<CAhsLocalizedTextLoader>;
} // namespace Engine
