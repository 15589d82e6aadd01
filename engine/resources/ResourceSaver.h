// The base of every saver (ResourceFactory.h makes them).
// One saver exists per registered extension, owned by the saver registry's
// entry and deleted through this class. A type's saver writes only the body;
// the base puts the resource file header in front of it.
#pragma once

#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CFileName;
class CStreamWriter;
} // namespace Base

namespace Engine
{
class CAhsDocument;
class CBhsDocument;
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

    // A resource a saver cannot write fails the save: writing nothing would
    // replace the caller's file by an empty body that no longer loads. Throws
    // Base::CFileException naming the resource; the output gets nothing.
    [[noreturn]] static void Refuse(const CResourceHandle& _Resource, const Base::CString& _strReason);
    // The tree, or Refuse when the format cannot hold one of its names or values.
    static void WriteDocument(const CResourceHandle& _Resource, const CAhsDocument& _Document,
                              Base::CStreamWriter& _Writer);
    static void WriteDocument(const CResourceHandle& _Resource, CBhsDocument& _Document,
                              Base::CStreamWriter& _Writer);
};

} // namespace Engine
