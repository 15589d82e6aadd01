// The text command "LoadResource FILE": loads one file through the resource
// manager, as if code had asked for it. The manager registers its factory
// while it runs.
#pragma once

#include "base/Command.h"
#include "base/FileName.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CLoadResourceCommand : public Base::CCommand
{
    BASE_DECLARE_TYPE(CLoadResourceCommand, Base::CCommand)
public:
    explicit CLoadResourceCommand(const Base::CCRCString& _Name) : Base::CCommand(_Name) {}
    ~CLoadResourceCommand() override = default;

    // The first word names the file; further words are ignored.
    void SetParams(const Base::CArray<Base::CString>& _Params) override;
    void OnExecuted() override {}
    // True when the manager handed out a valid handle; names the manager
    // refuses (outside the data folder) give false.
    bool Execute() override;
    void Undo() override { m_Handle.Release(); }

    const Base::CFileName& GetFileName() const { return m_FileName; }
    const CResourceHandle& GetHandle() const { return m_Handle; }

private:
    Base::CFileName m_FileName;
    CResourceHandle m_Handle;
};

class CLoadResourceCommandFactory : public Base::CCommandFactory
{
    BASE_DECLARE_TYPE(CLoadResourceCommandFactory, Base::CCommandFactory)
public:
    static constexpr const char* kName = "LoadResource";

    CLoadResourceCommandFactory() : Base::CCommandFactory(Base::CCRCString(kName)) {}
    Base::CCommand* CreateCommand(const Base::CCRCString& _Name) override { return new CLoadResourceCommand(_Name); }
    void ReleaseCommand(Base::CCommand* _pCommand) override { delete _pCommand; }
};
} // namespace Engine
