// What the player's hand and tools ask of the running game: the cursor, the
// sound player, tuning numbers and fixed files, the event tracer, the
// zapper's power and the actor manager. The game answers by default; a test
// puts its own answers in place for its run.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CSoundPlayer;
} // namespace Engine

namespace Game
{
class IEventTracer;
} // namespace Game

namespace GUI
{
class CCursor;
} // namespace GUI

namespace TD
{
class CTDActorManager;

class IPlayerServices
{
public:
    virtual ~IPlayerServices() = default;

    // Null while there is no GUI, sound player, tracer or manager: the
    // callers then skip what needs it.
    virtual GUI::CCursor* GetCursor() const = 0;
    virtual Engine::CSoundPlayer* GetSoundPlayer() const = 0;
    virtual Game::IEventTracer* GetEventTracer() const = 0;
    virtual CTDActorManager* GetActorManager() const = 0;
    // The cow bell's radius in tiles (game parameter 29).
    virtual float GetCowBellRadius() const = 0;
    // A fixed game file by its path id, through the resource manager;
    // invalid when the game has no table of paths.
    virtual Engine::CResourceHandle LoadGameResource(uint32_t _Id) const = 0;
    // 1 without a level.
    virtual float GetZapperPowerRatio() const = 0;
    // The current level's step file name without folder and extension.
    virtual Base::CString GetLevelName() const = 0;
};

IPlayerServices& GetPlayerServices();
// Null puts the game's answers back; the caller keeps ownership.
void SetPlayerServices(IPlayerServices* _pServices);

// The ids of the tools' fixed files among the game's resource paths.
namespace PlayerResourcePath
{
enum Type : uint32_t
{
    CowBellCursorSkin = 1,
    CowBellCursorAnimation = 2,
    CowBellRingAnimation = 3,
    CowBellModifier = 4,
    WrenchCursorSkin = 5,
    WrenchCursorAnimation = 6,
};
} // namespace PlayerResourcePath
} // namespace TD
