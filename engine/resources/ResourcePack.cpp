/*
 * Moves a set of extra resources between an owner's ahs tree and a pack that holds a handle on
 * each of them. Loading finds the entry first, then takes the pack registered under the owner's
 * name and fills it through the manager; saving writes the file names back under a new entry of
 * the same name. The pack is shared by name, so repeated reads for one owner work on the same
 * object while it is alive.
 */
#include "engine/resources/ResourcePack.h"

#include "base/Assert.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/AhsNode.h"

namespace Engine
{
CTypedResourceHandle<CResourcePack> CResourcePack::GetForOwner(CResourceManager& _Manager,
                                                               const Base::CString& _strOwnerName)
{
    return _Manager.GetNamedResource<CResourcePack>(_strOwnerName + NAME_SUFFIX);
}

CTypedResourceHandle<CResourcePack> CResourcePack::ReadFromOwner(CResourceManager& _Manager,
                                                                 const Base::CString& _strOwnerName,
                                                                 const CAhsNode& _Root)
{
    const CAhsNode* pEntry = _Root.FindNode(ENTRY_NAME);
    // Checked before the pack is asked for, so an owner without extra files adds no empty pack to
    // the manager.
    if (pEntry == nullptr)
        return CTypedResourceHandle<CResourcePack>();
    CTypedResourceHandle<CResourcePack> Pack = GetForOwner(_Manager, _strOwnerName);
    // Handles are appended, so a pack that already held two resources and reads three more ends up
    // with five.
    ReadResourcePack(_Manager, Pack, *pEntry);
    return Pack;
}

void CResourcePack::WriteToOwner(const CTypedResourceHandle<CResourcePack>& _Pack, CAhsNode& _Root)
{
    const CResourcePack* pPack = _Pack.Get();
    if (pPack == nullptr || pPack->IsEmpty())
        return;
    WriteResourcePack(_Pack, *_Root.AddChild(ENTRY_NAME));
}

void ReadResourcePack(CResourceManager& _Manager, const CTypedResourceHandle<CResourcePack>& _Pack,
                      const CAhsNode& _Node)
{
    CResourcePack* pPack = _Pack.Get();
    if (pPack == nullptr)
    {
        BASE_ASSERT_MSG(false, "Reading into an invalid resource pack");
        return;
    }
    // The children's names are not looked at: every child names one file.
    for (const CAhsNode* pChild = _Node.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        // A refused name was reported by the manager and leaves no entry.
        const CResourceHandle Resource = _Manager.LoadResource(pChild->GetValueAsFileName());
        // A cycle gives an invalid handle too, when the named file is still loading; the remaining
        // children are read all the same.
        if (Resource.IsValidHandle())
            pPack->Add(Resource);
    }
}

void ReadResourcePack(const CTypedResourceHandle<CResourcePack>& _Pack, const CAhsNode& _Node)
{
    if (HasResourceManager())
        ReadResourcePack(GetResourceManager(), _Pack, _Node);
}

void WriteResourcePack(const CTypedResourceHandle<CResourcePack>& _Pack, CAhsNode& _Node)
{
    const CResourcePack* pPack = _Pack.Get();
    if (pPack == nullptr)
        return;
    for (const CResourceHandle& Resource : pPack->GetResources())
    {
        if (!Resource.IsValidHandle())
            continue;
        const IResource* pResource = Resource.GetResource();
        // Reading passes this value to LoadResource as a file name, so the resource's own name
        // would not do here.
        _Node.AddChild(CResourcePack::CHILD_NAME)->SetValue(pResource->GetFileName().GetFullFileName());
    }
}
} // namespace Engine
