#include "engine/resources/formats/BhsMasterFileLoader.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/Exception.h"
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

    // The master file is what tells a changed file. One whose chunk tree does
    // not hold together (a size or CRC that lies, chunks nested past the
    // limit, a table ending inside a pair) would leave every file unchecked
    // without a word: it is refused as damaged, and the manager tells it.
    const bool bWhole = Document.GetRoot()->VisitPreOrder([](CBhsChunk* _pChunk) { return _pChunk->IsValid(); });
    CBhsChunk* pCRCs = Document.GetRoot()->FindChild(MasterFileChunk::CRCs);
    if (!bWhole || (pCRCs != nullptr && pCRCs->GetDataSize() % 8 != 0))
        throw Base::CException("Document.IsWhole()", "The master file's chunk tree is damaged");
    if (pCRCs != nullptr)
    {
        Base::CStreamReader& Reader = pCRCs->GetReader();
        for (uint32_t uRead = 0; uRead < pCRCs->GetDataSize(); uRead += 8)
        {
            uint32_t uKey = 0;
            uint32_t uCrc = 0;
            Reader.Read(uKey).Read(uCrc);
            Data->AddEntry(Base::CCRC32(uKey), Base::CCRC32(uCrc));
        }
    }

    CBhsChunk* pNames = Document.GetRoot()->FindChild(MasterFileChunk::Names);
    if (pNames != nullptr && pNames->IsValid())
    {
        // The names stand for the entries one by one. Any other count names
        // nothing: kept, they would be saved beside whatever entries a later
        // SetCRC adds once the counts happened to agree, and a chunk of empty
        // names would cost far more memory than its bytes.
        const size_t Wanted = Data->GetEntryCount() - std::min(Data->GetEntryCount(), Data->GetNames().GetSize());
        Base::CArray<Base::CFileName> Names;
        Base::CStreamReader& Reader = pNames->GetReader();
        while (Reader.GetPosition() < pNames->GetDataSize() && Names.GetSize() <= Wanted)
        {
            Base::CString strName;
            Reader.ReadString(strName);
            Names.Add(Base::CFileName(strName));
        }
        if (Names.GetSize() == Wanted)
        {
            for (const Base::CFileName& Name : Names)
                Data->AddName(Name);
        }
    }
}

} // namespace Engine
