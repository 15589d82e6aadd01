// The importer of SWF files, registered under "swf" by the importer
// registry. Import chooses what to build from the class of the options.
#pragma once

#include "engine/resources/ResourceImporter.h"

namespace Engine
{
class CSwfImporter : public CResourceImporter
{
    BASE_DECLARE_TYPE(CSwfImporter, CResourceImporter)
public:
    CSwfImporter() = default;
    CResourceHandle Import(CResourceImporterOptions* _pOptions) override;
};

class CSwfImporterFactory : public CResourceImporterFactory
{
    BASE_DECLARE_TYPE(CSwfImporterFactory, CResourceImporterFactory)
public:
    explicit CSwfImporterFactory(const Base::CCRCString& _Extension)
        : CResourceImporterFactory(_Extension)
    {
    }
    CResourceImporter* Create(const Base::CCRCString& _Extension) override;
    void Destroy(CResourceImporter* _pImporter) override;
};
} // namespace Engine
