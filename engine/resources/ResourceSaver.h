// The base of every saver, and the base of the factories that make them.
// One saver exists per registered extension, owned by the saver registry's
// entry and deleted through this class. A type's saver writes only the body;
// the base puts the resource file header in front of it.
#pragma once

#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CFileName;
class CStreamWriter;
} // namespace Base

namespace Engine
{
class CResourceInfo;

class CResourceSaver : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceSaver, Base::IUncopyable)
public:
    virtual ~CResourceSaver() = default;

    // Writes the resource's body, and only the body.
    virtual void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) = 0;

    // Writes the header (when the type has one) and the body, and returns the
    // body's CRC-32: the header's data CRC and the master file's record. The
    // body is complete in memory before anything reaches the output.
    Base::CCRC32 SaveResource(const CResourceHandle& _Resource, Base::CStreamWriter& _Output,
                              const CResourceInfo& _Info);
    // SaveResource into a new file. The old file is replaced only once the
    // new one is complete; any failure throws Base::CFileException and
    // leaves the old file as it was.
    Base::CCRC32 SaveFile(const CResourceHandle& _Resource, const Base::CFileName& _FileName,
                          const CResourceInfo& _Info);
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
