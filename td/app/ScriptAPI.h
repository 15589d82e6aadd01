// The game's own script API: the deck and its slots, the actors, the player
// with the hand and the tools, the map, the level, the story line, the level
// categories, the saves and the game application, with the handler classes
// of their events. Registered once, after the engine's and the GUI's API,
// whose types it names.
#pragma once

namespace Engine
{
class CScriptCompiler;
}

namespace TD
{
void RegisterScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);

// The script handlers still subscribed are let go (the script engine goes).
void ReleaseScriptSubscriptions();
} // namespace TD
