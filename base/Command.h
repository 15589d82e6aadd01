// Text commands: a CCommand subclass does one kind of work from a list of
// word parameters, and a CCommandFactory registered under the command's name
// makes and disposes of commands of that kind (see CommandInterpreter.h).
#pragma once

#include "base/Array.h"
#include "base/CRC32.h"
#include "base/String.h"
#include "base/TypeInfo.h"

namespace Base
{
class CCommand
{
    BASE_DECLARE_ROOT_TYPE(CCommand)
public:
    explicit CCommand(const CCRCString& _Name) : m_Name(_Name) {}
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // The words after the command's name; the command keeps what it needs.
    virtual void SetParams(const CArray<CString>& _Params) = 0;
    // Called once, right after Execute.
    virtual void OnExecuted() = 0;
    // Does the work; false when it failed.
    virtual bool Execute() = 0;
    // Reverts Execute; the interpreter keeps no history and never calls it.
    virtual void Undo() = 0;
    virtual ~CCommand() = default;

    const CCRCString& GetName() const { return m_Name; }

private:
    CCRCString m_Name;
};

class CCommandFactory
{
    BASE_DECLARE_ROOT_TYPE(CCommandFactory)
public:
    // _Name is the name of the command kind, the factory's registry key.
    explicit CCommandFactory(const CCRCString& _Name) : m_Name(_Name) {}
    virtual ~CCommandFactory() = default;
    CCommandFactory(const CCommandFactory&) = delete;
    CCommandFactory& operator=(const CCommandFactory&) = delete;

    virtual CCommand* CreateCommand(const CCRCString& _Name) = 0;
    // Disposes of a command this factory made.
    virtual void ReleaseCommand(CCommand* _pCommand) = 0;

    const CCRCString& GetName() const { return m_Name; }

private:
    CCRCString m_Name;
};
} // namespace Base
