// The registry of creation instructions by type name: builds a component (a
// window with its children) from a type name, and destroys components.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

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
    // The most windows one build may make, nested types included: creation
    // instructions are data, and ten children of ten children... would
    // otherwise build millions.
    static constexpr uint64_t DefaultMaxWindowsPerBuild = 100000;
    // The most builds one build may nest (a type built on a type, or holding
    // a child of a type, and so on): each is a level of the stack.
    static constexpr size_t MaxTypeNesting = 256;
    // The deepest a window tree may go, its top window counted as 1: a
    // window's layout walks all its ancestors and its visible rectangle works
    // each ancestor's position out from the top, so a tree costs the square
    // of its depth on every change and its cube to draw and point at. The
    // shipped interface goes a handful of windows deep.
    static constexpr size_t MaxWindowDepth = 64;

    // What a build of a type would make: its windows (up to one past the
    // limit asked), how deep its builds nest and how deep its windows go.
    struct SBuildSize
    {
        uint64_t m_uWindows = 0;
        size_t m_uNesting = 0;
        size_t m_uDepth = 0;
    };
    using CBuildSizes = std::map<Base::CCRCString, SBuildSize>;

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
    // _strName, the name's text when known, is what reports call the type.
    bool AddCreationInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                CComponentCreationInstructionSet* _pOwner = nullptr,
                                const Base::CString& _strName = Base::CString());
    // A set's definition of a name another set registered first waits here
    // (a copy of its nodes, the set's commands shared): when that set lets
    // the name go, the set that has waited longest takes it, so a look
    // replacing another keeps the window types both define. False, and
    // nothing kept, when no other set registered the name.
    bool AddWaitingInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                               CComponentCreationInstructionSet* _pOwner, const Base::CString& _strName);
    // The set's waiting definition goes, its commands with it.
    void RemoveWaitingInstruction(const Base::CCRCString& _Name, const CComponentCreationInstructionSet* _pOwner);
    // The stored nodes go; the commands stay with their owner. A definition
    // waiting for the name takes its place.
    void RemoveCreationInstruction(const Base::CCRCString& _Name);
    // Null when the name is not registered.
    CCreationNode* GetCreationInstruction(const Base::CCRCString& _Name) const;
    bool HasCreationInstruction(const Base::CCRCString& _Name) const;
    size_t GetCreationInstructionCount() const { return m_CreateInstructions.size(); }
    // Deletes every stored tree and each root's command (the built-in and
    // game types own nothing else).
    void Clear();

    // Null when the type is unknown, its build makes no root window, the
    // type leads back to itself through its base types or children, or it
    // would make more windows than the limit, nest deeper than
    // MaxTypeNesting or make a tree deeper than MaxWindowDepth (refused
    // before any is made).
    CWindow* CreateComponent(const Base::CCRCString& _TypeName, const Base::CCRCString& _ComponentName);
    // Unlinks the window from its parent and deletes it, children first.
    static void DestroyComponent(CWindow* _pWindow);

    void SetMaxWindowsPerBuild(uint64_t _uMax) { m_uMaxWindowsPerBuild = _uMax; }
    uint64_t GetMaxWindowsPerBuild() const { return m_uMaxWindowsPerBuild; }
    // The windows a build of the type would make at most (every node of its
    // tree, nested types expanded), counted up to one past _uLimit.
    uint64_t CountWindows(const Base::CCRCString& _TypeName, uint64_t _uLimit) const;
    // True when a build of the type stays within the window limit,
    // MaxTypeNesting and MaxWindowDepth; otherwise reports the type (and
    // _strFile, the file it comes from, when given) and answers false.
    bool CheckWindowCount(const Base::CCRCString& _TypeName) const;
    // The same for several types in turn, sharing what each count found:
    // a file's types that build on one another are each counted once, not
    // once for every type above them.
    bool CheckWindowCount(const Base::CCRCString& _TypeName, CBuildSizes& _Counted,
                          const Base::CString& _strFile = Base::CString()) const;
    // What a build of the type would make, sharing what earlier measures
    // found; nothing for an unknown type. Measured without recursion: a
    // long chain of types in a file must not exhaust the stack here.
    SBuildSize MeasureBuild(const Base::CCRCString& _TypeName, uint64_t _uLimit, CBuildSizes& _Counted) const;
    // The name's text as registered, or its CRC in hexadecimal.
    Base::CString GetTypeText(const Base::CCRCString& _TypeName) const;

private:
    struct SWaiting
    {
        CComponentCreationInstructionSet* m_pOwner;
        CCreationNode* m_pRoot;
        Base::CString m_strName;
    };

    static void DestroyTree(CCreationNode* _pRoot);
    static void DeleteCommands(CCreationNode* _pRoot);
    // The longest waiting definition of a name just let go takes it.
    void HandOver(const Base::CCRCString& _Name);

    std::map<Base::CCRCString, CCreationNode*> m_CreateInstructions;
    std::map<Base::CCRCString, CComponentCreationInstructionSet*> m_Owners;
    std::map<Base::CCRCString, Base::CString> m_Names;
    // Per name, the definitions waiting for it, the earliest first.
    std::map<Base::CCRCString, std::vector<SWaiting>> m_Waiting;
    // Types whose build is in progress: a type met again inside its own
    // build would recurse for ever.
    std::set<Base::CCRCString> m_TypesInProgress;
    uint64_t m_uMaxWindowsPerBuild = DefaultMaxWindowsPerBuild;
};
} // namespace GUI
