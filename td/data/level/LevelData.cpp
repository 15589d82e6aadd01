#include "td/data/level/LevelData.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Assert.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/resources/data/VfxData.h"
#include "td/data/map/MapData.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
namespace
{
// Whether a key added after _Key goes after it: a later time, or the same
// time from a higher entrance.
bool GoesAfter(const CCreepWaveInfo::CKey& _New, const CCreepWaveInfo::CKey& _Key)
{
    return _New.m_fTime > _Key.m_fTime || (_New.m_fTime == _Key.m_fTime && _Key.m_uEntranceID < _New.m_uEntranceID);
}

bool IsEarlier(const CCreepWaveInfo::CKey& _A, const CCreepWaveInfo::CKey& _B)
{
    return _A.m_fTime < _B.m_fTime || (_A.m_fTime == _B.m_fTime && _A.m_uEntranceID < _B.m_uEntranceID);
}

bool HasNoTime(const CCreepWaveInfo::CKey& _Key)
{
    return std::isnan(_Key.m_fTime);
}
} // namespace

void CCreepWaveInfo::AddKey(const CKey& _Key)
{
    // The keys are in order, so the place is found by halves; a key after
    // all others, as a file in time order gives them, is appended. (Times
    // are numbers: the loaders refuse any other.)
    const auto oPlace = m_Keys.IsEmpty() || GoesAfter(_Key, m_Keys[m_Keys.GetSize() - 1])
                            ? m_Keys.end()
                            : std::partition_point(m_Keys.begin(), m_Keys.end(),
                                                   [&_Key](const CKey& _Other) { return GoesAfter(_Key, _Other); });
    m_Keys.Insert(static_cast<size_t>(oPlace - m_Keys.begin()), _Key);
}

void CCreepWaveInfo::AddKeys(std::vector<CKey> _Keys)
{
    // Keys without a time have no order to sort by: added one by one.
    if (std::any_of(_Keys.begin(), _Keys.end(), HasNoTime) || std::any_of(m_Keys.begin(), m_Keys.end(), HasNoTime))
    {
        for (const CKey& Key : _Keys)
            AddKey(Key);
        return;
    }
    // Each key goes before the equal keys added earlier: last added first,
    // then the keys held, and a stable sort keeps that order among equals.
    std::vector<CKey> Keys;
    Keys.reserve(_Keys.size() + m_Keys.GetSize());
    std::move(_Keys.rbegin(), _Keys.rend(), std::back_inserter(Keys));
    std::move(m_Keys.begin(), m_Keys.end(), std::back_inserter(Keys));
    std::stable_sort(Keys.begin(), Keys.end(), IsEarlier);
    m_Keys.Clear();
    m_Keys.Reserve(Keys.size());
    for (CKey& Key : Keys)
        m_Keys.Add(std::move(Key));
}

void CCreepWaveInfo::SortKeys()
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(), IsEarlier);
}

void CLevelData::SetMapData(const Engine::CTypedResourceHandle<CMapData>& _MapData)
{
    // Reported under the argument's documented name.
    Base::Assert(_MapData.IsValidHandle(), "_pMapData.IsValidHandle()", "", 0);
    m_MapData = _MapData;
}

void CLevelData::SetAssaultCount(uint32_t _uCount)
{
    m_uAssaultCount = _uCount;
    while (m_Waves.GetSize() > _uCount)
        m_Waves.RemoveAt(m_Waves.GetSize() - 1);
    while (m_Waves.GetSize() < _uCount)
        m_Waves.Add(CCreepWaveInfo());
}

void CLevelData::SetWave(uint32_t _uIndex, const CCreepWaveInfo& _Wave)
{
    Base::Assert(_Wave.GetKeyCount() != 0, "_waveInfo.GetKeyCount()", "", 0);
    m_Waves[_uIndex] = _Wave;
}

void CLevelData::RemoveAvailableElement(const ElementHandle& _Element)
{
    for (size_t i = 0; i < m_AvailableElements.GetSize(); ++i)
    {
        if (m_AvailableElements[i] == _Element)
        {
            m_AvailableElements.RemoveAt(i);
            return;
        }
    }
}
} // namespace TD
