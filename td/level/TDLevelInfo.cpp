#include "td/level/TDLevelInfo.h"

#include <algorithm>
#include <limits>

namespace TD
{
namespace
{
template <class T>
void Raise(T& _uCount)
{
    if (_uCount < std::numeric_limits<T>::max())
        ++_uCount;
}

const Base::CString& EmptyText()
{
    static const Base::CString s_strEmpty;
    return s_strEmpty;
}
} // namespace

CTDLevelInfo::CTDLevelInfo(const CStepHandle& _StepData)
    : Game::CProgressionStep(_StepData), m_LevelInfoData(_StepData.IsValidHandle() ? _StepData.Cast<CTDLevelInfoData>()
                                                : Engine::CTypedResourceHandle<CTDLevelInfoData>())
{
}

CTDLevelInfo::~CTDLevelInfo() = default;

void CTDLevelInfo::ClearResults()
{
    m_NormalResults = SLevelResults();
    m_VeteranResults = SLevelResults();
}

void CTDLevelInfo::IncrementPlayed(bool _bVeteran)
{
    Raise(GetResults(_bVeteran).m_uPlayedCount);
}

void CTDLevelInfo::IncrementWon(bool _bVeteran)
{
    Raise(GetResults(_bVeteran).m_uWonCount);
}

void CTDLevelInfo::IncrementLost(bool _bVeteran)
{
    Raise(GetResults(_bVeteran).m_uLostCount);
}

void CTDLevelInfo::SetScore(uint8_t _uScore, bool _bVeteran)
{
    if (_bVeteran && _uScore > m_VeteranResults.m_uBestScore)
        m_VeteranResults.m_uBestScore = _uScore;
    if (_uScore > m_NormalResults.m_uBestScore)
        m_NormalResults.m_uBestScore = _uScore;
}

void CTDLevelInfo::UpdateBestScore()
{
    m_uPreviousBestScore = GetBestScore();
}

uint8_t CTDLevelInfo::GetBestScore() const
{
    return std::max(m_NormalResults.m_uBestScore, m_VeteranResults.m_uBestScore);
}

bool CTDLevelInfo::IsWon(bool _bVeteran) const
{
    if (_bVeteran)
        return m_VeteranResults.m_uWonCount > 0;
    return m_NormalResults.m_uWonCount > 0 || m_VeteranResults.m_uWonCount > 0;
}

bool CTDLevelInfo::IsPerfected(bool _bVeteran) const
{
    // Only a win records a best: before it a level without cows (or whose
    // data gives none) would match its best of 0.
    if (!IsWon(_bVeteran))
        return false;
    // A veteran best above the normal one decides alone, as in veteran mode;
    // otherwise either best may show the full herd. A best above the data's
    // count (data that give none, or a map with more cows) kept the whole
    // herd as the end screen counts it.
    const uint32_t uCows = GetCowCount();
    const uint8_t uNormal = m_NormalResults.m_uBestScore;
    const uint8_t uVeteran = m_VeteranResults.m_uBestScore;
    if (_bVeteran || uNormal < uVeteran)
        return uVeteran >= uCows;
    return uNormal >= uCows || uVeteran >= uCows;
}

uint32_t CTDLevelInfo::GetWonCount() const
{
    return uint32_t(m_NormalResults.m_uWonCount) + m_VeteranResults.m_uWonCount;
}

uint32_t CTDLevelInfo::GetCogCollected() const
{
    return m_NormalResults.m_uCogsCollected + m_VeteranResults.m_uCogsCollected;
}

uint32_t CTDLevelInfo::GetCogDecayed() const
{
    return m_NormalResults.m_uCogsDecayed + m_VeteranResults.m_uCogsDecayed;
}

const Base::CFileName& CTDLevelInfo::GetMenuRtcName() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_MenuRtc : Base::CFileName::GetEmpty();
}

uint32_t CTDLevelInfo::GetCowCount() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_uCowCount : 0;
}

const Base::CString& CTDLevelInfo::GetCategory() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_strCategory : EmptyText();
}

const Base::CString& CTDLevelInfo::GetWinRtcIdentifier() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_strWinRtcIdentifier : EmptyText();
}

const Base::CString& CTDLevelInfo::GetLoseRtcIdentifier() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_strLoseRtcIdentifier : EmptyText();
}

const Base::CFileName& CTDLevelInfo::GetLevelUnlocked() const
{
    return m_LevelInfoData.Get() != nullptr ? m_LevelInfoData->m_LevelUnlocked : Base::CFileName::GetEmpty();
}
} // namespace TD
