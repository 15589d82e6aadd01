// The base of every saver, and the base of the factories that make them.
// One saver exists per registered extension, owned by the saver registry's
// entry and deleted through this class.
#pragma once

#include "base/CRC32.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CResourceSaver : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceSaver, Base::IUncopyable)
public:
    virtual ~CResourceSaver() = default;
};

// A registration constructs the factory with the extension key, creates one
// saver and lets the factory go.
class CResourceSaverFactory
{
    BASE_DECLARE_ROOT_TYPE(CResourceSaverFactory)
public:
    explicit CResourceSaverFactory(const Base::CCRCString& _Extension) : m_Extension(_Extension) {}
    virtual ~CResourceSaverFactory() = default;
    CResourceSaverFactory(const CResourceSaverFactory&) = delete;
    CResourceSaverFactory& operator=(const CResourceSaverFactory&) = delete;

    // The caller owns the new saver.
    virtual CResourceSaver* Create(const Base::CCRCString& _Extension) = 0;
    // Null is ignored.
    virtual void Destroy(CResourceSaver* _pSaver) = 0;

    const Base::CCRCString& GetExtension() const { return m_Extension; }

protected:
    Base::CCRCString m_Extension;
};
} // namespace Engine
