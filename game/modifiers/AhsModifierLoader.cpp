/*
 * Turns modifier files into CModifierData and back. The two row tables register the loader and the
 * saver factory under the same type name. On reading, CreateResource makes the data and Load
 * overwrites only what the file names; on writing, Save copies the fields into a document in
 * memory and hands it to the writer in one call. The keys are spelled out in both Load and Save,
 * so one renamed in a single place no longer comes back.
 */
#include "game/modifiers/AhsModifierLoader.h"

#include "base/Assert.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "game/modifiers/ModifierData.h"

namespace Game
{
namespace
{
// Must agree with the saver's row in all but the last two fields: each table fills one factory
// pointer and leaves the other null.
const Engine::CResourceTypeRow kLoaderRows[] = {
    {"ahsmodifier", Engine::ResourceEncoding::Ascii, "ahs", "modifier", 1, true,
     &Engine::NewLoaderFactory<CAhsModifierLoaderFactory>, nullptr},
};
const Engine::CResourceTypeRow kSaverRows[] = {
    {"ahsmodifier", Engine::ResourceEncoding::Ascii, "ahs", "modifier", 1, true, nullptr,
     &Engine::NewSaverFactory<CAhsModifierSaverFactory>},
};
} // namespace

std::span<const Engine::CResourceTypeRow> GetModifierLoaderTypes()
{
    return kLoaderRows;
}

std::span<const Engine::CResourceTypeRow> GetModifierSaverTypes()
{
    return kSaverRows;
}

Engine::CResourceHandle CAhsModifierLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CModifierData>(_strName);
}

void CAhsModifierLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                              uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CModifierData> Data(_Resource);
    // An empty handle or data of another type ends here, before the body is read.
    if (Data.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Engine::CAhsNode& Root = *Document.GetRoot();

    // The numbers are read before anything is set, so a refused file changes
    // nothing: an amount that is no number would make a target's value one
    // for good (a life that is no number never reaches 0).
    const Engine::CAhsNode* pDuration = Root.FindNode("Duration");
    const Engine::CAhsNode* pModifier = Root.FindNode("Modifier");
    const Engine::CAhsNode* pSubtype = Root.FindNode("Subtype");
    // A missing key falls back on what the data already holds, so for fresh data a file with
    // neither Duration nor Permanent keeps -1 and false, and its modifier never runs.
    const float fDuration = pDuration != nullptr ? Engine::DataNumber::ReadFloat("Duration", pDuration->GetValue())
                                                 : Data->GetDuration();
    const float fModifier = pModifier != nullptr ? Engine::DataNumber::ReadFloat("Modifier", pModifier->GetValue())
                                                 : Data->GetModifier();
    const uint32_t uSubtype = pSubtype != nullptr ? Engine::DataNumber::ReadUnsigned("Subtype", pSubtype->GetValue())
                                                  : Data->GetSubtype();

    Data->SetDuration(fDuration);
    Data->SetModifier(fModifier);
    // Set only when the key is there: fresh data otherwise keeps OnBaseStat true and the other
    // three flags false.
    if (const Engine::CAhsNode* pNode = Root.FindNode("Permanent"))
        Data->SetPermanent(Base::ConvertToBool(pNode->GetValue()));
    if (const Engine::CAhsNode* pNode = Root.FindNode("Benefic"))
        Data->SetBenefic(Base::ConvertToBool(pNode->GetValue()));
    if (const Engine::CAhsNode* pNode = Root.FindNode("Absolute"))
        Data->SetAbsolute(Base::ConvertToBool(pNode->GetValue()));
    if (const Engine::CAhsNode* pNode = Root.FindNode("OnBaseStat"))
        Data->SetOnBaseStat(Base::ConvertToBool(pNode->GetValue()));
    // The name is stored as it stands; one without a factory shows only when
    // CModifierFactoryManager::CreateModifier looks it up.
    if (const Engine::CAhsNode* pNode = Root.FindNode("Type"))
        Data->SetModifierType(pNode->GetValue());
    Data->SetSubtype(uSubtype);
}

void CAhsModifierSaver::Save(const Engine::CResourceHandle& _pResource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_pResource.IsValidHandle());
    if (!_pResource.IsValidHandle())
        Refuse(_pResource, "the handle holds no resource");
    // Both handle checks come before Data is dereferenced below, and the writer is touched only by
    // the last call.
    Engine::CTypedResourceHandle<CModifierData> Data(_pResource);
    if (Data.Get() == nullptr)
        Refuse(_pResource, "the handle holds no resource of the saver's type");

    Engine::CAhsDocument Document;
    Engine::CAhsNode* pRoot = Document.GetRoot();
    pRoot->AddChild("Duration")->SetValue(Data->GetDuration());
    pRoot->AddChild("Modifier")->SetValue(Data->GetModifier());
    pRoot->AddChild("Permanent")->SetValue(Data->IsPermanent());
    pRoot->AddChild("Benefic")->SetValue(Data->IsBenefic());
    pRoot->AddChild("Absolute")->SetValue(Data->IsAbsolute());
    pRoot->AddChild("OnBaseStat")->SetValue(Data->IsOnBaseStat());
    pRoot->AddChild("Type")->SetValue(Data->GetModifierType());
    pRoot->AddChild("Subtype")->SetValue(Data->GetSubtype());
    WriteDocument(_pResource, Document, _Writer);
}
} // namespace Game
