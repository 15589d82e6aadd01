#include "base/CommandInterpreter.h"

#include "base/CommandFactorySet.h"
#include "base/Logger.h"

namespace Base
{
namespace
{
// The registry's factory of that name, without a report.
CCommandFactory* FindFactory(const CCRCString& _Name)
{
    const auto oIter = CommandsFactories().find(_Name);
    return oIter != CommandsFactories().end() ? oIter->second : nullptr;
}
} // namespace

CCommandFactoryMap& CommandsFactories()
{
    static CCommandFactoryMap s_Factories;
    return s_Factories;
}

CCommandInterpreter::~CCommandInterpreter()
{
    ReleaseQueuedCommands();
}

bool CCommandInterpreter::Init()
{
    m_LogSystem = CLogger::GetInstance().AddSystem("Command interpreter");
    return true;
}

void CCommandInterpreter::Release()
{
    // The factories stay: each belongs to the layer that registered it.
    ReleaseQueuedCommands();
}

void CCommandInterpreter::AddCommandFactory(CCommandFactory* _pFactory)
{
    if (_pFactory == nullptr)
    {
        AssertMsg(false, "_pFactory != NULL", "Try to add NULL CommandFactory", "", 0);
        return;
    }
    CommandsFactories()[_pFactory->GetName()] = _pFactory;
}

CCommandFactory* CCommandInterpreter::GetCommandFactory(const CCRCString& _type)
{
    // Looked up without operator[], which would leave an empty entry behind.
    const auto oIter = CommandsFactories().find(_type);
    AssertMsg(oIter != CommandsFactories().end(),
              "CommandsFactories().Find(_type) != CommandsFactories().End()",
              "cannot find command factory", "", 0);
    return oIter != CommandsFactories().end() ? oIter->second : nullptr;
}

void CCommandInterpreter::RemoveCommandFactory(const CCRCString& _Name)
{
    const auto oIter = CommandsFactories().find(_Name);
    if (oIter == CommandsFactories().end())
    {
        AssertMsg(false, "oIter != CommandsFactories().End()",
                  "Trying to remove a command factory that does not exist", "", 0);
        return;
    }
    CommandsFactories().erase(oIter);
}

void CCommandInterpreter::DeleteCommandFactory(const CCRCString& _Name)
{
    const auto oIter = CommandsFactories().find(_Name);
    if (oIter == CommandsFactories().end())
        return;
    CCommandFactory* pFactory = oIter->second;
    CommandsFactories().erase(oIter);
    if (CCommandFactorySet::IsOwned(pFactory))
    {
        // Its set deletes it at the layer's release; deleting it here too
        // would free it twice.
        AssertMsg(false, "!CCommandFactorySet::IsOwned(pFactory)",
                  "This command factory belongs to a layer; only taken out of the registry", "", 0);
        return;
    }
    delete pFactory;
}

CCommand* CCommandInterpreter::CreateCommandFromText(const CString& _strText)
{
    CArray<CString> paramsArray;
    _strText.Split(" ", paramsArray);
    if (paramsArray.IsEmpty())
    {
        AssertMsg(false, "paramsArray.GetSize()", "An empty command has been pushed!", "", 0);
        return nullptr;
    }
    const CCRCString Name(paramsArray[0]);
    CCommandFactory* pFactory = FindFactory(Name);
    if (pFactory == nullptr)
    {
        CLogger::GetInstance().Log("Command " + _strText + " does not exist", LogLevel::Warning,
                                   m_LogSystem);
        return nullptr;
    }
    CCommand* pCommand = pFactory->CreateCommand(Name);
    if (pCommand == nullptr)
        return nullptr;
    paramsArray.RemoveAt(0);
    try
    {
        pCommand->SetParams(paramsArray);
    }
    catch (...)
    {
        // A parameter the command refuses (a number that is no number) ends
        // the command before anyone holds it.
        pFactory->ReleaseCommand(pCommand);
        throw;
    }
    return pCommand;
}

void CCommandInterpreter::PushCommand(const CString& _strCommand)
{
    AssertMsg(_strCommand != "", "_strCommand != \"\"", "You cannot push an empty command", "", 0);
    CCommand* pCommand = CreateCommandFromText(_strCommand);
    if (pCommand != nullptr)
        m_Commands.push_back(pCommand);
}

bool CCommandInterpreter::ExecuteCommand(const CString& _strText)
{
    CCommand* pCommand = CreateCommandFromText(_strText);
    if (pCommand == nullptr)
        return false;
    return RunCommand(pCommand);
}

bool CCommandInterpreter::Update(float /*_fDeltaTime*/)
{
    if (m_Commands.empty())
        return true;
    // Off the queue before it runs: the command may push others.
    CCommand* pCommand = m_Commands.front();
    m_Commands.pop_front();
    return RunCommand(pCommand);
}

bool CCommandInterpreter::RunCommand(CCommand* _pCommand)
{
    bool bResult = false;
    try
    {
        bResult = _pCommand->Execute();
    }
    catch (...)
    {
        // A command that fails by throwing is still handed back, not leaked.
        DisposeOfCommand(_pCommand);
        throw;
    }
    _pCommand->OnExecuted();
    DisposeOfCommand(_pCommand);
    return bResult;
}

void CCommandInterpreter::DisposeOfCommand(CCommand* _pCommand)
{
    // A command whose factory has already gone (a subsystem that shut down
    // before the interpreter) is deleted here rather than leaked.
    CCommandFactory* pFactory = FindFactory(_pCommand->GetName());
    if (pFactory != nullptr)
        pFactory->ReleaseCommand(_pCommand);
    else
        delete _pCommand;
}

void CCommandInterpreter::ReleaseQueuedCommands()
{
    while (!m_Commands.empty())
    {
        CCommand* pCommand = m_Commands.front();
        m_Commands.pop_front();
        DisposeOfCommand(pCommand);
    }
}
} // namespace Base
