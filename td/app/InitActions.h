// The tower-defence game's start-up steps, queued by the game application
// after the engine's and the game layer's: its file types, commands and
// creation commands, the script compiler, the game scripts ("InitScripts"),
// the debug module, the game parameters and resource paths. Each brings the
// release step that undoes it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/app/InitAction.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourceTypeTable.h"
#include "engine/resources/data/ScriptProject.h"
#include "td/app/InitActionID.h"

namespace Engine
{
class CScriptCompiler;
}

namespace TD
{
// Declares the id, priority and dependencies of one step.
#define TD_INIT_ACTION_IDENTITY(_Class, _ID, _Priority)                                                              \
    BASE_DECLARE_TYPE(_Class, Engine::CInitAction)                                                                   \
public:                                                                                                              \
    bool Update(float _fDeltaTime) override;                                                                         \
    int32_t GetPriority() const override { return _Priority; }                                                       \
    const std::vector<int32_t>& GetDependencies() const override;                                                    \
    int32_t GetID() const override { return InitActionID::_ID; }

class CAddCommands : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CAddCommands, AddCommands, 2)
};

// The game's data files (levels, maps, templates, saves).
class CAddResourceLoaderFactories : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CAddResourceLoaderFactories, AddResourceLoaderFactories, 5)
public:
    static std::span<const Engine::CResourceTypeRow> GetRows();

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

class CAddResourceSaverFactories : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CAddResourceSaverFactories, AddResourceSaverFactories, 2)
public:
    static std::span<const Engine::CResourceTypeRow> GetRows();

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

// Expects typed parameters pointing at the game's debug module member.
class CCreateDebugModule : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CCreateDebugModule, CreateDebugModule, 2)
protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

// A compiler that cannot start is shut down and deleted, and the step runs
// again next frame with a new one.
class CCreateScriptCompiler : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CCreateScriptCompiler, CreateScriptCompiler, 3)
protected:
    virtual std::unique_ptr<Engine::CScriptCompiler> NewScriptCompiler() const;
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

// Loads the game's script project, waits for it, compiles it and calls
// "InitScripts" once. A project that does not build ends start-up with a
// Base::CException naming it. Expects typed parameters pointing at the game
// script program member.
class CExecScriptInit : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CExecScriptInit, ExecScriptInit, 3)
public:
    static constexpr const char* ProjectFileName = "Data/Scripts/TYX.bhsproj";

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;

private:
    Engine::CTypedResourceHandle<Engine::CScriptProject> m_Project;
    bool m_bRequested = false;
};

// The "DeckSlot" and "ToolSlot" windows for the GUI's creation files and
// command interpreter.
class CAddComponentCreationCommands : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CAddComponentCreationCommands, AddComponentCreationCommands, 3)
protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;

private:
    struct SRegistration;
    std::shared_ptr<SRegistration> m_pRegistration;
};

// Loads the game parameters without waiting for them; a missing or damaged
// file ends start-up when its load runs. Expects typed parameters pointing at
// the game layer's parameter manager member.
class CLoadGameParams : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CLoadGameParams, LoadGameParams, 2)
public:
    static constexpr const char* FileName = "Data/Params.ahsgameparams";

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

// The same for the game's resource paths.
class CLoadGameResourcePaths : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CLoadGameResourcePaths, LoadGameResourcePaths, 2)
public:
    static constexpr const char* FileName = "Data/ResourcePaths.ahsgameresourcepaths";

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};

class CAddMisc : public Engine::CInitAction
{
    TD_INIT_ACTION_IDENTITY(CAddMisc, AddMisc, 3)
};

#undef TD_INIT_ACTION_IDENTITY
} // namespace TD
