/*
 * Keeps a table of window types, each a tree of commands under a hashed name, and builds windows
 * by running a type's tree. A name held by one instruction set can be queued for by others, and
 * the first in the queue takes over when the holder lets go. An outermost build is measured first
 * and refused when it exceeds the limits on windows, nesting or depth. The walk then applies each
 * node's command to one context and hangs each new window under its parent node's. Nodes are the
 * factory's own copies; an owning set deletes its commands before removing a type.
 */
#include "gui/creation/ComponentFactory.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/Assert.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/CreationCommands.h"
#include "gui/creation/GuiCommandContext.h"
#include "gui/core/Window.h"

namespace GUI
{
namespace
{
// The built-in types in registration order, each made by the creation
// command of its own word.
template <class TCommand>
CGuiCommand* MakeBuiltIn(const Base::CCRCString& _Name)
{
    return new TCommand(_Name);
}

// Pairs a built-in type's word with the function that makes its command, so Init can register them
// all in one loop.
struct SBuiltInType
{
    const char* m_szName;
    CGuiCommand* (*m_pMake)(const Base::CCRCString& _Name);
};

const SBuiltInType s_BuiltInTypes[] = {
    {"Button", &MakeBuiltIn<CButtonCreationCommand>},
    {"URLButton", &MakeBuiltIn<CURLButtonCreationCommand>},
    {"RadioButton", &MakeBuiltIn<CRadioButtonCreationCommand>},
    {"CheckBox", &MakeBuiltIn<CCheckBoxCreationCommand>},
    {"Image", &MakeBuiltIn<CImageCreationCommand>},
    {"BackImage", &MakeBuiltIn<CBackImageCreationCommand>},
    {"Form", &MakeBuiltIn<CFormCreationCommand>},
    {"LinkedForm", &MakeBuiltIn<CLinkedFormCreationCommand>},
    {"InputBox", &MakeBuiltIn<CInputBoxCreationCommand>},
    {"MessageBox", &MakeBuiltIn<CMessageBoxCreationCommand>},
    {"PopupForm", &MakeBuiltIn<CPopupFormCreationCommand>},
    {"Text", &MakeBuiltIn<CTextCreationCommand>},
    {"Gauge", &MakeBuiltIn<CGaugeCreationCommand>},
    {"Frame", &MakeBuiltIn<CFrameCreationCommand>},
    {"ScrollableFrame", &MakeBuiltIn<CScrollableFrameCreationCommand>},
    {"Component", &MakeBuiltIn<CComponentCreationCommand>},
    {"SkinDisplay", &MakeBuiltIn<CSkinDisplayCreationCommand>},
    {"Slider", &MakeBuiltIn<CSliderCreationCommand>},
    {"TextBox", &MakeBuiltIn<CTextBoxCreationCommand>},
    {"ScrollBar", &MakeBuiltIn<CScrollBarCreationCommand>},
};

// One build: the windows each node created, so a child attaches to its
// parent node's window whatever the current window is.
class CComponentCreationVisitor
{
public:
    explicit CComponentCreationVisitor(const Base::CCRCString& _ComponentName) : m_ComponentName(_ComponentName) {}

    // Runs one node's command and detects a new window by the context's current window having
    // changed. The walk must be parent first, since a child looks up the window its parent node
    // made.
    bool Visit(CCreationNode* _pNode)
    {
        // Set again for each node, so every command starts from the component's name whatever an
        // earlier one left there.
        m_InnerContext.m_Name = m_ComponentName;
        CWindow* pPrevious = m_InnerContext.m_pCurrentWindow;
        if (_pNode->m_Data != nullptr)
            _pNode->m_Data->ApplyToContext(m_InnerContext);
        CWindow* pCurrent = m_InnerContext.m_pCurrentWindow;
        BASE_ASSERT(m_InnerContext.m_pCurrentWindow);
        if (pCurrent == nullptr || pCurrent == pPrevious)
            // A root that made no window leaves nothing to build on.
            return _pNode->GetParent() != nullptr;
        // Recorded only for nodes that made a window. Children of a node that only set a property
        // therefore find no parent window below.
        m_CreatedWindows[_pNode] = pCurrent;
        // The root's parent is null, which is never a key here, so the root's window falls through
        // and becomes the component.
        const auto oParent = m_CreatedWindows.find(_pNode->GetParent());
        if (oParent != m_CreatedWindows.end())
        {
            oParent->second->AddChildOnEnd(pCurrent);
            return true;
        }
        BASE_ASSERT(!m_pComponent);
        if (m_pComponent != nullptr)
        {
            // A window under a node that made none has nowhere to go; the
            // component built so far stays the result.
            m_CreatedWindows.erase(_pNode);
            // Cleared before the window is destroyed, so the next command does not start from a
            // deleted window.
            m_InnerContext.m_pCurrentWindow = nullptr;
            CComponentFactory::DestroyComponent(pCurrent);
            return true;
        }
        m_pComponent = pCurrent;
        return true;
    }

    CWindow* GetComponent() const { return m_pComponent; }

private:
    // Holds no ownership: the windows belong to the component's tree, which the caller receives
    // or, after an exception, destroys.
    std::map<const CCreationNode*, CWindow*> m_CreatedWindows;
    CWindow* m_pComponent = nullptr;
    // Lives as long as the build and carries the current window from one command to the next.
    CGuiCommandContext m_InnerContext;
    Base::CCRCString m_ComponentName;
};
} // namespace

CComponentFactory::~CComponentFactory()
{
    Clear();
}

bool CComponentFactory::Init()
{
    for (const SBuiltInType& Type : s_BuiltInTypes)
    {
        const Base::CCRCString Name(Type.m_szName);
        // Root is only a temporary holder. The factory copies the node but keeps the same command
        // pointer, so the command is deleted here only when the name was refused.
        CCreationNode Root(Type.m_pMake(Name));
        if (!AddCreationInstruction(Name, Root))
            delete Root.m_Data;
    }
    return true;
}

// Copies the nodes and shares the commands. On false nothing was taken and the caller still has
// the commands to dispose of.
bool CComponentFactory::AddCreationInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                               CComponentCreationInstructionSet* _pOwner,
                                               const Base::CString& _strName)
{
    if (m_CreateInstructions.count(_Name) != 0)
        return false;
    auto* pCopy = new CCreationNode();
    _Root.CopyStructureTo(pCopy, [](CCreationNode* _pDest, const CCreationNode* _pSource) {
        _pDest->m_Data = _pSource->m_Data;
    });
    m_CreateInstructions[_Name] = pCopy;
    // A type without an entry here belongs to the factory itself: no set can queue for its name,
    // and Clear deletes its command without telling anyone.
    if (_pOwner != nullptr)
        m_Owners[_Name] = _pOwner;
    if (!_strName.empty())
        m_Names[_Name] = _strName;
    return true;
}

// Queues a definition only while a different set holds the name. An unregistered name, a built-in
// type or the set's own type gives false, and the commands stay with the caller.
bool CComponentFactory::AddWaitingInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                              CComponentCreationInstructionSet* _pOwner,
                                              const Base::CString& _strName)
{
    const auto oOwner = m_Owners.find(_Name);
    if (_pOwner == nullptr || oOwner == m_Owners.end() || oOwner->second == _pOwner)
        return false;
    // This may create an empty list, but the refusal below needs an entry to match, so no empty
    // list stays behind. HandOver relies on that when it takes the front.
    std::vector<SWaiting>& Waiting = m_Waiting[_Name];
    // A set defining a name twice: its first definition is the one.
    if (std::any_of(Waiting.begin(), Waiting.end(),
                    [_pOwner](const SWaiting& _Entry) { return _Entry.m_pOwner == _pOwner; }))
        return false;
    auto* pCopy = new CCreationNode();
    _Root.CopyStructureTo(pCopy, [](CCreationNode* _pDest, const CCreationNode* _pSource) {
        _pDest->m_Data = _pSource->m_Data;
    });
    Waiting.push_back(SWaiting{_pOwner, pCopy, _strName});
    return true;
}

void CComponentFactory::RemoveWaitingInstruction(const Base::CCRCString& _Name,
                                                 const CComponentCreationInstructionSet* _pOwner)
{
    const auto oWaiting = m_Waiting.find(_Name);
    if (oWaiting == m_Waiting.end())
        return;
    std::vector<SWaiting>& Waiting = oWaiting->second;
    const auto oEntry = std::find_if(Waiting.begin(), Waiting.end(),
                                     [_pOwner](const SWaiting& _Entry) { return _Entry.m_pOwner == _pOwner; });
    if (oEntry == Waiting.end())
        return;
    // The commands go first because they are reached through the nodes that DestroyTree frees.
    // Here the factory deletes them itself, unlike in RemoveCreationInstruction.
    DeleteCommands(oEntry->m_pRoot);
    DestroyTree(oEntry->m_pRoot);
    Waiting.erase(oEntry);
    if (Waiting.empty())
        m_Waiting.erase(oWaiting);
}

// Frees the nodes but not their commands, so an owning set must delete those first, while
// GetCreationInstruction still finds the tree.
void CComponentFactory::RemoveCreationInstruction(const Base::CCRCString& _Name)
{
    const auto oIter = m_CreateInstructions.find(_Name);
    if (oIter == m_CreateInstructions.end())
    {
        Base::Assert(false, "oIter != m_CreateInstructions.End()", "", 0);
        return;
    }
    DestroyTree(oIter->second);
    m_CreateInstructions.erase(oIter);
    // The old owner and text have to go before HandOver writes the successor's; a successor
    // without text would otherwise be reported under the old one.
    m_Owners.erase(_Name);
    m_Names.erase(_Name);
    HandOver(_Name);
}

// Gives a freed name to the set that has waited longest. The waiting tree itself moves into the
// table, without another copy.
void CComponentFactory::HandOver(const Base::CCRCString& _Name)
{
    const auto oWaiting = m_Waiting.find(_Name);
    if (oWaiting == m_Waiting.end())
        return;
    // Copied out, because the erasures below destroy the entry and perhaps its whole list.
    const SWaiting Next = oWaiting->second.front();
    oWaiting->second.erase(oWaiting->second.begin());
    if (oWaiting->second.empty())
        m_Waiting.erase(oWaiting);
    m_CreateInstructions[_Name] = Next.m_pRoot;
    m_Owners[_Name] = Next.m_pOwner;
    if (!Next.m_strName.empty())
        m_Names[_Name] = Next.m_strName;
    // Comes last, when the table already shows the new type. The set moves the name from its
    // waiting to its registered names, so its own Clear will later remove the type.
    Next.m_pOwner->OnWaitingTaken(_Name);
}

// The tree stays the factory's; null for an unknown name.
CCreationNode* CComponentFactory::GetCreationInstruction(const Base::CCRCString& _Name) const
{
    const auto oIter = m_CreateInstructions.find(_Name);
    return oIter != m_CreateInstructions.end() ? oIter->second : nullptr;
}

bool CComponentFactory::HasCreationInstruction(const Base::CCRCString& _Name) const
{
    return m_CreateInstructions.count(_Name) != 0;
}

// Empties the table directly instead of through RemoveCreationInstruction, so no waiting
// definition is promoted on the way.
void CComponentFactory::Clear()
{
    for (auto& [Name, Waiting] : m_Waiting)
    {
        for (const SWaiting& Entry : Waiting)
        {
            Entry.m_pOwner->ForgetWaiting(Name);
            DeleteCommands(Entry.m_pRoot);
            DestroyTree(Entry.m_pRoot);
        }
    }
    m_Waiting.clear();
    while (!m_CreateInstructions.empty())
    {
        const auto oIter = m_CreateInstructions.begin();
        // Copied, since the erase below destroys the key it comes from.
        const Base::CCRCString Name = oIter->first;
        CCreationNode* pRoot = oIter->second;
        m_CreateInstructions.erase(oIter);
        const auto oOwner = m_Owners.find(Name);
        if (oOwner == m_Owners.end())
        {
            delete pRoot->m_Data;
        }
        else
        {
            // A set still alive (a resource held past the GUI) loses its
            // types here and must not reach this factory again.
            oOwner->second->ForgetCreationInstruction(Name);
            m_Owners.erase(oOwner);
            DeleteCommands(pRoot);
        }
        DestroyTree(pRoot);
    }
    m_Names.clear();
}

// Returns a window without parent that the caller owns, or null when the type is unknown, over a
// limit, already being built, or its root made no window.
CWindow* CComponentFactory::CreateComponent(const Base::CCRCString& _TypeName,
                                            const Base::CCRCString& _ComponentName)
{
    const auto oIter = m_CreateInstructions.find(_TypeName);
    if (oIter == m_CreateInstructions.end())
    {
        Base::Assert(false, "oIter != m_CreateInstructions.End()", "", 0);
        return nullptr;
    }
    // The outermost build counts for every nested one, before any window is
    // made: refusing part-way would first spend the time and memory.
    if (m_TypesInProgress.empty() && !CheckWindowCount(_TypeName))
        return nullptr;
    // With A using B and B using A, the builds insert A, then B, and the second insert of A fails,
    // so the recursion ends with null at that point.
    if (!m_TypesInProgress.insert(_TypeName).second)
    {
        Base::AssertMsg(false, "!IsTypeInProgress(_TypeName)",
                        "The creation instruction leads back to its own type", "", 0);
        return nullptr;
    }
    CComponentCreationVisitor Visitor(_ComponentName);
    try
    {
        oIter->second->VisitPreOrder([&Visitor](CCreationNode* _pNode) { return Visitor.Visit(_pNode); });
    }
    catch (...)
    {
        // A fatal case that returns by throwing (tools, tests) leaves no
        // half-built window and no type marked as in progress.
        m_TypesInProgress.erase(_TypeName);
        // Accepts null, the case where the exception came before the root had a window.
        DestroyComponent(Visitor.GetComponent());
        throw;
    }
    // Unmarked once built, so the same type can be used again beside this one; only a use inside
    // itself is refused.
    m_TypesInProgress.erase(_TypeName);
    CWindow* pComponent = Visitor.GetComponent();
    // Applied after all commands, so the caller's name wins over any name they set.
    if (pComponent != nullptr)
        pComponent->SetName(_ComponentName);
    return pComponent;
}

// Exact up to the limit; anything beyond comes back as the limit plus one. A limit of 100 gives
// 101 for 101 windows and for 5000 alike.
uint64_t CComponentFactory::CountWindows(const Base::CCRCString& _TypeName, uint64_t _uLimit) const
{
    CBuildSizes Counted;
    return MeasureBuild(_TypeName, _uLimit, Counted).m_uWindows;
}

// Walks the types depth first with its own stack instead of recursion. If A's root uses B and a
// line under it uses C, each building one window, A gets 1 + 1 windows, nesting 2, and depth max(0
// + 1, 1 + 1) = 2. Results in _Counted are capped by _uLimit, so share the map only between calls
// with the same limit and an unchanged table. Once the count is over the limit, nesting and depth
// may be incomplete.
CComponentFactory::SBuildSize CComponentFactory::MeasureBuild(const Base::CCRCString& _TypeName, uint64_t _uLimit,
                                                              CBuildSizes& _Counted) const
{
    // One frame per type whose measure is under way, innermost last: what
    // it builds itself, the types it still has to take in (each with the
    // depth of the window its build goes under), and their sum.
    struct SUse
    {
        Base::CCRCString m_Name;
        size_t m_uUnder = 0;
    };
    struct SFrame
    {
        Base::CCRCString m_Name;
        // Relative to the type that uses this one, not to the whole build; 0 means its outermost
        // window.
        size_t m_uUnder = 0;
        std::vector<SUse> m_Uses;
        size_t m_uNext = 0;
        // Starts with the type's own windows and grows as each used type is finished.
        SBuildSize m_Size;
    };
    std::vector<SFrame> Frames;
    std::set<Base::CCRCString> InProgress;
    // Scans one type's own nodes and lists the types it uses without entering them. The name must
    // be in the table, which Known checks first.
    auto Open = [&](const Base::CCRCString& _Name, size_t _uUnder) {
        SFrame Frame;
        Frame.m_Name = _Name;
        Frame.m_uUnder = _uUnder;
        Frame.m_Size.m_uNesting = 1;
        // Each node with the depth of the window its own window goes under.
        // A node that makes no window adds no level: counting its children
        // at that depth can only overstate the tree.
        std::vector<std::pair<const CCreationNode*, size_t>> Pending{{m_CreateInstructions.at(_Name), 0}};
        while (!Pending.empty())
        {
            const auto [pNode, uUnder] = Pending.back();
            Pending.pop_back();
            size_t uChildrenUnder = uUnder;
            if (const auto* pGeneric = Base::DynamicCast<CGenericCreationCommand>(pNode->m_Data))
            {
                // The window itself is counted later, with the used type's size. Child nodes hang
                // under that type's outermost window, hence one level down however deep its inside
                // goes.
                Frame.m_Uses.push_back({pGeneric->GetTypeName(), uUnder});
                uChildrenUnder = uUnder + 1;
            }
            else if (Base::DynamicCast<CCreationCommand>(pNode->m_Data) != nullptr)
            {
                // Capped one past the limit, which is enough to show that it was exceeded.
                Frame.m_Size.m_uWindows = std::min(Frame.m_Size.m_uWindows + 1, _uLimit + 1);
                uChildrenUnder = uUnder + 1;
                Frame.m_Size.m_uDepth = std::max(Frame.m_Size.m_uDepth, uChildrenUnder);
            }
            // Pushed last to first, so that popping from the back takes the children in sibling
            // order.
            for (const CCreationNode* pChild = pNode->GetLastChild(); pChild != nullptr;
                 pChild = pChild->GetPreviousSibling())
                Pending.emplace_back(pChild, uChildrenUnder);
        }
        InProgress.insert(_Name);
        Frames.push_back(std::move(Frame));
    };
    // Unknown types and cycles build nothing: the build itself reports them.
    auto Known = [&](const Base::CCRCString& _Name) {
        return m_CreateInstructions.count(_Name) != 0 && InProgress.count(_Name) == 0;
    };
    // Nesting counts the using type as one more level, while depth starts at the window the part
    // goes under: a part 3 deep under level 2 reaches 5.
    auto AddTo = [&](SBuildSize& _Sum, const SBuildSize& _Part, size_t _uUnder) {
        _Sum.m_uWindows = std::min(_Sum.m_uWindows + _Part.m_uWindows, _uLimit + 1);
        _Sum.m_uNesting = std::max(_Sum.m_uNesting, _Part.m_uNesting + 1);
        _Sum.m_uDepth = std::max(_Sum.m_uDepth, _uUnder + _Part.m_uDepth);
    };
    if (const auto oCounted = _Counted.find(_TypeName); oCounted != _Counted.end())
        return oCounted->second;
    if (!Known(_TypeName))
        return SBuildSize();
    Open(_TypeName, 0);
    SBuildSize Result;
    while (!Frames.empty())
    {
        SFrame& Frame = Frames.back();
        // Each type is measured once however often it is used, and the sum
        // stops just past the window limit, so the measure stays quick.
        const bool bOver = Frame.m_Size.m_uWindows > _uLimit;
        if (!bOver && Frame.m_uNext < Frame.m_Uses.size())
        {
            // A copy, because Open adds a frame and may move the others, after which Frame must
            // not be touched. The loop fetches it anew.
            const SUse Used = Frame.m_Uses[Frame.m_uNext++];
            if (const auto oCounted = _Counted.find(Used.m_Name); oCounted != _Counted.end())
                AddTo(Frame.m_Size, oCounted->second, Used.m_uUnder);
            else if (Known(Used.m_Name))
                Open(Used.m_Name, Used.m_uUnder);
            continue;
        }
        // These are copied because pop_back destroys the frame, and the sum then goes to the frame
        // below it.
        const SBuildSize Size = Frame.m_Size;
        const Base::CCRCString Name = Frame.m_Name;
        const size_t uUnder = Frame.m_uUnder;
        InProgress.erase(Name);
        Frames.pop_back();
        // Recorded even when over the limit. Added to the using type it puts that one over as
        // well, so the outer frames close without measuring their remaining uses.
        _Counted[Name] = Size;
        if (Frames.empty())
            Result = Size;
        else
            AddTo(Frames.back().m_Size, Size, uUnder);
    }
    return Result;
}

bool CComponentFactory::CheckWindowCount(const Base::CCRCString& _TypeName) const
{
    CBuildSizes Counted;
    return CheckWindowCount(_TypeName, Counted);
}

// Checks against the factory's own limits, reporting the first one exceeded. The window count is
// tested first, as an exceeded count leaves the other two figures incomplete. Callers checking
// several types pass one map, so shared parts are measured once.
bool CComponentFactory::CheckWindowCount(const Base::CCRCString& _TypeName, CBuildSizes& _Counted,
                                         const Base::CString& _strFile) const
{
    const SBuildSize Size = MeasureBuild(_TypeName, m_uMaxWindowsPerBuild, _Counted);
    if (Size.m_uWindows <= m_uMaxWindowsPerBuild && Size.m_uNesting <= MaxTypeNesting &&
        Size.m_uDepth <= MaxWindowDepth)
        return true;
    const Base::CString strFrom = _strFile.empty() ? Base::CString() : " in " + _strFile;
    if (Size.m_uWindows > m_uMaxWindowsPerBuild)
    {
        const Base::CString strMessage = "The creation instruction '" + GetTypeText(_TypeName) + "' builds more than " +
                                         Base::ConvertToString(m_uMaxWindowsPerBuild) + " windows" + strFrom;
        Base::AssertMsg(false, "CountWindows(_TypeName) <= m_uMaxWindowsPerBuild", strMessage.c_str(), "", 0);
        return false;
    }
    if (Size.m_uNesting > MaxTypeNesting)
    {
        const Base::CString strMessage = "The creation instruction '" + GetTypeText(_TypeName) +
                                         "' nests types more than " + Base::ConvertToString(uint64_t(MaxTypeNesting)) +
                                         " deep" + strFrom;
        Base::AssertMsg(false, "NestingDepth(_TypeName) <= MaxTypeNesting", strMessage.c_str(), "", 0);
        return false;
    }
    const Base::CString strMessage = "The creation instruction '" + GetTypeText(_TypeName) +
                                     "' builds windows more than " + Base::ConvertToString(uint64_t(MaxWindowDepth)) +
                                     " deep" + strFrom;
    Base::AssertMsg(false, "TreeDepth(_TypeName) <= MaxWindowDepth", strMessage.c_str(), "", 0);
    return false;
}

// Without a recorded text only the hash is left to show, padded to eight digits: a value of 0x2A
// reads 0x0000002A.
Base::CString CComponentFactory::GetTypeText(const Base::CCRCString& _TypeName) const
{
    const auto oName = m_Names.find(_TypeName);
    if (oName != m_Names.end())
        return oName->second;
    return Base::CString::Format("0x%08X", _TypeName.GetValue());
}

// Children go before their parent because a window's destructor leaves them alone. Each nested
// call detaches its window first, which is what moves the loop on to the next child.
void CComponentFactory::DestroyComponent(CWindow* _pWindow)
{
    if (_pWindow == nullptr)
        return;
    if (_pWindow->GetParent() != nullptr)
        _pWindow->GetParent()->RemoveChild(_pWindow);
    while (_pWindow->GetFirstChild() != nullptr)
        DestroyComponent(_pWindow->GetFirstChild());
    delete _pWindow;
}

void CComponentFactory::DeleteCommands(CCreationNode* _pRoot)
{
    _pRoot->VisitPreOrder([](CCreationNode* _pNode) {
        delete _pNode->m_Data;
        // Nulled so that the nodes stay usable and a second pass deletes nothing twice.
        _pNode->m_Data = nullptr;
        return true;
    });
}

// Frees nodes only; commands still wanted gone must be deleted before, as nothing leads to them
// afterwards.
void CComponentFactory::DestroyTree(CCreationNode* _pRoot)
{
    _pRoot->DestroyChildren();
    delete _pRoot;
}
} // namespace GUI
