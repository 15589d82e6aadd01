/*
 * Parses the whole document first, then gathers its texts and file names in two arrays, and adds
 * these to the resource last, so a parse failure leaves the table as it was.
 */
#include "engine/app/AhsLocalizedTextLoader.h"

#include "base/Exception.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
CResourceHandle CAhsLocalizedTextLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CLocalizedTexts>(_strName);
}

void CAhsLocalizedTextLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CLocalizedTexts> Texts(_Resource);
    if (Texts.Get() == nullptr)
        return;
    CAhsDocument Document;
    // Half a table would show some texts and placeholders for the rest.
    try
    {
        ParseBody(Document, _Reader, _uLength);
    }
    catch (const Base::CException&)
    {
        // The new exception names the resource, which tells the reader of the error which texts
        // are damaged.
        throw Base::CException("Document.Parse()", "Damaged localized texts in " + Texts->GetName());
    }

    // ReadLocalizedTexts fills both arrays in one call.
    CLocalizedTextArray TextRecords;
    CLocalizedFileNameArray FileNameRecords;
    ReadLocalizedTexts(*Document.GetRoot(), &TextRecords, &FileNameRecords);
    Texts->AddLocalizedTexts(TextRecords);
    Texts->AddLocalizedResources(FileNameRecords);
}
} // namespace Engine
