// One level being played: an actor under the game's root, made from its
// level info, started once its data is there, and ended or restarted only
// through the game's deferred requests. Its end reports trace "LevelEnded"
// and raise its end event, which scripts and statistics hear.
#pragma once

#include <map>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Event.h"

namespace Scripting
{
class CBaseScriptProgram;
} // namespace Scripting

namespace TD
{
class CTDLevelInfo;

namespace LevelEnding
{
// The values scripts see.
enum Type
{
    Lose = 0,
    Win = 1,
    Restart = 2,
    End = 3,
};
} // namespace LevelEnding

class CLevel : public Base::CActor
{
    BASE_DECLARE_TYPE(CLevel, Base::CActor)
public:
    using EndedEvent = Base::CEvent<void(CLevel*, LevelEnding::Type)>;

    // The level info is the story line's and outlives the level.
    explicit CLevel(const CTDLevelInfo* _pLevelInfo);

    const CTDLevelInfo* GetLevelInfo() const { return m_pLevelInfo; }
    // Starts the level: it becomes active and its play begins.
    void OnDataLoaded();
    bool IsStarted() const { return m_bStarted; }
    bool HasEnded() const { return m_bEnded; }

    // The end of play, reported once.
    void ReportEnd();
    // The end of a play that starts again.
    void ReportRestart();
    // What the level made goes before the level leaves the tree.
    void ReleaseContent();

    // The difficulty block of the level's data for the mode; the default
    // when the block has no such value.
    float GetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fDefault) const;
    void SetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fValue);

    // The level script's program, which actors' script-named states run;
    // null while the level has none.
    Scripting::CBaseScriptProgram* GetCurrentProgram() const { return m_pCurrentProgram; }
    void SetCurrentProgram(Scripting::CBaseScriptProgram* _pProgram) { m_pCurrentProgram = _pProgram; }

    void RegisterToEventEnded(EndedEvent::Subscriber* _pS) { m_Ended.AddSubscriber(_pS); }
    void UnregisterFromEventEnded(EndedEvent::Subscriber* _pS) { m_Ended.RemoveSubscriber(_pS); }

private:
    void Trace(LevelEnding::Type _Ending);

    const CTDLevelInfo* m_pLevelInfo;
    EndedEvent m_Ended;
    std::map<Base::CCRCString, float> m_Difficulty[2];
    Scripting::CBaseScriptProgram* m_pCurrentProgram = nullptr;
    bool m_bStarted = false;
    bool m_bEnded = false;
};
} // namespace TD
