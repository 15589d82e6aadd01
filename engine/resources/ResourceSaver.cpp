/*
 * Turns a resource into finished output in layers: the type's Save writes the body to memory,
 * SaveResource measures it and puts the header in front, and SaveFile directs both into a newly
 * created file. A saver that meets something it cannot write calls Refuse, whose exception passes
 * through these layers before the output has received a byte.
 */
#include "engine/resources/ResourceSaver.h"

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"

namespace Engine
{
Base::CCRC32 CResourceSaver::SaveResource(const CResourceHandle& _Resource, Base::CStreamWriter& _Output,
                                          const CResourceInfo& _Info)
{
    CResourceFileHeader Header(false);
    if (_Info.m_bHasHeader)
        Header.SetFromInfo(_Info);

    // A saver that throws leaves the output untouched.
    Base::CBuffer Body;
    {
        // The writer is flushed and gone before the body is measured, so nothing it may still hold
        // is missing from the length and the CRC.
        Base::CStreamWriter Memory(&Body);
        Save(_Resource, Memory);
        Memory.Flush();
    }
    // Covers the body alone, and is computed for types without a header too, because the caller
    // gets it in either case.
    const Base::CCRC32 Crc(Body);

    if (_Info.m_bHasHeader)
    {
        Header.SetDataLength(static_cast<uint32_t>(Body.GetSize()));
        Header.SetDataCRC(Crc);
        Header.Write(_Output);
    }
    _Output.WriteBuffer(Body);
    _Output.Flush();
    return Crc;
}

Base::CCRC32 CResourceSaver::SaveFile(const CResourceHandle& _Resource, const Base::CFileName& _FileName,
                                      const CResourceInfo& _Info)
{
    Base::CFile File;
    File.OpenForCreation(_FileName);
    Base::CCRC32 Crc;
    {
        // The scope ends the writer before the file it writes to is closed. An exception from
        // SaveResource skips the Close below.
        Base::CStreamWriter Writer(&File);
        Crc = SaveResource(_Resource, Writer, _Info);
    }
    File.Close();
    return Crc;
}

void CResourceSaver::Refuse(const CResourceHandle& _Resource, const Base::CString& _strReason)
{
    // An invalid handle can itself be the reason for refusing, and it has no resource to take a
    // name from.
    const Base::CString strName =
        _Resource.IsValidHandle() ? "\"" + _Resource.GetResource()->GetName() + "\"" : Base::CString("an invalid handle");
    throw Base::CFileException("Save", "Cannot save " + strName + ": " + _strReason);
}

void CResourceSaver::WriteDocument(const CResourceHandle& _Resource, const CAhsDocument& _Document,
                                   Base::CStreamWriter& _Writer)
{
    if (!_Document.Write(_Writer))
        Refuse(_Resource, "a name, a value or the nesting cannot be written as ahs text");
}

void CResourceSaver::WriteDocument(const CResourceHandle& _Resource, CBhsDocument& _Document,
                                   Base::CStreamWriter& _Writer)
{
    if (!_Document.Write(_Writer))
        Refuse(_Resource, "the chunk tree cannot be written");
}
} // namespace Engine
