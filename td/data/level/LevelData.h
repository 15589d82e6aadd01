// One playable level as data: its map, barn and ship, the templates that
// populate the field, the deck and tools, music and script, the two
// difficulty blocks and the alien waves. Loaded from "ahslevel" files
// (AhsLevelFile.h) and only read while the level runs.
//
// Actor templates are held through handles typed by family; their classes
// live with the template files.
#pragma once

#include <cstdint>
#include <vector>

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
class CBarneyTemplate;
class CCowTemplate;
class CCreepTemplate;
class CMapData;
class CObstacleTemplate;
class CShipData;
class CTDActorFromDeckTemplate;
class CTowerTemplate;
class CZapperTemplate;

// The wave timetable: spawn keys kept sorted by time, then by entrance.
class CCreepWaveInfo
{
    BASE_DECLARE_ROOT_TYPE(CCreepWaveInfo)
public:
    CCreepWaveInfo() = default;
    virtual ~CCreepWaveInfo() = default;
    CCreepWaveInfo(const CCreepWaveInfo&) = default;
    CCreepWaveInfo(CCreepWaveInfo&&) = default;
    CCreepWaveInfo& operator=(const CCreepWaveInfo&) = default;
    CCreepWaveInfo& operator=(CCreepWaveInfo&&) = default;

    class CKey
    {
    public:
        float m_fTime = 0.0f;
        // 0xFFFFFFFF is the main entrance, N the N-th secondary one.
        uint32_t m_uEntranceID = 0xFFFFFFFFu;
        Engine::CTypedResourceHandle<CCreepTemplate> m_CreepTemplate;
    };

    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_Keys.GetSize()); }
    const CKey& GetKey(uint32_t _uIndex) const { return m_Keys[_uIndex]; }
    // Before the first key that is later, or at the same time from a higher
    // entrance; so before an equal key.
    void AddKey(const CKey& _Key);
    // The same order as AddKey of each key in turn, in one sort: what a
    // loader uses, since a wave read key by key would move the keys already
    // in it at every insertion.
    void AddKeys(std::vector<CKey> _Keys);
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
    template <class T> using Handle = Engine::CTypedResourceHandle<T>;
    using ElementHandle = Handle<CTDActorFromDeckTemplate>;

    const Handle<CMapData>& GetMapData() const { return m_MapData; }
    // An invalid handle is reported and stored.
    void SetMapData(const Handle<CMapData>& _MapData);

    const Handle<CBarnData>& GetBarnData() const { return m_BarnData; }
    void SetBarnData(const Handle<CBarnData>& _BarnData) { m_BarnData = _BarnData; }
    const Handle<CShipData>& GetShipData() const { return m_ShipData; }
    void SetShipData(const Handle<CShipData>& _ShipData) { m_ShipData = _ShipData; }
    // Not empty: names the barn (or ship) file of the current language.
    const Base::CString& GetBarnIdentifier() const { return m_strBarnIdentifier; }
    void SetBarnIdentifier(const Base::CString& _strIdentifier) { m_strBarnIdentifier = _strIdentifier; }
    const Base::CString& GetShipIdentifier() const { return m_strShipIdentifier; }
    void SetShipIdentifier(const Base::CString& _strIdentifier) { m_strShipIdentifier = _strIdentifier; }

    const Handle<Engine::CVfxData>& GetWeatherEffect() const { return m_WeatherEffect; }
    void SetWeatherEffect(const Handle<Engine::CVfxData>& _Effect) { m_WeatherEffect = _Effect; }
    const Handle<Engine::CSoundMixData>& GetSoundMix() const { return m_SoundMix; }
    void SetSoundMix(const Handle<Engine::CSoundMixData>& _SoundMix) { m_SoundMix = _SoundMix; }
    const Handle<Engine::CResourcePack>& GetAdditionalResources() const { return m_AdditionalResources; }
    void SetAdditionalResources(const Handle<Engine::CResourcePack>& _Pack) { m_AdditionalResources = _Pack; }

    // Used while the game's veteran mode is on, and otherwise.
    const SDifficultySettings& GetVeteranSettings() const { return m_VeteranSettings; }
    void SetVeteranSettings(const SDifficultySettings& _Settings)
    {
        m_VeteranSettings = _Settings;
        ++m_uDifficultySerial;
    }
    const SDifficultySettings& GetEasySettings() const { return m_EasySettings; }
    void SetEasySettings(const SDifficultySettings& _Settings)
    {
        m_EasySettings = _Settings;
        ++m_uDifficultySerial;
    }
    // Changes with every change of either block: holders of values read from
    // them know when to read again.
    uint32_t GetDifficultySerial() const { return m_uDifficultySerial; }

    uint32_t GetAssaultCount() const { return m_uAssaultCount; }
    // Resizes the waves to n, new ones empty.
    void SetAssaultCount(uint32_t _uCount);
    uint32_t GetWaveCount() const { return static_cast<uint32_t>(m_Waves.GetSize()); }
    const CCreepWaveInfo& GetWave(uint32_t _uIndex) const { return m_Waves[_uIndex]; }
    const Base::CArray<CCreepWaveInfo>& GetWaves() const { return m_Waves; }
    void AddWave(const CCreepWaveInfo& _Wave) { m_Waves.Add(_Wave); }
    // A wave without keys is reported, then set.
    void SetWave(uint32_t _uIndex, const CCreepWaveInfo& _Wave);

    const Handle<CCowTemplate>& GetCowTemplate() const { return m_CowTemplate; }
    void SetCowTemplate(const Handle<CCowTemplate>& _Template) { m_CowTemplate = _Template; }
    const Handle<CObstacleTemplate>& GetHaystackTemplate() const { return m_HaystackTemplate; }
    void SetHaystackTemplate(const Handle<CObstacleTemplate>& _Template) { m_HaystackTemplate = _Template; }
    const Handle<CObstacleTemplate>& GetMushroomsTemplate() const { return m_MushroomsTemplate; }
    void SetMushroomsTemplate(const Handle<CObstacleTemplate>& _Template) { m_MushroomsTemplate = _Template; }
    const Handle<CObstacleTemplate>& GetRockTemplate() const { return m_RockTemplate; }
    void SetRockTemplate(const Handle<CObstacleTemplate>& _Template) { m_RockTemplate = _Template; }
    const Handle<CObstacleTemplate>& GetPortalTemplate() const { return m_PortalTemplate; }
    void SetPortalTemplate(const Handle<CObstacleTemplate>& _Template) { m_PortalTemplate = _Template; }
    const Handle<CTowerTemplate>& GetTowerTemplate() const { return m_TowerTemplate; }
    void SetTowerTemplate(const Handle<CTowerTemplate>& _Template) { m_TowerTemplate = _Template; }
    const Handle<CZapperTemplate>& GetZapperTemplate() const { return m_ZapperTemplate; }
    void SetZapperTemplate(const Handle<CZapperTemplate>& _Template) { m_ZapperTemplate = _Template; }
    const Handle<CBarneyTemplate>& GetBarneyTemplate() const { return m_BarneyTemplate; }
    void SetBarneyTemplate(const Handle<CBarneyTemplate>& _Template) { m_BarneyTemplate = _Template; }

    const Base::CArray<ElementHandle>& GetAvailableElements() const { return m_AvailableElements; }
    void AddAvailableElement(const ElementHandle& _Element) { m_AvailableElements.Add(_Element); }
    // The first equal one only.
    void RemoveAvailableElement(const ElementHandle& _Element);
    void ClearAvailableElements() { m_AvailableElements.Clear(); }

    const Base::CFileName& GetMusic() const { return m_Music; }
    void SetMusic(const Base::CFileName& _Music) { m_Music = _Music; }
    uint32_t GetDeckSize() const { return m_uDeckSize; }
    void SetDeckSize(uint32_t _uDeckSize) { m_uDeckSize = _uDeckSize; }
    uint32_t GetStartingCogsCount() const { return m_uStartingCogsCount; }
    void SetStartingCogsCount(uint32_t _uCount) { m_uStartingCogsCount = _uCount; }
    const Base::CFileName& GetScriptProjectFileName() const { return m_ScriptProjectFileName; }
    void SetScriptProjectFileName(const Base::CFileName& _FileName) { m_ScriptProjectFileName = _FileName; }

    bool GetZapperAvailability() const { return m_bZapperAvailable; }
    void SetZapperAvailability(bool _bAvailable) { m_bZapperAvailable = _bAvailable; }
    bool IsCowBellAvailable() const { return m_bCowBellAvailable; }
    void SetCowBellAvailability(bool _bAvailable) { m_bCowBellAvailable = _bAvailable; }
    bool IsBuildTowerAvailable() const { return m_bBuildTowerAvailable; }
    void SetBuildTowerAvailability(bool _bAvailable) { m_bBuildTowerAvailable = _bAvailable; }
    bool IsScrapperAvailable() const { return m_bScrapperAvailable; }
    void SetScrapperAvailability(bool _bAvailable) { m_bScrapperAvailable = _bAvailable; }
    bool IsFrostEnabled() const { return m_bFrostEnabled; }
    void SetFrostEnabled(bool _bEnabled) { m_bFrostEnabled = _bEnabled; }

    // The files the game asks for by its resource paths while a field is in
    // play (shock waves, shields, frost, effects, the tools' cursors): held
    // with the level so that they are loaded before it starts. Not part of
    // the level's file.
    const std::vector<Engine::CResourceHandle>& GetPlayResources() const { return m_PlayResources; }
    void AddPlayResource(const Engine::CResourceHandle& _Resource)
    {
        m_PlayResources.push_back(_Resource);
    }

private:
    Handle<CBarnData> m_BarnData;
    Handle<CShipData> m_ShipData;
    Handle<Engine::CVfxData> m_WeatherEffect;
    Handle<Engine::CSoundMixData> m_SoundMix;
    Handle<Engine::CResourcePack> m_AdditionalResources;
    Base::CString m_strBarnIdentifier;
    Base::CString m_strShipIdentifier;
    SDifficultySettings m_VeteranSettings;
    SDifficultySettings m_EasySettings;
    uint32_t m_uDifficultySerial = 0;
    Handle<CMapData> m_MapData;
    uint32_t m_uAssaultCount = 1;
    Base::CArray<CCreepWaveInfo> m_Waves;
    Handle<CCowTemplate> m_CowTemplate;
    Handle<CObstacleTemplate> m_HaystackTemplate;
    Handle<CObstacleTemplate> m_MushroomsTemplate;
    Handle<CObstacleTemplate> m_RockTemplate;
    Handle<CObstacleTemplate> m_PortalTemplate;
    Handle<CTowerTemplate> m_TowerTemplate;
    Handle<CZapperTemplate> m_ZapperTemplate;
    Handle<CBarneyTemplate> m_BarneyTemplate;
    Base::CArray<ElementHandle> m_AvailableElements;
    Base::CFileName m_Music;
    uint32_t m_uDeckSize = 4;
    uint32_t m_uStartingCogsCount = 0;
    Base::CFileName m_ScriptProjectFileName;
    std::vector<Engine::CResourceHandle> m_PlayResources;
    bool m_bZapperAvailable = false;
    bool m_bCowBellAvailable = false;
    bool m_bBuildTowerAvailable = false;
    bool m_bScrapperAvailable = false;
    bool m_bFrostEnabled = false;
};
} // namespace TD
