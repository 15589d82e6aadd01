#include "gui/creation/ComponentCreationInstructionSet.h"

#include <map>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/core/GuiManager.h"

namespace GUI
{
namespace
{
const Engine::CResourceTypeRow kCreationInstructionsRow = {
    "ahszrcci", Engine::ResourceEncoding::Ascii, "ahs", "zrcci", 1, true,
    &Engine::NewLoaderFactory<CComponentCreationInstructionsLoaderFactory>, nullptr};

CComponentFactory* GetComponentFactory()
{
    CGuiManager* pManager = GetGuiManager();
    return pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
}

void DeleteCommands(CCreationNode& _Root)
{
    _Root.VisitPreOrder([](CCreationNode* _pNode) {
        delete _pNode->m_Data;
        _pNode->m_Data = nullptr;
        return true;
    });
}

// The command text of one line, or empty when the line lacks the words it
// needs (reported). A line directly under the root is read as a type line
// whatever its word.
Base::CString CommandText(const Engine::CAhsNode& _Node, bool _bTypeLine)
{
    const Base::CCRCString Name(_Node.GetName());
    const bool bType = _bTypeLine || Name == Base::CCRCString("Type");
    if (!bType && Name != Base::CCRCString("Child"))
        return _Node.GetName() + " " + _Node.GetValue();
    Base::CArray<Base::CString> params;
    _Node.GetValue().Split(" ", params);
    if (bType)
    {
        BASE_ASSERT(params.GetSize() >= 2);
        return params.GetSize() >= 2 ? "GenericCreationCommand " + params[1] : Base::CString();
    }
    BASE_ASSERT(params.GetSize() == 2);
    return params.GetSize() >= 2 ? "GenericCreationCommand " + params[0] + " " + params[1] : Base::CString();
}

CGuiCommand* CreateCommandFromNode(CGuiCommandInterpreter& _Interpreter, const Engine::CAhsNode& _Node,
                                   const Base::CString& _strResourceName, bool _bTypeLine = false)
{
    const Base::CString strText = CommandText(_Node, _bTypeLine);
    CGuiCommand* pCommand = strText.empty() ? nullptr : _Interpreter.CreateGuiCommand(strText);
    if (pCommand == nullptr)
    {
        const Base::CString strMessage = "Unknown GUI Property or command '" + _Node.GetName() + "' " +
                                         _Node.GetValue() + " in " + _strResourceName;
        Base::AssertMsg(false, "pCommand", strMessage.c_str(), "", 0);
    }
    return pCommand;
}

// The tree of one "Type" node, built without recursion so deep nesting in a
// file cannot exhaust the stack. False when the type line itself is refused.
bool BuildTree(CGuiCommandInterpreter& _Interpreter, const Engine::CAhsNode& _TypeNode,
               const Base::CString& _strResourceName, CCreationNode& _Root)
{
    _Root.m_Data = CreateCommandFromNode(_Interpreter, _TypeNode, _strResourceName, true);
    if (_Root.m_Data == nullptr)
        return false;
    std::vector<std::pair<const Engine::CAhsNode*, CCreationNode*>> Pending{{&_TypeNode, &_Root}};
    while (!Pending.empty())
    {
        const auto [pSource, pDest] = Pending.back();
        Pending.pop_back();
        for (const Engine::CAhsNode* pLine = pSource->GetFirstChild(); pLine != nullptr;
             pLine = pLine->GetNextSibling())
        {
            CGuiCommand* pCommand = CreateCommandFromNode(_Interpreter, *pLine, _strResourceName);
            if (pCommand == nullptr)
                continue;
            auto* pNode = new CCreationNode(pCommand);
            pDest->AddChildOnEnd(pNode);
            Pending.emplace_back(pLine, pNode);
        }
    }
    return true;
}
} // namespace

void CComponentCreationInstructionSet::AddCreationInstruction(const Base::CCRCString& _Name,
                                                              const CCreationNode& _Root, const Base::CString& _strName)
{
    CComponentFactory* pFactory = m_pFactory != nullptr ? m_pFactory : GetComponentFactory();
    BASE_ASSERT(pFactory);
    if (pFactory != nullptr && pFactory->AddCreationInstruction(_Name, _Root, this, _strName))
    {
        m_pFactory = pFactory;
        m_InstructionNames.insert(_Name);
        return;
    }
    if (pFactory != nullptr && pFactory->AddWaitingInstruction(_Name, _Root, this, _strName))
    {
        m_pFactory = pFactory;
        m_WaitingNames.insert(_Name);
        return;
    }
    // Not taken: the commands are this set's alone.
    CCreationNode& Root = const_cast<CCreationNode&>(_Root);
    DeleteCommands(Root);
}

void CComponentCreationInstructionSet::RemoveCreationInstruction(const Base::CCRCString& _Name)
{
    CCreationNode* pRoot = m_pFactory != nullptr && m_InstructionNames.count(_Name) != 0
                               ? m_pFactory->GetCreationInstruction(_Name)
                               : nullptr;
    if (pRoot == nullptr)
        return;
    DeleteCommands(*pRoot);
    m_pFactory->RemoveCreationInstruction(_Name);
    m_InstructionNames.erase(_Name);
}

void CComponentCreationInstructionSet::Clear()
{
    // Its waiting definitions first: none may be handed to it while it goes.
    for (const Base::CCRCString& Name : m_WaitingNames)
        m_pFactory->RemoveWaitingInstruction(Name, this);
    m_WaitingNames.clear();
    for (const Base::CCRCString& Name : m_InstructionNames)
    {
        CCreationNode* pRoot = m_pFactory->GetCreationInstruction(Name);
        if (pRoot == nullptr)
            continue;
        DeleteCommands(*pRoot);
        m_pFactory->RemoveCreationInstruction(Name);
    }
    m_InstructionNames.clear();
}

Engine::CResourceHandle CComponentCreationInstructionsLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CComponentCreationInstructionSet>(_strName);
}

void CComponentCreationInstructionsLoader::Load(const Engine::CResourceHandle& _Resource,
                                                Base::CStreamReader& _Reader, uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CComponentCreationInstructionSet> Set(_Resource);
    if (Set.Get() == nullptr)
        return;
    CGuiManager* pManager = GetGuiManager();
    CGuiCommandInterpreter* pInterpreter = pManager != nullptr ? pManager->GetCommandInterpreter() : nullptr;
    BASE_ASSERT(pInterpreter);
    if (pInterpreter == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Base::CString& strResourceName = _Resource.GetResource()->GetName();
    for (const Engine::CAhsNode* pType = Document.GetRoot()->GetFirstChild(); pType != nullptr;
         pType = pType->GetNextSibling())
    {
        Base::AssertMsg(Base::CCRCString(pType->GetName()) == Base::CCRCString("Type"),
                        "pNode->GetName() == CComponentCreationInstructionStructure::TypeKeyName()", "", "", 0);
        Base::CArray<Base::CString> params;
        pType->GetValue().Split(" ", params);
        CCreationNode Root;
        bool bBuilt = false;
        try
        {
            bBuilt = BuildTree(*pInterpreter, *pType, strResourceName, Root);
        }
        catch (...)
        {
            // A fatal line (a word of another kind of command) that returns
            // by throwing leaves nothing of the tree behind.
            DeleteCommands(Root);
            Root.DestroyChildren();
            throw;
        }
        // A type line without a name and a base registers nothing (reported
        // while its command was made).
        if (!bBuilt || params.GetSize() < 2)
        {
            DeleteCommands(Root);
            Root.DestroyChildren();
            continue;
        }
        Set->AddCreationInstruction(Base::CCRCString(params[0]), Root, params[0]);
        Root.DestroyChildren();
    }
    // Types may use types further down the file: each is counted once all
    // are in, and one that would build too many windows is refused now, with
    // its report, rather than at its first use.
    CComponentFactory* pFactory = GetComponentFactory();
    if (pFactory == nullptr)
        return;
    // All are counted before any goes, so a type's count never depends on
    // which of its parts were refused first.
    std::vector<Base::CCRCString> Refused;
    CComponentFactory::CBuildSizes Counted;
    // Types nested too deep come in chains, each type on the next, and many
    // types may hold one too deep a tree: each kind is told once for the
    // file, by the worst type.
    struct STooDeep
    {
        size_t m_uCount = 0;
        Base::CCRCString m_Worst;
        size_t m_uWorst = 0;

        void Add(const Base::CCRCString& _Name, size_t _uDepth)
        {
            ++m_uCount;
            if (_uDepth > m_uWorst)
            {
                m_Worst = _Name;
                m_uWorst = _uDepth;
            }
        }
    };
    STooDeep Nested;
    STooDeep Tall;
    for (const Base::CCRCString& Name : Set->GetInstructionNames())
    {
        const CComponentFactory::SBuildSize Size =
            pFactory->MeasureBuild(Name, pFactory->GetMaxWindowsPerBuild(), Counted);
        if (Size.m_uNesting > CComponentFactory::MaxTypeNesting)
        {
            Nested.Add(Name, Size.m_uNesting);
            Refused.push_back(Name);
        }
        else if (Size.m_uDepth > CComponentFactory::MaxWindowDepth &&
                 Size.m_uWindows <= pFactory->GetMaxWindowsPerBuild())
        {
            Tall.Add(Name, Size.m_uDepth);
            Refused.push_back(Name);
        }
        else if (!pFactory->CheckWindowCount(Name, Counted, strResourceName))
            Refused.push_back(Name);
    }
    auto Tell = [&](const STooDeep& _TooDeep, const char* _szWhat, size_t _uLimit, const char* _szCondition) {
        if (_TooDeep.m_uCount == 0)
            return;
        const Base::CString strMessage = "The creation instruction '" + pFactory->GetTypeText(_TooDeep.m_Worst) +
                                         "' " + _szWhat + " more than " + Base::ConvertToString(uint64_t(_uLimit)) +
                                         " deep in " + strResourceName + " (" +
                                         Base::ConvertToString(uint64_t(_TooDeep.m_uCount)) + " such types refused)";
        Base::AssertMsg(false, _szCondition, strMessage.c_str(), "", 0);
    };
    Tell(Nested, "nests types", CComponentFactory::MaxTypeNesting, "NestingDepth(_TypeName) <= MaxTypeNesting");
    Tell(Tall, "builds windows", CComponentFactory::MaxWindowDepth, "TreeDepth(_TypeName) <= MaxWindowDepth");
    for (const Base::CCRCString& Name : Refused)
        Set->RemoveCreationInstruction(Name);
}

const Engine::CResourceTypeRow& GetCreationInstructionsLoaderType()
{
    return kCreationInstructionsRow;
}
} // namespace GUI
