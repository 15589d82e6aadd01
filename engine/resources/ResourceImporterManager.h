// The importer registry: file extension -> importer factory, and the one
// importer made for each extension the first time it is asked for. Init
// registers the SWF importer's factory.
#pragma once

#include <map>

#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceFactory.h"

namespace Engine
{
class CResourceImporter;
class CResourceImporterOptions;

class CResourceImporterManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceImporterManager, Base::IUncopyable)
public:
    CResourceImporterManager() = default;
    // Frees the maps only: whatever is left was reported by the shutdown.
    virtual ~CResourceImporterManager() = default;

    virtual bool Init();
    virtual void Shutdown();

    // The registry owns the factory from now on.
    void AddResourceImporterFactory(const Base::CCRCString& _extension,
                                    CResourceImporterFactory* _pFactory);
    // Destroys the factory and the importer it made.
    void RemoveResourceImporterFactory(const Base::CCRCString& _extension);

    // The importer for the extension of the options' source file, made on
    // first use; fatal without a factory for that extension.
    CResourceImporter* GetImporter(const CResourceImporterOptions& _Options);
    CResourceImporter* GetImporter(const Base::CCRCString& _Extension);

    size_t GetFactoryCount() const { return m_ResourceImporterFactories.size(); }
    size_t GetImporterCount() const { return m_ResourceImporters.size(); }

private:
    std::map<Base::CCRCString, CResourceImporterFactory*> m_ResourceImporterFactories;
    std::map<Base::CCRCString, CResourceImporter*> m_ResourceImporters;
};
} // namespace Engine
