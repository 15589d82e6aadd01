// Turns one-line texts ("Name word word ...") into commands through the
// process-wide registry of command factories, and runs the queued ones one
// per update. The application keeps one under its main actor; the GUI has its
// own subclass. Each layer registers its factories through a
// CCommandFactorySet that its release step empties.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Command.h"
#include "base/String.h"

namespace Base
{
// Ordered by the name's CRC. The registry only points at factories: a set
// (CommandFactorySet.h) owns those its layer registered, and whoever added
// one by hand deletes it (DeleteCommandFactory does both steps).
using CCommandFactoryMap = std::map<CCRCString, CCommandFactory*>;
CCommandFactoryMap& CommandsFactories();

class CCommandInterpreter : public CActor
{
    BASE_DECLARE_TYPE(CCommandInterpreter, CActor)
public:
    CCommandInterpreter() = default;
    // Hands back what is still queued when Release did not run.
    ~CCommandInterpreter() override;

    // Runs at most one queued command and returns its result, or true when
    // nothing was queued. The interpreter has no states nor children to run.
    bool Update(float _fDeltaTime) override;

    // Registers the "Command interpreter" log system.
    virtual bool Init();
    // Hands the queued commands back unrun. The factories stay registered:
    // they belong to the layers that brought them.
    virtual void Release();

    // An existing entry of the same name is replaced (its factory is not deleted).
    static void AddCommandFactory(CCommandFactory* _pFactory);
    // Null, with a report, when no factory has that name; the registry is unchanged.
    static CCommandFactory* GetCommandFactory(const CCRCString& _type);
    // The factory is not deleted: its owner does that.
    static void RemoveCommandFactory(const CCRCString& _Name);
    // Takes the factory of that name out of the registry and deletes it;
    // nothing happens when none is registered. A factory a set owns is only
    // taken out, with a report: its set deletes it.
    static void DeleteCommandFactory(const CCRCString& _Name);

    // A new command with its parameters set, or null (empty text, unknown
    // name). What the command's SetParams throws passes, the command handed
    // back to its factory.
    CCommand* CreateCommandFromText(const CString& _strText);
    void PushCommand(const CString& _strCommand);
    // Creates and runs the command at once; false when there was none.
    bool ExecuteCommand(const CString& _strText);

    size_t GetQueuedCount() const { return m_Commands.size(); }
    uint32_t GetLogSystem() const { return m_LogSystem; }

private:
    static bool RunCommand(CCommand* _pCommand);
    static void DisposeOfCommand(CCommand* _pCommand);
    void ReleaseQueuedCommands();

    std::deque<CCommand*> m_Commands;
    uint32_t m_LogSystem = 0;
};
} // namespace Base
