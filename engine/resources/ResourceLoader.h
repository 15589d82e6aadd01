// The base of every loader, and the base of the factories that make them.
// One loader exists per registered extension, owned by the loader registry's
// entry and deleted through this class.
#pragma once

#include "base/CRC32.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CResourceLoader : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceLoader, Base::IUncopyable)
public:
    virtual ~CResourceLoader() = default;
};

// A registration constructs the factory with the extension key, creates one
// loader and lets the factory go.
class CResourceLoaderFactory
{
    BASE_DECLARE_ROOT_TYPE(CResourceLoaderFactory)
public:
    explicit CResourceLoaderFactory(const Base::CCRCString& _Extension) : m_Extension(_Extension) {}
    virtual ~CResourceLoaderFactory() = default;
    CResourceLoaderFactory(const CResourceLoaderFactory&) = delete;
    CResourceLoaderFactory& operator=(const CResourceLoaderFactory&) = delete;

    // The caller owns the new loader.
    virtual CResourceLoader* Create(const Base::CCRCString& _Extension) = 0;
    // Null is ignored.
    virtual void Destroy(CResourceLoader* _pLoader) = 0;

    const Base::CCRCString& GetExtension() const { return m_Extension; }

protected:
    Base::CCRCString m_Extension;
};
} // namespace Engine
