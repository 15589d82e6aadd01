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
} // namespace GUI
