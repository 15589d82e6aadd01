// The tower-defence game's start-up steps, numbered after the game layer's.
#pragma once

#include <cstdint>

namespace TD
{
namespace InitActionID
{
enum Type : int32_t
{
    AddCommands = 19,
    AddResourceLoaderFactories = 21,
    AddResourceSaverFactories = 22,
    CreateDebugModule = 23,
    CreateScriptCompiler = 24,
    ExecScriptInit = 25,
    LoadGameParams = 26,
    LoadGameResourcePaths = 27,
    AddComponentCreationCommands = 28,
    AddMisc = 29,
};
} // namespace InitActionID
} // namespace TD
