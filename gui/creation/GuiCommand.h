// The bases of every GUI command: a creation or property command applies
// itself to the command context that the interpreter builds a tree of windows
// in; its factory is registered under the command's word.
#pragma once

#include "base/Command.h"

namespace GUI
{
class CGuiCommandContext;

class CGuiCommand : public Base::CCommand
{
    BASE_DECLARE_TYPE(CGuiCommand, Base::CCommand)
public:
    explicit CGuiCommand(const Base::CCRCString& _Name) : Base::CCommand(_Name) {}

    // False when the command cannot apply to the context as it stands.
    virtual bool ApplyToContext(CGuiCommandContext& _Context) = 0;
};

class CGuiCommandFactory : public Base::CCommandFactory
{
    BASE_DECLARE_TYPE(CGuiCommandFactory, Base::CCommandFactory)
public:
    explicit CGuiCommandFactory(const Base::CCRCString& _Name) : Base::CCommandFactory(_Name) {}
};

// The factory of one GUI command class: a new command carrying the name it
// is asked for; disposing deletes it.
template <class TCommand>
class TGuiCommandFactory : public CGuiCommandFactory
{
public:
    explicit TGuiCommandFactory(const Base::CCRCString& _Name) : CGuiCommandFactory(_Name) {}
    Base::CCommand* CreateCommand(const Base::CCRCString& _Name) override { return new TCommand(_Name); }
    void ReleaseCommand(Base::CCommand* _pCommand) override { delete _pCommand; }
};
} // namespace GUI
