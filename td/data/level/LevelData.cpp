#include "td/data/level/LevelData.h"

#include <algorithm>

#include "base/Assert.h"
#include "engine/resources/data/SoundMixData.h"
#include "engine/resources/data/VfxData.h"
#include "td/data/map/MapData.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
void CCreepWaveInfo::AddKey(const CKey& _Key)
{
    size_t Index = 0;
    while (Index < m_Keys.GetSize() &&
           (_Key.m_fTime > m_Keys[Index].m_fTime ||
            (_Key.m_fTime == m_Keys[Index].m_fTime && m_Keys[Index].m_uEntranceID < _Key.m_uEntranceID)))
        ++Index;
    std::vector<CKey> Keys(m_Keys.begin(), m_Keys.end());
    Keys.insert(Keys.begin() + static_cast<std::ptrdiff_t>(Index), _Key);
    m_Keys.Clear();
    for (CKey& Key : Keys)
        m_Keys.Add(std::move(Key));
}

void CCreepWaveInfo::SortKeys()
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const CKey& _A, const CKey& _B) {
        return _A.m_fTime < _B.m_fTime || (_A.m_fTime == _B.m_fTime && _A.m_uEntranceID < _B.m_uEntranceID);
    });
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
