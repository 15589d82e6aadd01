// The game layer's step of the script API: what scripts of any game on the
// engine may call of the game application.
#pragma once

namespace Engine
{
class CScriptCompiler;
}

namespace Game
{
// The skill, achievement and profile types, then "void ExitGame()" (the
// ordinary quit, as closing the window).
void RegisterGameScriptAPI(Engine::CScriptCompiler* _pScriptCompiler);
} // namespace Game
