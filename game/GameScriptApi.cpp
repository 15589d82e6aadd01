#include "game/GameScriptApi.h"

#include "base/Logger.h"
#include "engine/app/Application.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"

namespace Game
{
namespace
{
void ExitGame()
{
    Base::CLogger::GetInstance().Log("Quit requested by the game scripts", Base::LogLevel::Information,
                                     Engine::GetApplication() != nullptr ? Engine::GetApplication()->GetLogSystem() : 0);
    Engine::CApplication::Quit(0);
}
} // namespace

void RegisterGameScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    Scripting::CAngelScriptCompiler* pCompiler = Scripting::CheckScriptCompiler(_pScriptCompiler);
    if (pCompiler == nullptr)
        return;
    Scripting::RegisterGlobalFunction(pCompiler, "void ExitGame()", &ExitGame);
}
} // namespace Game
