// A set of resources loaded with the resource that owns it and released with
// it: level data and actor templates list extra files in an
// "AdditionalResource" entry of their ahs tree. A pack has no file of its own;
// it lives inside its owner's tree and is known by the owner's name followed
// by "ExtraData".
#pragma once

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CAhsNode;
class CResourceManager;

class CResourcePack : public IResource
{
    BASE_DECLARE_TYPE(CResourcePack, IResource)
public:
    static constexpr const char* NAME_SUFFIX = "ExtraData";
    static constexpr const char* ENTRY_NAME = "AdditionalResource";
    static constexpr const char* CHILD_NAME = "Resource";

    // The pack an owner of that name keeps, made empty when it is new.
    static CTypedResourceHandle<CResourcePack> GetForOwner(CResourceManager& _Manager,
                                                            const Base::CString& _strOwnerName);

    // The owner's side when loading: the pack, read from the tree's
    // "AdditionalResource" entry (found anywhere below the root); an invalid
    // handle when the tree has none.
    static CTypedResourceHandle<CResourcePack> ReadFromOwner(CResourceManager& _Manager,
                                                              const Base::CString& _strOwnerName,
                                                              const CAhsNode& _Root);
    // The owner's side when saving: an "AdditionalResource" child of the root
    // for a valid pack that is not empty, nothing otherwise.
    static void WriteToOwner(const CTypedResourceHandle<CResourcePack>& _Pack, CAhsNode& _Root);

    bool IsEmpty() const { return m_Resources.IsEmpty(); }
    void Add(const CResourceHandle& _Resource) { m_Resources.Add(_Resource); }
    const Base::CArray<CResourceHandle>& GetResources() const { return m_Resources; }

private:
    // One reference each, in the order they were added.
    Base::CArray<CResourceHandle> m_Resources;
};

// Loads every file named by the node's children, in order, through the
// manager (at once or deferred, as the manager does), and adds the handles.
void ReadResourcePack(CResourceManager& _Manager, const CTypedResourceHandle<CResourcePack>& _Pack,
                      const CAhsNode& _Node);
// Adds a "Resource" child with the file name of each resource of a pack that
// is not empty.
void WriteResourcePack(const CTypedResourceHandle<CResourcePack>& _Pack, CAhsNode& _Node);

// Both with the running application's resource manager.
void ReadResourcePack(const CTypedResourceHandle<CResourcePack>& _Pack, const CAhsNode& _Node);
} // namespace Engine
