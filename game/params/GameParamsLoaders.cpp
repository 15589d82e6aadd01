#include "game/params/GameParamsLoaders.h"

#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "game/params/GameParamsData.h"

namespace Game
{
namespace
{
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"ahsgameparams", Engine::ResourceEncoding::Ascii, "ahs", "gameparams", 1, true,
     &Engine::NewLoaderFactory<CAhsGameParamsLoaderFactory>, nullptr},
    {"ahsgameresourcepaths", Engine::ResourceEncoding::Ascii, "ahs", "gameresourcepaths", 1, true,
     &Engine::NewLoaderFactory<CAhsGameResourcePathsLoaderFactory>, nullptr},
};
} // namespace

std::span<const Engine::CResourceTypeRow> GetGameParamsLoaderTypes()
{
    return kLoaderRows;
}

Engine::CResourceHandle CAhsGameParamsLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CGameParamsData>(_strName);
}

void CAhsGameParamsLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CGameParamsData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    for (const Engine::CAhsNode* pEntry = Document.GetRoot()->GetFirstChild(); pEntry != nullptr;
         pEntry = pEntry->GetNextSibling())
        Data->AddParam(pEntry->GetName(), Base::ConvertToFloat(pEntry->GetValue()));
}

Engine::CResourceHandle CAhsGameResourcePathsLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CGameResourcePathsData>(_strName);
}

void CAhsGameResourcePathsLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                       uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CGameResourcePathsData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    for (const Engine::CAhsNode* pEntry = Document.GetRoot()->GetFirstChild(); pEntry != nullptr;
         pEntry = pEntry->GetNextSibling())
        Data->AddPath(pEntry->GetName(), pEntry->GetValueAsFileName());
}
} // namespace Game
