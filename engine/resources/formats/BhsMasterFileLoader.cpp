#include "engine/resources/formats/BhsMasterFileLoader.h"

#include "base/Assert.h"
#include "base/StreamReader.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/MasterFileData.h"
#include "engine/resources/ResourceLoading.h"

namespace Engine
{
CResourceHandle CBhsMasterFileLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CMasterFileData>(_strName);
}

void CBhsMasterFileLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                uint32_t /*_uLength*/)
{
    CTypedResourceHandle<CMasterFileData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;

    CBhsDocument Document;
    Document.Read(_Reader);

    CBhsChunk* pCRCs = Document.GetRoot()->FindChild(MasterFileChunk::CRCs);
    if (pCRCs != nullptr && pCRCs->IsValid() && pCRCs->GetDataSize() != 0)
    {
        // Pairs are never written in part: a table that ends inside one was
        // cut or damaged, and none of its entries can be trusted.
        const uint32_t uSize = pCRCs->GetDataSize();
        BASE_ASSERT_MSG(uSize % 8 == 0, "The master file's CRC table is damaged");
        if (uSize % 8 == 0)
        {
            Base::CStreamReader& Reader = pCRCs->GetReader();
            for (uint32_t uRead = 0; uRead < uSize; uRead += 8)
            {
                uint32_t uKey = 0;
                uint32_t uCrc = 0;
                Reader.Read(uKey).Read(uCrc);
                Data->AddEntry(Base::CCRC32(uKey), Base::CCRC32(uCrc));
            }
        }
    }

    CBhsChunk* pNames = Document.GetRoot()->FindChild(MasterFileChunk::Names);
    if (pNames != nullptr && pNames->IsValid())
    {
        Base::CStreamReader& Reader = pNames->GetReader();
        while (Reader.GetPosition() < pNames->GetDataSize())
        {
            Base::CString strName;
            Reader.ReadString(strName);
            Data->AddName(Base::CFileName(strName));
        }
    }
}

} // namespace Engine
