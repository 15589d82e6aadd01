/*
 * Turns the text of the two tuning tables into resource data. The loader registry gets the type
 * rows from here, and through their factories the loaders, which create an empty named table and
 * later fill it from the stream. Both loaders share LoadEntries, which parses the body and hands
 * each child of the root to a callback. They differ in when entries reach the table: numbers wait
 * until the whole file has been read, paths go in during the walk.
 */
#include "game/params/GameParamsLoaders.h"

#include <utility>
#include <vector>

#include "base/String.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "game/params/GameParamsData.h"

namespace Game
{
namespace
{
// The rows have static storage, so the span that GetGameParamsLoaderTypes returns over them stays
// valid after the call.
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

namespace
{
// Appends one entry per direct child of the root, in document order.
template <class Data, class AddEntry>
void LoadEntries(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength,
                 AddEntry _AddEntry)
{
    Engine::CTypedResourceHandle<Data> Table(_Resource);
    // With no table to fill, the stream is not parsed and the callback never runs.
    if (Table.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    for (const Engine::CAhsNode* pEntry = Document.GetRoot()->GetFirstChild(); pEntry != nullptr;
         pEntry = pEntry->GetNextSibling())
        _AddEntry(*Table, *pEntry);
}
} // namespace

Engine::CResourceHandle CAhsGameParamsLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CGameParamsData>(_strName);
}

void CAhsGameParamsLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                uint32_t _uLength)
{
    // Every value is read before the first is added, so a refused file adds
    // nothing (loading appends to what the table holds).
    std::vector<std::pair<Base::CString, float>> Params;
    // This pass only collects: an exception from a bad number leaves through here while the table
    // is still untouched. With entries 1.5, 2 and a damaged third, the first two are dropped with
    // Params.
    LoadEntries<CGameParamsData>(_Resource, _Reader, _uLength,
                                 [&Params](CGameParamsData&, const Engine::CAhsNode& _Entry) {
                                     // The table argument is unused on purpose; adding to it here
                                     // would leave half a file behind on a refusal.
                                     Params.emplace_back(_Entry.GetName(),
                                                         Engine::DataNumber::ReadFloat(_Entry.GetName().c_str(),
                                                                                       _Entry.GetValue()));
                                 });
    // LoadEntries keeps its own handle to itself, so the table is fetched again and tested before
    // it is used.
    Engine::CTypedResourceHandle<CGameParamsData> Table(_Resource);
    if (Table.Get() == nullptr)
        return;
    for (const auto& [strName, fValue] : Params)
        Table->AddParam(strName, fValue);
}

Engine::CResourceHandle CAhsGameResourcePathsLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CGameResourcePathsData>(_strName);
}

void CAhsGameResourcePathsLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                       uint32_t _uLength)
{
    // Order matters here, as an entry's position becomes the id the game asks for.
    LoadEntries<CGameResourcePathsData>(_Resource, _Reader, _uLength,
                                        [](CGameResourcePathsData& _Table, const Engine::CAhsNode& _Entry) {
                                            _Table.AddPath(_Entry.GetName(), _Entry.GetValueAsFileName());
                                        });
}
} // namespace Game
