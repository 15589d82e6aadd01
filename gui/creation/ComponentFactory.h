// The registry of creation instructions by type name: builds a component (a
// window with its children) from a type name, and destroys components.
#pragma once

#include <map>
#include <set>

#include "base/CRC32.h"
#include "base/DataNode.h"
#include "gui/creation/GuiCommand.h"

namespace GUI
{
class CWindow;
class CComponentCreationInstructionSet;

// A creation tree: each node holds one command and never owns it; whoever
// registered the tree deletes its commands.
using CCreationNode = Base::CDataNode<CGuiCommand*>;

class CComponentFactory
{
public:
    CComponentFactory() = default;
    ~CComponentFactory();
    CComponentFactory(const CComponentFactory&) = delete;
    CComponentFactory& operator=(const CComponentFactory&) = delete;

    // A one-node tree for every built-in window type.
    bool Init();

    // Stores a copy of the tree's nodes (the commands are shared) unless the
    // name is registered already: the first registration wins, and the result
    // tells the caller whether its commands are now in use here.
    // A set that registers says so: should the factory be cleared first, it
    // deletes that set's commands and tells the set its types are gone.
    bool AddCreationInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                CComponentCreationInstructionSet* _pOwner = nullptr);
    // The stored nodes go; the commands stay with their owner.
    void RemoveCreationInstruction(const Base::CCRCString& _Name);
    // Null when the name is not registered.
    CCreationNode* GetCreationInstruction(const Base::CCRCString& _Name) const;
    bool HasCreationInstruction(const Base::CCRCString& _Name) const;
    size_t GetCreationInstructionCount() const { return m_CreateInstructions.size(); }
    // Deletes every stored tree and each root's command (the built-in and
    // game types own nothing else).
    void Clear();

    // Null when the type is unknown, its build makes no root window or the
    // type leads back to itself through its base types or children.
    CWindow* CreateComponent(const Base::CCRCString& _TypeName, const Base::CCRCString& _ComponentName);
    // Unlinks the window from its parent and deletes it, children first.
    static void DestroyComponent(CWindow* _pWindow);

private:
    static void DestroyTree(CCreationNode* _pRoot);

    std::map<Base::CCRCString, CCreationNode*> m_CreateInstructions;
    std::map<Base::CCRCString, CComponentCreationInstructionSet*> m_Owners;
    // Types whose build is in progress: a type met again inside its own
    // build would recurse for ever.
    std::set<Base::CCRCString> m_TypesInProgress;
};
} // namespace GUI
