// One playable level as data: its map, barn and ship, the templates that
// populate the field, the deck and tools, music and script, the two
// difficulty blocks and the alien waves. Loaded from "ahslevel" files
// (AhsLevelFile.h) and only read while the level runs.
//
// Actor templates are held through plain handles checked by file type when
// the level file is read; their classes live with the template files.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/FileName.h"
#include "base/String.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourcePack.h"

namespace Engine
{
class CSoundMixData;
class CVfxData;
} // namespace Engine

namespace TD
{
class CBarnData;
class CShipData;
class CMapData;

// The wave timetable: spawn keys kept sorted by time, then by entrance.
class CCreepWaveInfo
{
    BASE_DECLARE_ROOT_TYPE(CCreepWaveInfo)
public:
    class CKey
    {
    public:
        float m_fTime = 0.0f;
        // 0xFFFFFFFF is the main entrance, N the N-th secondary one.
        uint32_t m_uEntranceID = 0xFFFFFFFFu;
        Engine::CResourceHandle m_CreepTemplate;
    };

    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_Keys.GetSize()); }
    const CKey& GetKey(uint32_t _uIndex) const { return m_Keys[_uIndex]; }
    // Before the first key that is later, or at the same time from a higher
    // entrance; so before an equal key.
    void AddKey(const CKey& _Key);
    void RemoveKey(uint32_t _uIndex) { m_Keys.RemoveAt(_uIndex); }
    void ClearKeys() { m_Keys.Clear(); }
    void SortKeys();

private:
    Base::CArray<CKey> m_Keys;
};

struct SDifficultySettings
{
    float m_fLifeRatio = 1.0f;
    float m_fLifeCap = 0.0f;
    float m_fSpeedCap = 0.0f;
    float m_fSpeedRatio = 1.0f;
    float m_fZapperPowerRatio = 1.0f;
};

class CLevelData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CLevelData, Engine::IResource)
public:
    const Engine::CTypedResourceHandle<CMapData>& GetMapData() const { return m_MapData; }
    // An invalid handle is reported and stored.
    void SetMapData(const Engine::CTypedResourceHandle<CMapData>& _MapData);

    Engine::CTypedResourceHandle<CBarnData> m_BarnData;
    Engine::CTypedResourceHandle<CShipData> m_ShipData;
    Engine::CTypedResourceHandle<Engine::CVfxData> m_WeatherEffect;
    Engine::CTypedResourceHandle<Engine::CSoundMixData> m_SoundMix;
    Engine::CTypedResourceHandle<Engine::CResourcePack> m_AdditionalResources;
    Base::CString m_strBarnIdentifier;
    Base::CString m_strShipIdentifier;
    SDifficultySettings m_VeteranSettings;
    SDifficultySettings m_EasySettings;

    uint32_t GetAssaultCount() const { return m_uAssaultCount; }
    // Resizes the waves to n, new ones empty.
    void SetAssaultCount(uint32_t _uCount);
    uint32_t GetWaveCount() const { return static_cast<uint32_t>(m_Waves.GetSize()); }
    const CCreepWaveInfo& GetWave(uint32_t _uIndex) const { return m_Waves[_uIndex]; }
    const Base::CArray<CCreepWaveInfo>& GetWaves() const { return m_Waves; }
    void AddWave(const CCreepWaveInfo& _Wave) { m_Waves.Add(_Wave); }
    // A wave without keys is reported, then set.
    void SetWave(uint32_t _uIndex, const CCreepWaveInfo& _Wave);

    Engine::CResourceHandle m_CowTemplate;
    Engine::CResourceHandle m_HaystackTemplate;
    Engine::CResourceHandle m_MushroomsTemplate;
    Engine::CResourceHandle m_RockTemplate;
    Engine::CResourceHandle m_PortalTemplate;
    Engine::CResourceHandle m_TowerTemplate;
    Engine::CResourceHandle m_ZapperTemplate;
    Engine::CResourceHandle m_BarneyTemplate;

    const Base::CArray<Engine::CResourceHandle>& GetAvailableElements() const { return m_AvailableElements; }
    void AddAvailableElement(const Engine::CResourceHandle& _Element) { m_AvailableElements.Add(_Element); }
    // The first equal one only.
    void RemoveAvailableElement(const Engine::CResourceHandle& _Element);
    void ClearAvailableElements() { m_AvailableElements.Clear(); }

    Base::CFileName m_Music;
    uint32_t m_uDeckSize = 4;
    uint32_t m_uStartingCogsCount = 0;
    Base::CFileName m_ScriptProjectFileName;
    bool m_bZapperAvailable = false;
    bool m_bCowBellAvailable = false;
    bool m_bBuildTowerAvailable = false;
    bool m_bScrapperAvailable = false;
    bool m_bFrostEnabled = false;

private:
    Engine::CTypedResourceHandle<CMapData> m_MapData;
    uint32_t m_uAssaultCount = 1;
    Base::CArray<CCreepWaveInfo> m_Waves;
    Base::CArray<Engine::CResourceHandle> m_AvailableElements;
};
} // namespace TD
