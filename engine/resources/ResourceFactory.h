// The factories that make a registry's loaders, savers and importers. One
// base per kind of object made, and one template that makes a given class
// with its default constructor, so a new resource type needs a table row and
// no factory class of its own.
#pragma once

#include "base/CRC32.h"
#include "base/TypeInfo.h"

namespace Engine
{
class CResourceLoader;
class CResourceSaver;
class CResourceImporter;

template <class Made>
class CResourceFactory
{
    BASE_DECLARE_ROOT_TYPE(CResourceFactory)
public:
    using CMade = Made;

    // Keeps the extension key's CRC value.
    explicit CResourceFactory(const Base::CCRCString& _Extension) : m_Extension(_Extension) {}
    virtual ~CResourceFactory() = default;
    CResourceFactory(const CResourceFactory&) = delete;
    CResourceFactory& operator=(const CResourceFactory&) = delete;

    // The caller owns the new object.
    virtual Made* Create(const Base::CCRCString& _Extension) = 0;
    // Null is ignored.
    virtual void Destroy(Made* _pMade) = 0;

    const Base::CCRCString& GetExtension() const { return m_Extension; }

protected:
    Base::CCRCString m_Extension;
};

using CResourceLoaderFactory = CResourceFactory<CResourceLoader>;
using CResourceSaverFactory = CResourceFactory<CResourceSaver>;
using CResourceImporterFactory = CResourceFactory<CResourceImporter>;

// The factory of one concrete class; the key argument of Create is not used.
template <class Made, class Kind>
class CResourceFactoryOf final : public CResourceFactory<Kind>
{
    BASE_DECLARE_TYPE(CResourceFactoryOf, CResourceFactory<Kind>)
public:
    using CResourceFactory<Kind>::CResourceFactory;
    Kind* Create(const Base::CCRCString& /*_Extension*/) override { return new Made(); }
    void Destroy(Kind* _pMade) override { delete _pMade; }
};

template <class Loader>
using CResourceLoaderFactoryOf = CResourceFactoryOf<Loader, CResourceLoader>;
template <class Saver>
using CResourceSaverFactoryOf = CResourceFactoryOf<Saver, CResourceSaver>;
template <class Importer>
using CResourceImporterFactoryOf = CResourceFactoryOf<Importer, CResourceImporter>;
} // namespace Engine
