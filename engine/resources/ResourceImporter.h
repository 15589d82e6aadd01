// Importers build resources from files of foreign formats. The options name
// the source file, whose extension chooses the importer; each extension's
// factory makes that extension's one importer when it is first needed.
#pragma once

#include "base/CRC32.h"
#include "base/FileName.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
// The base of all import options; derived options tell the importer what to build.
class CResourceImporterOptions
{
    BASE_DECLARE_ROOT_TYPE(CResourceImporterOptions)
public:
    CResourceImporterOptions() = default;
    virtual ~CResourceImporterOptions() = default;

    // The source file; its extension chooses the importer.
    Base::CFileName m_FileName;
};

class CResourceImporter : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceImporter, Base::IUncopyable)
public:
    virtual ~CResourceImporter() = default;
    // Builds the resource the options ask for and returns a handle on it.
    virtual CResourceHandle Import(CResourceImporterOptions* _pOptions) = 0;
};

} // namespace Engine
