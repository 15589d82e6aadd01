#include "td/level/Level.h"

#include "game/EventTracer.h"
#include "game/Game.h"
#include "td/app/TDLevelInfo.h"

namespace TD
{
CLevel::CLevel(const CTDLevelInfo* _pLevelInfo) : m_pLevelInfo(_pLevelInfo) {}

void CLevel::OnDataLoaded()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    Activate();
}

void CLevel::ReportEnd()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    Trace(LevelEnding::End);
    m_Ended.Call(this, LevelEnding::End);
}

void CLevel::ReportRestart()
{
    m_bEnded = true;
    Trace(LevelEnding::Restart);
    m_Ended.Call(this, LevelEnding::Restart);
}

void CLevel::ReleaseContent()
{
    DestroyAllChildActors();
    PopAllStates();
}

void CLevel::Trace(LevelEnding::Type _Ending)
{
    Game::CGame* pGame = Game::GetGame();
    Game::IEventTracer* pTracer = pGame != nullptr ? pGame->GetEventTracer() : nullptr;
    if (pTracer == nullptr)
        return;
    Game::IEventTracer::Parameters Parameters;
    Parameters["Level"] = m_pLevelInfo != nullptr ? m_pLevelInfo->GetShortName() : Base::CString();
    Parameters["Ending"] = _Ending == LevelEnding::End ? "End" : "Restart";
    pTracer->TraceEvent("LevelEnded", Parameters);
}

float CLevel::GetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fDefault) const
{
    const std::map<Base::CCRCString, float>& Block = m_Difficulty[_bVeteran ? 1 : 0];
    const auto oIter = Block.find(_Key);
    return oIter != Block.end() ? oIter->second : _fDefault;
}

void CLevel::SetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fValue)
{
    m_Difficulty[_bVeteran ? 1 : 0][_Key] = _fValue;
}
} // namespace TD
