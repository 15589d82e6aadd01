/*
 * Copies the table of name keys and data CRCs into a bhs tree in entry order and passes that tree
 * to WriteDocument for output.
 */
#include "engine/resources/formats/BhsMasterFileSaver.h"

#include "base/StreamWriter.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/MasterFileData.h"

namespace Engine
{
void CBhsMasterFileSaver::Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    CTypedResourceHandle<CMasterFileData> Data(_Resource);
    if (Data.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");

    CBhsDocument Document;
    CBhsChunk* pCRCs = Document.GetRoot()->AddChild(MasterFileChunk::CRCs);
    for (size_t i = 0; i < Data->GetEntryCount(); ++i)
        pCRCs->GetWriter().Write(Data->GetNameKey(i).GetValue()).Write(Data->GetEntryCRC(i).GetValue());

    // Names are matched to entries by position alone, so an incomplete list is left out. An empty
    // table passes with 0 names for 0 entries and gets an empty names chunk.
    if (Data->HasNames())
    {
        CBhsChunk* pNames = Document.GetRoot()->AddChild(MasterFileChunk::Names);
        for (const Base::CFileName& Name : Data->GetNames())
            pNames->GetWriter().WriteString(Name.GetFullFileName());
    }
    WriteDocument(_Resource, Document, _Writer);
}

} // namespace Engine
