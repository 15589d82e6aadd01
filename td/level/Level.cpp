#include "td/level/Level.h"

#include <algorithm>
#include <utility>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/Program.h"
#include "scripting/ScriptArguments.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "engine/resources/data/ScriptProject.h"
#include "engine/resources/decoders/SoundLoaders.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"
#include "game/EventTracer.h"
#include "scripting/AngelScriptProgram.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Obstacle.h"
#include "td/data/DataReading.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/LevelStates.h"
#include "td/level/ScenePreview.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"

namespace TD
{
namespace
{
// Game parameters: where Barney stands.
constexpr uint32_t BarneyXParam = 18;
constexpr uint32_t BarneyYParam = 19;
// The weather sits above the field's own effect layers (3 to 5).
constexpr int32_t WeatherLayer = 6;
constexpr float EndMusicFadeOut = 4.0f;
constexpr float ChangeMusicFade = 2.0f;

CTYXPlayer* GetPlayer()
{
    return GetServicesPlayer();
}

bool IsVeteran()
{
    return GetGameServices().IsVeteranModeEnabled();
}

Game::IEventTracer* GetTracer()
{
    return GetGameServices().GetEventTracer();
}

Engine::CSoundPlayer* GetSoundPlayer()
{
    return GetGameServices().GetSoundPlayer();
}

Base::CString LevelName(const CTDLevelInfo* _pInfo)
{
    return _pInfo != nullptr ? _pInfo->GetShortName() : Base::CString();
}

// The music as a stream. A file that is missing, of another kind or that
// holds no sound the player can decode never costs the game, nor the music
// already playing, and all of them are told alike, naming the file.
Engine::CTypedResourceHandle<Engine::CSound> OpenMusic(const Base::CFileName& _FileName)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Engine::CResourceInfo* pInfo =
        Manager.GetLoaderManager() != nullptr ? Manager.GetLoaderManager()->FindInfo(Manager.MapToDataFolder(_FileName))
                                              : nullptr;
    Base::CString strWhy;
    Engine::CTypedResourceHandle<Engine::CSound> Sound;
    if (pInfo == nullptr || Base::DynamicCast<Engine::CSoundLoader>(pInfo->m_pLoader) == nullptr)
        strWhy = "it is not a sound file";
    else if (Manager.IsFileMissing(_FileName))
        strWhy = "the file does not exist";
    else
    {
        try
        {
            Sound = Manager.LoadStreamedResource(_FileName);
        }
        catch (const Base::CException& Failure)
        {
            strWhy = Failure.GetMessage();
        }
        if (strWhy.empty() && (Sound.Get() == nullptr || Sound->GetSoundInfo() == nullptr))
            strWhy = "the file holds no sound that can be played";
    }
    if (strWhy.empty())
        return Sound;
    Base::CLogger::GetInstance().Log("Music " + _FileName.GetFullFileName() + " cannot be played: " + strWhy +
                                         "; the music stays as it was",
                                     Base::LogLevel::Warning, 0);
    return Engine::CTypedResourceHandle<Engine::CSound>();
}


// The level's weather forgets itself in the level once it leaves the field:
// one that does not loop plays out and goes to the effect manager, which
// deletes it while the level plays on.
class CWeatherVfx final : public CTyxVfx
{
public:
    CWeatherVfx(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, int32_t _iLayer,
                CTyxVfx** _ppSlot)
        : CTyxVfx(_pMap, _Data, _iLayer), m_ppSlot(_ppSlot)
    {
    }
    // The map deletes the effects it still holds when it goes.
    ~CWeatherVfx() override { Forget(); }

protected:
    void OnStopped() override
    {
        CTyxVfx::OnStopped();
        Forget();
    }

private:
    void Forget()
    {
        if (m_ppSlot != nullptr && *m_ppSlot == this)
            *m_ppSlot = nullptr;
        m_ppSlot = nullptr;
    }

    CTyxVfx** m_ppSlot;
};

// The template file's name without folder and extension names the slot.
Base::CString ElementName(const Engine::CResourceHandle& _Element)
{
    return _Element.IsValidHandle() ? _Element.GetResource()->GetFileName().GetFileNameNoExt() : Base::CString();
}
} // namespace

CLevel::CLevel(CTDLevelInfo* _pLevelInfo, const Engine::CTypedResourceHandle<CLevelData>& _LevelData)
    : m_LevelData(_LevelData),
      m_LevelInfoId(_pLevelInfo != nullptr ? _pLevelInfo->GetHandleId() : Base::SHandleId())
{
    m_DataSubscriber.Set(this, &CLevel::OnLevelDataLoaded);
    m_SceneSubscriber.Set(this, &CLevel::OnSceneDataLoaded);
}

CTDLevelInfo* CLevel::GetLevelInfo() const
{
    return Base::CHandle<CTDLevelInfo>::FromId(m_LevelInfoId).Get();
}

void CLevel::SetLevelInfo(CTDLevelInfo* _pLevelInfo)
{
    m_LevelInfoId = _pLevelInfo != nullptr ? _pLevelInfo->GetHandleId() : Base::SHandleId();
}

CLevel::~CLevel()
{
    // Whoever still listens (a script's handler that never unsubscribed)
    // hears nothing more: the events go with the level.
    m_Ended.RemoveAllSubscribers();
    m_LevelStarted.RemoveAllSubscribers();
    m_PreviewsStarted.RemoveAllSubscribers();
    m_PreviewsStopped.RemoveAllSubscribers();
    m_ToolUnlocked.RemoveAllSubscribers();
    if (m_LevelData.IsValidHandle())
        m_LevelData->UnregisterFromEventLoaded(&m_DataSubscriber);
    if (m_PendingScene.IsValidHandle())
        m_PendingScene.GetResource()->UnregisterFromEventLoaded(&m_SceneSubscriber);
    Stop();
    // A level never started kept what it was given.
    ReleaseCompiledProgram();
    // The actors go while the field they stand on is whole.
    DestroyAllChildActors();
    m_pBarney.reset();
    m_pMap.reset();
}

const CLevelData* CLevel::GetLevelData() const
{
    return m_LevelData.IsValidHandle() ? m_LevelData.Get() : nullptr;
}

const Base::CFileName& CLevel::GetLevelDataFileName() const
{
    static const Base::CFileName s_None;
    return m_LevelData.IsValidHandle() ? m_LevelData->GetFileName() : s_None;
}

// Set-up ----------------------------------------------------------------------

Base::CString CLevel::FindWhatTheDataLacks(const CLevelData& _Data)
{
    if (!_Data.GetBarneyTemplate().IsValidHandle())
        return "it names no \"BarneyTemplate\"";
    if (_Data.GetZapperAvailability() && !_Data.GetZapperTemplate().IsValidHandle())
        return "\"UseZapper\" is set, and it names no \"ZapperTemplate\"";
    // The field's own actors: without them it cannot be played, where an
    // alien or an object that comes to nothing in play is only left out.
    const CTDActorManager* pManager = GetGameServices().GetActorManager();
    const auto WhyNoActorComes = [pManager](const Engine::CResourceHandle& _Template) {
        const auto* pTemplate = Base::DynamicCast<CTDActorTemplate>(_Template.GetResource());
        return pManager != nullptr && pTemplate != nullptr && pTemplate->IsLoaded()
                   ? pManager->FindWhyNoActorComes(*pTemplate)
                   : Base::CString();
    };
    for (const Engine::CResourceHandle* pTemplate :
         {static_cast<const Engine::CResourceHandle*>(&_Data.GetBarneyTemplate()),
          static_cast<const Engine::CResourceHandle*>(&_Data.GetCowTemplate())})
        if (Base::CString strWhy = WhyNoActorComes(*pTemplate); !strWhy.empty())
            return strWhy;
    const CMapData* pMap = _Data.GetMapData().Get();
    if (pMap == nullptr || !pMap->IsLoaded())
        return Base::CString();
    // Read from the queue, the level had its waves before its map: an alien
    // sent from an entrance the map lacks would stand where it was made, with
    // no path to walk, and the field could never end.
    for (uint32_t uWave = 0; uWave < _Data.GetWaveCount(); ++uWave)
    {
        const CCreepWaveInfo& Wave = _Data.GetWave(uWave);
        for (uint32_t uKey = 0; uKey < Wave.GetKeyCount(); ++uKey)
        {
            const uint32_t uEntrance = Wave.GetKey(uKey).m_uEntranceID;
            if (uEntrance != 0xFFFFFFFFu && uEntrance >= pMap->GetSecondaryEntranceCount())
                return "a wave sends an alien from the secondary entrance " + Base::ConvertToString(uEntrance) +
                       " (\"EntranceID\"), and its map has " +
                       Base::ConvertToString(pMap->GetSecondaryEntranceCount());
        }
    }
    // As the field places its objects: a tile's other objects come first.
    for (uint32_t uRow = 0; uRow < pMap->GetRowCount(); ++uRow)
        for (uint32_t uColumn = 0; uColumn < pMap->GetColumnCount(); ++uColumn)
        {
            const CTile* pTile = pMap->GetTile(static_cast<uint8_t>(uRow), static_cast<uint8_t>(uColumn));
            if (pTile == nullptr || !pTile->HasFlag(CTileFlag::PortalDummy()) ||
                pTile->HasFlag(CTileFlag::Haystack()) || pTile->HasFlag(CTileFlag::GrownMushrooms()) ||
                pTile->HasFlag(CTileFlag::Mushrooms()) || pTile->HasFlag(CTileFlag::Rock()))
                continue;
            if (!_Data.GetPortalTemplate().IsValidHandle())
                return "its map has portals, and it names no \"PortalTemplate\"";
            return WhyNoActorComes(_Data.GetPortalTemplate());
        }
    return Base::CString();
}

void CLevel::OnDataLoaded()
{
    if (m_bRunning || m_bDiscarded)
        return;
    const CBusyScope Busy(*this);
    m_bRunning = true;
    Activate();
    if (m_LevelData.IsValidHandle())
    {
        if (m_LevelData->IsLoaded())
            OnLevelDataLoaded();
        else
            m_LevelData->RegisterToEventLoaded(&m_DataSubscriber);
    }
    if (std::exchange(m_bStartAsked, false))
        Start();
}

void CLevel::OnLevelDataLoaded()
{
    m_LevelData->UnregisterFromEventLoaded(&m_DataSubscriber);
    if (m_pMap != nullptr || m_bDiscarded)
        return;
    const CBusyScope Busy(*this);
    ResolveBarn();
    SetUp();
}

void CLevel::ResolveBarn()
{
    const CLevelData& Data = *m_LevelData;
    m_BarnData = Data.GetBarnData();
    if (Data.GetBarnIdentifier().empty())
        return;
    const Engine::CLocalizer* pLocalizer = GetGameServices().GetLocalizer();
    if (pLocalizer != nullptr && pLocalizer->HasResource(Data.GetBarnIdentifier()))
        m_BarnData = Engine::GetResourceManager().LoadResource(pLocalizer->LocalizeResource(Data.GetBarnIdentifier()));
}

bool CLevel::WaitForSceneData()
{
    const CLevelData& Data = *m_LevelData;
    for (const Engine::CResourceHandle* pScene : {static_cast<const Engine::CResourceHandle*>(&m_BarnData),
                                                  static_cast<const Engine::CResourceHandle*>(&Data.GetShipData())})
    {
        if (!pScene->IsValidHandle() || pScene->GetResource()->IsLoaded())
            continue;
        m_PendingScene = *pScene;
        m_PendingScene.GetResource()->RegisterToEventLoaded(&m_SceneSubscriber);
        return true;
    }
    return false;
}

void CLevel::OnSceneDataLoaded()
{
    m_PendingScene.GetResource()->UnregisterFromEventLoaded(&m_SceneSubscriber);
    m_PendingScene = Engine::CResourceHandle();
    if (m_pMap != nullptr || !m_LevelData.IsValidHandle() || m_bDiscarded)
        return;
    const CBusyScope Busy(*this);
    SetUp();
}

void CLevel::SetUp()
{
    if (WaitForSceneData())
        return;
    InitFromLevelData();
    if (m_bDiscarded)
        return;
    LaunchScript();
}

void CLevel::InitFromLevelData()
{
    const CLevelData& Data = *m_LevelData;
    const Base::CString& strFile = Data.GetFileName().GetFullFileName();
    CTYXPlayer* pPlayer = GetPlayer();

    m_pMap = std::make_unique<CMap>(Data.GetMapData(), this);
    if (pPlayer != nullptr)
        pPlayer->SetMap(m_pMap.get());

    if (pPlayer != nullptr)
    {
        if (Data.IsScrapperAvailable())
            UnlockBoomer();
        if (Data.IsBuildTowerAvailable())
            pPlayer->GetBuildTowerTool()->Unlock();
    }
    if (Data.GetZapperAvailability() && !Data.GetZapperTemplate().IsValidHandle())
        Base::FatalError("!m_pLevelData->GetZapperAvailability() || (m_pLevelData->GetZapperAvailability() && "
                         "m_pLevelData->GetZapperTemplate().IsValidHandle())",
                         ("Use zapper is specified on this map but zapper template is invalid (" + strFile + ")")
                             .c_str());
    if (Data.GetZapperAvailability())
        UnlockZapper();
    if (Data.IsCowBellAvailable())
        UnlockCowBell();

    if (Data.GetSoundMix().IsValidHandle())
        if (Engine::CSoundPlayer* pSound = GetSoundPlayer(); pSound != nullptr && pSound->GetSoundMixer() != nullptr)
            pSound->GetSoundMixer()->AddSoundMix(Data.GetSoundMix());

    if (Data.GetWeatherEffect().IsValidHandle())
    {
        CTyxVfx* pWeather =
            CreateMapEffect<CWeatherVfx>(*m_pMap, Data.GetWeatherEffect(), WeatherLayer, &m_pWeatherEffect);
        m_pWeatherEffect = pWeather;
        pWeather->SetPosition(0.0f, 0.0f);
        pWeather->Play();
    }

    // The level keeps its own copy of the offer: see EndPreviews.
    m_AvailableElements.assign(Data.GetAvailableElements().begin(), Data.GetAvailableElements().end());
    if (pPlayer != nullptr)
    {
        pPlayer->ClearSlots();
        CDeck* pDeck = pPlayer->GetDeck();
        pDeck->Clear();
        pDeck->SetMaxSlotCount(Data.GetDeckSize());
        pPlayer->ResetCogs();
        pPlayer->AddCogs(Data.GetStartingCogsCount());
        const bool bAllInDeck = pDeck->GetMaxSlotCount() >= m_AvailableElements.size();
        for (const Engine::CResourceHandle& Element : m_AvailableElements)
        {
            CSlot Slot;
            const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> Template(Element);
            Slot.SetTemplate(Template);
            Slot.SetName(ElementName(Element));
            if (Template.IsValidHandle())
            {
                Slot.SetCost(Template->GetCost());
                Slot.SetPreview(Template->GetDeckPreview());
                Slot.SetReuseTime(Template->GetCoolDownDuration());
            }
            pPlayer->AddSlot(Slot);
            if (bAllInDeck)
                pDeck->AddSlot(Slot);
        }
    }

    // The field stays still until the level starts (Start activates it).
    m_pMap->CreatePastures();
    CreateCows();
    CreateMapObjects();
    CreateBarney();
    CreateScenes();
    // Let go by a handler of its own set-up: nothing more of it runs, and it
    // neither tells a start nor counts as played.
    if (m_bDiscarded)
        return;

    Activate();

    CTDLevelInfo* pInfo = GetLevelInfo();
    if (Game::IEventTracer* pTracer = GetTracer())
    {
        const bool bFirst = pInfo == nullptr || (pInfo->GetResults(false).m_uPlayedCount == 0 &&
                                                 pInfo->GetResults(true).m_uPlayedCount == 0);
        Game::IEventTracer::Parameters Parameters;
        Parameters["LevelName"] = LevelName(pInfo);
        pTracer->TraceEvent(bFirst ? "Level Unlocked" : "Level Replayed", Parameters);
    }
    if (pInfo != nullptr)
        pInfo->IncrementPlayed(IsVeteran());
    m_LevelStarted.Call();
}

void CLevel::CreateCows()
{
    const CLevelData& Data = *m_LevelData;
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (!Data.GetCowTemplate().IsValidHandle() || pManager == nullptr)
        return;
    m_pMap->ForEachTileWithFlag(CTileFlag::CowSpawn(), [&](uint8_t _uRow, uint8_t _uColumn, CTile* /*_pTile*/) {
        CPasture* pPasture = m_pMap->GetPasture(_uRow, _uColumn);
        if (pPasture == nullptr || pPasture->m_pOccupant != nullptr)
        {
            // A data error of the map: reported, and the tile gets no cow.
            Base::Assert(false, "pPasture && pPasture->m_pOccupant == NULL", "", 0);
            return;
        }
        CCow* pCow = pManager->SpawnActor(SActorSpawn<CCow>{.m_Template = Data.GetCowTemplate(),
                                                            .m_Position = m_pMap->GetTileCenter(_uRow, _uColumn),
                                                            .m_pMap = m_pMap.get(),
                                                            .m_pParent = this});
        if (pCow == nullptr)
            return;
        pCow->SetPasture(pPasture);
        m_Cows.emplace_back(pCow);
    });
}

void CLevel::CreateMapObjects()
{
    const CLevelData& Data = *m_LevelData;
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    m_pMap->ForEachTile([&](uint8_t _uRow, uint8_t _uColumn, CTile* _pTile) {
        if (_pTile == nullptr)
        {
            Base::Assert(false, "pTile", "", 0);
            return;
        }
        if (_pTile->HasFlag(CTileFlag::Haystack()))
            m_pMap->CreateActorOnTile(Data.GetHaystackTemplate(), _uRow, _uColumn);
        else if (_pTile->HasFlag(CTileFlag::GrownMushrooms()))
        {
            _pTile->AddFlag(CTileFlag::Mushrooms());
            if (CObstacle* pObstacle = m_pMap->CreateActorOnTile(Data.GetMushroomsTemplate(), _uRow, _uColumn))
                pObstacle->SetLevel(0);
        }
        else if (_pTile->HasFlag(CTileFlag::Mushrooms()))
            m_pMap->CreateActorOnTile(Data.GetMushroomsTemplate(), _uRow, _uColumn);
        else if (_pTile->HasFlag(CTileFlag::Rock()))
            m_pMap->CreateActorOnTile(Data.GetRockTemplate(), _uRow, _uColumn);
        else if (_pTile->HasFlag(CTileFlag::PortalDummy()))
        {
            if (!Data.GetPortalTemplate().IsValidHandle())
                Base::FatalError("m_pLevelData->GetPortalTemplate().IsValidHandle()",
                                 ("Level's map is containing portals, but no template has been defined (" +
                                  Data.GetFileName().GetFullFileName() + ")")
                                     .c_str());
            m_pMap->CreateActorOnTile(Data.GetPortalTemplate(), _uRow, _uColumn);
        }
        else if (_pTile->HasFlag(CTileFlag::Tower()) && Data.GetTowerTemplate().IsValidHandle() && pManager != nullptr)
            pManager->SpawnActor(SActorSpawn<CTDActor>{.m_Template = Data.GetTowerTemplate(),
                                                       .m_Position = m_pMap->GetTileCenter(_uRow, _uColumn),
                                                       .m_pMap = m_pMap.get(),
                                                       .m_pParent = this});
    });
}

void CLevel::CreateBarney()
{
    const CLevelData& Data = *m_LevelData;
    if (!Data.GetBarneyTemplate().IsValidHandle())
        Base::FatalError("m_pLevelData->GetBarneyTemplate().IsValidHandle()",
                         ("Barney template is not specified for this level. \nCannot have a level without barney! (" +
                          Data.GetFileName().GetFullFileName() + ")")
                             .c_str());
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pManager == nullptr)
        return;
    // His first state comes with the level's start.
    m_pBarney = SetUpActor(
        pManager->CreateActor<CBarney>(Data.GetBarneyTemplate()),
        SActorSpawn<CBarney>{.m_Position = CFloat2(GetGameServices().GetGameParam(BarneyXParam),
                                                   GetGameServices().GetGameParam(BarneyYParam)),
                             .m_pMap = m_pMap.get(),
                             .m_FirstState = [](CBarney&) {}});
}

void CLevel::CreateScenes()
{
    const CLevelData& Data = *m_LevelData;
    if (m_BarnData.IsValidHandle())
    {
        BASE_ASSERT(!m_pBarn);
        m_pBarn = std::make_unique<CBarn>(m_BarnData, this);
        m_pBarn->Activate();
        m_pBarn->SetPosition(CFloat2(-m_pBarn->GetSize().x, 0.0f));
    }
    if (Data.GetShipData().IsValidHandle())
    {
        BASE_ASSERT(!m_pShip);
        m_pShip = std::make_unique<CShip>(Data.GetShipData(), this);
        m_pShip->Activate();
        m_pShip->SetPosition(CFloat2(0.0f, -m_pShip->GetSize().y));
    }
}

void CLevel::LaunchScript()
{
    if (m_LevelData.IsValidHandle() && m_LevelData->GetScriptProjectFileName().IsValid())
        m_ScriptProject = Engine::GetResourceManager().LoadResource(m_LevelData->GetScriptProjectFileName());
}

void CLevel::TakeCompiledProgram(Engine::CProgram* _pProgram)
{
    ReleaseCompiledProgram();
    m_pCompiledProgram = _pProgram;
}

void CLevel::ReleaseCompiledProgram()
{
    Engine::CProgram* pProgram = std::exchange(m_pCompiledProgram, nullptr);
    GetGameServices().ForgetScriptHandlersOf(pProgram);
    if (Engine::CScriptCompiler* pCompiler = GetGameServices().GetScriptCompiler(); pCompiler != nullptr)
        pCompiler->ReleaseProgram(pProgram);
}

void CLevel::CreateProgram()
{
    Engine::CScriptCompiler* pCompiler = GetGameServices().GetScriptCompiler();
    if (pCompiler == nullptr)
        return;
    const Base::CString strFile = m_ScriptProject->GetFileName().GetFullFileName();
    m_pLevelProgram = m_pCompiledProgram != nullptr ? std::exchange(m_pCompiledProgram, nullptr)
                                                    : pCompiler->GetProgram(m_ScriptProject);
    // The game compiles the script before the field is entered, and enters
    // no field whose script does not compile: this one changed since. The
    // field plays on without it, as it would have with none.
    if (m_pLevelProgram == nullptr || !m_pLevelProgram->IsCompiled())
    {
        pCompiler->ReleaseProgram(std::exchange(m_pLevelProgram, nullptr));
        m_ScriptProject = Engine::CTypedResourceHandle<Engine::CScriptProject>();
        Base::CLogger::GetInstance().Log("The level script " + strFile +
                                             " does not compile (the compiler's messages are above): " +
                                             GetLevelDataFileName().GetFullFileName() + " plays without it",
                                         Base::LogLevel::Error);
        return;
    }
    m_pCurrentProgram = Base::DynamicCast<Scripting::CBaseScriptProgram>(m_pLevelProgram, true);
    // A script that failed has had its owner told, who leaves the field;
    // Barney would start on a state the script may never have given him.
    if (!m_pLevelProgram->Execute(Base::CArray<Engine::CScriptParameter>()))
        return;
    if (CBarney* pBarney = GetBarney(); pBarney != nullptr && !m_bBarneyStarted)
    {
        m_bBarneyStarted = true;
        // A script that named him no first state has failed, not the game:
        // the field plays on with Barney standing by.
        try
        {
            pBarney->Start();
        }
        catch (const Base::CException& Failure)
        {
            Base::CLogger::GetInstance().Log("The level script " + strFile + " gave Barney no state to start in (" +
                                                 Failure.GetMessage() + "): he stays idle",
                                             Base::LogLevel::Error);
        }
    }
}

// Frame -----------------------------------------------------------------------

bool CLevel::Update(float _fDeltaTime)
{
    if (m_bDiscarded)
        return false;
    const CBusyScope Busy(*this);
    m_bDifficultyValuesRead[0] = m_bDifficultyValuesRead[1] = false;
    std::vector<Base::CHandle<CCow>> ToDestroy;
    ToDestroy.swap(m_CowsToDestroy);
    for (const Base::CHandle<CCow>& Cow : ToDestroy)
        if (CCow* pCow = Cow.Get())
            DestroyCow(pCow);

    // Each step may let the level go (a handler leaving it): nothing more of
    // the update runs then.
    if (!Base::CActor::Update(_fDeltaTime) || m_bDiscarded)
        return false;
    m_fLevelTime += _fDeltaTime;
    if (m_pLevelProgram == nullptr && m_ScriptProject.IsValidHandle() && m_ScriptProject->IsLoaded())
        CreateProgram();
    if (CTYXPlayer* pPlayer = GetPlayer(); pPlayer != nullptr && m_pMap != nullptr && !m_bDiscarded)
        pPlayer->Update(_fDeltaTime);
    // After everything the level holds in its tree, as always.
    if (m_pMap != nullptr && !m_bDiscarded)
        m_pMap->Update(_fDeltaTime);
    if (m_pBarney != nullptr && !m_bDiscarded)
        m_pBarney->Update(_fDeltaTime);
    return !m_bDiscarded;
}

void CLevel::Render(Engine::CRenderTarget*& _pTarget)
{
    if (m_pShip != nullptr)
        m_pShip->Render(_pTarget);
    if (m_pBarn != nullptr)
        m_pBarn->Render(_pTarget);
    if (m_pMap != nullptr)
        m_pMap->Render(_pTarget);
}

// Assaults --------------------------------------------------------------------

void CLevel::RecreateAssault()
{
    DestroyCurrentAssault();
    static const Base::CArray<CCreepWaveInfo> s_NoWaves;
    const Base::CArray<CCreepWaveInfo>* pWaves = m_LevelData.IsValidHandle() ? &m_LevelData->GetWaves() : &s_NoWaves;
    m_CurrentAssault = Base::CHandle<Base::CActor>(AddChildActor(std::make_unique<CCreepAssault>(this, pWaves)));
    ++m_uLaunchedAssaultCount;
}

CCreepAssault* CLevel::GetCurrentAssault() const
{
    return Base::DynamicCast<CCreepAssault>(m_CurrentAssault.Get());
}

void CLevel::AddToCurrentAssault(CMapActor* _pCreep)
{
    CCreepAssault* pAssault = GetCurrentAssault();
    if (pAssault != nullptr && _pCreep != nullptr && _pCreep->GetMapFamily() == EMapFamily::Creep)
        pAssault->AddCreep(static_cast<CCreep*>(_pCreep));
}

void CLevel::DestroyCurrentAssault()
{
    CCreepAssault* pAssault = GetCurrentAssault();
    m_CurrentAssault.Reset();
    if (pAssault == nullptr)
        return;
    if (pAssault->IsActive())
        pAssault->PopState();
    std::unique_ptr<Base::CActor> pOwned = RemoveChildActor(pAssault);
    pOwned.reset();
}

bool CLevel::IsLastAssault() const
{
    return m_LevelData.IsValidHandle() && m_uLaunchedAssaultCount == m_LevelData->GetAssaultCount();
}

bool CLevel::IsNextToLastAssault() const
{
    return m_LevelData.IsValidHandle() && m_uLaunchedAssaultCount + 1 == m_LevelData->GetAssaultCount();
}

// Views and previews ----------------------------------------------------------

void CLevel::EndPreviews()
{
    const CBusyScope Busy(*this);
    m_RequestedView = LevelView::None;
    m_bPreviewsOpen = false;
    // Told once the barn and the ship have gone with them: previews a
    // handler asks again then are those asked just after, with no ship to
    // show.
    DestroyBarn();
    DestroyShip();
    m_PreviewsStopped.Call();
}

void CLevel::DestroyBarn()
{
    if (m_pBarn == nullptr)
        return;
    m_pBarn->PopAllStates();
    m_pBarn->Deactivate();
    m_pBarn.reset();
    // What the barn offered is gone with it: the level empties its own copy, never the cached data.
    m_AvailableElements.clear();
}

void CLevel::DestroyShip()
{
    if (m_pShip == nullptr)
        return;
    m_pShip->PopAllStates();
    m_pShip->Deactivate();
    m_pShip.reset();
}

void CLevel::Discard()
{
    m_bDiscarded = true;
    // Switched off, its actors are passed over by an update under way; its
    // teardown switches them off anyway.
    for (CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
        pNode->m_Data->Deactivate();
    if (m_pMap != nullptr)
        m_pMap->Silence();
}

void CLevel::Start()
{
    // An ended level plays no more: its end screen is up, or it goes.
    if (m_bStarted || m_bEnded || m_bTornDown || m_bDiscarded)
        return;
    // Not running yet (its start pending for the next frame), it starts
    // once it runs, as if started just after.
    if (!m_bRunning)
    {
        m_bStartAsked = true;
        return;
    }
    // Paused, it starts at the resume, as if started just after it.
    if (GetGameServices().HoldLevelStart(*this))
        return;
    m_bStarted = true;
    if (CTYXPlayer* pPlayer = GetPlayer())
    {
        pPlayer->GetPlayerHand()->Open();
        pPlayer->ActivateHand();
    }
    if (m_pMap != nullptr)
        m_pMap->Activate();
    // The play takes the stack from the opening, whatever it shows: a travel
    // is dropped (its cover lifts) and the camera is back on the field, so
    // that nothing of the opening waits under the play. Below an opening
    // only more of it stands before the start.
    const bool bOpening = IsOpening();
    if (bOpening)
    {
        PopAllStates();
        ShowTheField();
        m_RequestedView = LevelView::None;
    }
    else
        PopState();
    ChangeState<CLevelStartState>(CLevelStateParams(this));
    m_fLevelTime = 0.0f;
    // Previews the script already stopped end now, as their view would have
    // ended them; ones still open end at its stop.
    if (bOpening && m_bPreviewsOpen && m_bPreviewsStopped)
        EndPreviews();
}

bool CLevel::IsOpening() const
{
    return IsOpeningState(GetCurrentState());
}

void CLevel::ShowTheField()
{
    if (m_pMap != nullptr)
        m_pMap->SetPosition(CFloat2(0.0f, 0.0f));
    if (m_pBarn != nullptr)
        m_pBarn->SetPosition(CFloat2(-m_pBarn->GetSize().x, 0.0f));
    if (m_pShip != nullptr)
        m_pShip->SetPosition(CFloat2(0.0f, -m_pShip->GetSize().y));
}

void CLevel::StartPreviews()
{
    const CBusyScope Busy(*this);
    m_bPreviewsStopped = false;
    m_bPreviewsOpen = true;
    // Asked again while a round shows: that round goes on as this one. A
    // second view over it would leave the first with nothing to end it.
    if (!IsOpening())
        PushState<CLevelSeeFieldState>(CLevelStateParams(this));
    if (CTYXPlayer* pPlayer = GetPlayer(); pPlayer != nullptr && pPlayer->GetPlayerHand() != nullptr)
        pPlayer->GetPlayerHand()->DropCurrentTool();
    if (IsActive() && m_pShip != nullptr && m_LevelData.IsValidHandle() && m_LevelData->GetShipData().IsValidHandle())
        m_RequestedView = LevelView::Ship;
    // Told with the previews in place: what a handler asks (a start, a
    // view, a stop) comes after them, as if asked just after.
    m_PreviewsStarted.Call();
}

void CLevel::StopPreviews()
{
    m_RequestedView = LevelView::Field;
    m_bPreviewsStopped = true;
    // Open with no view to end them (the play took the stack from the
    // opening): they end here.
    if (m_bPreviewsOpen && !IsOpening() && !m_bTornDown && !m_bDiscarded)
        EndPreviews();
}

void CLevel::PauseAssault()
{
    m_bAssaultPaused = true;
    if (CCreepAssault* pAssault = GetCurrentAssault())
        pAssault->Deactivate();
}

void CLevel::ResumeAssault()
{
    m_bAssaultPaused = false;
    if (CCreepAssault* pAssault = GetCurrentAssault())
        pAssault->Activate();
}

bool CLevel::IsThereLivingAlien() const
{
    const CCreepAssault* pAssault = GetCurrentAssault();
    return pAssault != nullptr && pAssault->IsThereLivingAlien();
}

bool CLevel::IsLastWave() const
{
    const CCreepAssault* pAssault = GetCurrentAssault();
    return pAssault != nullptr && pAssault->IsLastWave();
}

bool CLevel::IsNextToLastWave() const
{
    const CCreepAssault* pAssault = GetCurrentAssault();
    return pAssault != nullptr && pAssault->IsNextToLastWave();
}

bool CLevel::IsBarnAvailable() const
{
    const CTYXPlayer* pPlayer = GetPlayer();
    const uint32_t uDeckSlots = pPlayer != nullptr ? pPlayer->GetDeck()->GetMaxSlotCount() : 0u;
    return m_pBarn != nullptr && m_LevelData.IsValidHandle() && m_BarnData.IsValidHandle() &&
           m_LevelData->GetAvailableElements().GetSize() > uDeckSlots;
}

bool CLevel::IsShipAvailable() const
{
    return m_pShip != nullptr && m_LevelData.IsValidHandle() && m_LevelData->GetShipData().IsValidHandle();
}

// Tools -----------------------------------------------------------------------

bool CLevel::IsLetGo() const
{
    // Its teardown has reset the player (or will, having let go of play):
    // a tool it unlocked now would stay unlocked into the next field.
    return m_bTornDown || m_bDiscarded;
}

void CLevel::UnlockZapper()
{
    if (IsLetGo())
        return;
    const CBusyScope Busy(*this);
    // Scripts may ask this of any field; the data checks the template only
    // of those that offer the zapper from the start.
    if (!m_LevelData.IsValidHandle() || !m_LevelData->GetZapperTemplate().IsValidHandle())
    {
        Scripting::RefuseScriptArgument("UnlockZapper", "the zapper",
                                        GetLevelDataFileName().GetFullFileName() +
                                            " names no \"ZapperTemplate\"; the zapper stays locked");
        return;
    }
    CTYXPlayer* pPlayer = GetPlayer();
    if (pPlayer == nullptr)
        return;
    CZapper* pZapper = pPlayer->GetZapperTool();
    pZapper->SetTemplate(m_LevelData->GetZapperTemplate());
    pZapper->Unlock();
    m_ToolUnlocked.Call(pZapper);
}

void CLevel::UnlockBoomer()
{
    if (IsLetGo())
        return;
    const CBusyScope Busy(*this);
    CTYXPlayer* pPlayer = GetPlayer();
    if (pPlayer == nullptr)
        return;
    pPlayer->GetScrapperTool()->Unlock();
    m_ToolUnlocked.Call(pPlayer->GetScrapperTool());
}

void CLevel::UnlockCowBell()
{
    if (IsLetGo())
        return;
    const CBusyScope Busy(*this);
    CTYXPlayer* pPlayer = GetPlayer();
    if (pPlayer == nullptr)
        return;
    pPlayer->GetCowBellTool()->Unlock();
    m_ToolUnlocked.Call(pPlayer->GetCowBellTool());
}

// Music -----------------------------------------------------------------------

void CLevel::StopMusic()
{
    Engine::CSoundTrack* pTrack = m_MusicTrack.Get();
    m_MusicTrack.Reset();
    if (pTrack != nullptr)
        pTrack->Stop(EndMusicFadeOut);
}

void CLevel::ChangeMusic(const Base::CFileName& _FileName)
{
    // The new music is opened first: one that cannot be played leaves the
    // music playing as it is. The empty name only stops it.
    Engine::CSoundPlayer* pPlayer = GetSoundPlayer();
    Engine::CTypedResourceHandle<Engine::CSound> Sound;
    if (_FileName.IsValid() && pPlayer != nullptr)
    {
        Sound = OpenMusic(_FileName);
        if (!Sound.IsValidHandle())
            return;
    }
    if (Engine::CSoundTrack* pTrack = m_MusicTrack.Get())
        pTrack->Stop(ChangeMusicFade);
    m_MusicTrack.Reset();
    if (Sound.IsValidHandle())
        m_MusicTrack = Base::CHandle<Engine::CSoundTrack>(pPlayer->PlaySound(Sound, true, ChangeMusicFade));
}

const Base::CFileName& CLevel::GetLevelMusicFileName() const
{
    static const Base::CFileName s_None;
    return m_LevelData.IsValidHandle() ? m_LevelData->GetMusic() : s_None;
}

float CLevel::GetLevelLength() const
{
    float fLength = 0.0f;
    for (uint32_t uWave = 0; uWave < GetWaveCount(); ++uWave)
    {
        const CCreepWaveInfo& Wave = *GetWave(uWave);
        if (Wave.GetKeyCount() != 0)
            fLength += Wave.GetKey(Wave.GetKeyCount() - 1).m_fTime;
    }
    return fLength;
}

// Cows ------------------------------------------------------------------------

std::vector<CCow*> CLevel::GetCows() const
{
    std::vector<CCow*> Cows;
    for (const Base::CHandle<CCow>& Cow : m_Cows)
        if (CCow* pCow = Cow.Get(); pCow != nullptr && !pCow->IsPendingDestruction() && !pCow->IsReleased())
            Cows.push_back(pCow);
    return Cows;
}

void CLevel::RemoveCow(CCow* _pCow)
{
    const auto oIter = std::find(m_Cows.begin(), m_Cows.end(), Base::CHandle<CCow>(_pCow));
    if (oIter == m_Cows.end())
        return;
    m_Cows.erase(oIter);
    m_CowsToDestroy.emplace_back(_pCow);
    _pCow->Deactivate();
}

void CLevel::DestroyCow(CCow* _pCow)
{
    // A cow that left through the map is deleted by the map.
    if (_pCow->IsPendingDestruction())
        return;
    _pCow->PopState();
    if (CCreep* pCarrier = _pCow->GetCarrier())
        pCarrier->DropObjective();
    _pCow->Despawn();
}

// Ends ------------------------------------------------------------------------

void CLevel::TraceLevelEnded(const char* _szReason, bool _bFull)
{
    Game::IEventTracer* pTracer = GetTracer();
    if (pTracer == nullptr)
        return;
    const CTDLevelInfo* pInfo = GetLevelInfo();
    Game::IEventTracer::Parameters Parameters;
    Parameters["LevelName"] = LevelName(pInfo);
    if (_bFull)
    {
        const uint32_t uInfoCows = pInfo != nullptr ? pInfo->GetCowCount() : 0u;
        const uint32_t uCows = static_cast<uint32_t>(GetCows().size());
        // Clamped: a level info and a map that disagree must not wrap.
        const uint32_t uCownappings = uInfoCows > uCows ? uInfoCows - uCows : 0u;
        const CTYXPlayer* pPlayer = GetPlayer();
        const uint32_t uPlayed = pInfo != nullptr ? uint32_t(pInfo->GetResults(false).m_uPlayedCount) +
                                                        pInfo->GetResults(true).m_uPlayedCount
                                                  : 0u;
        Parameters["Reason"] = _szReason;
        Parameters["Time"] = Base::ConvertToString(m_fLevelTime);
        Parameters["Cownappings"] = Base::ConvertToString(uCownappings);
        Parameters["CreepKilled"] = Base::ConvertToString(m_pMap != nullptr ? m_pMap->GetKilledCreepCount() : 0u);
        Parameters["TowerBuilt"] = Base::ConvertToString(m_pMap != nullptr ? m_pMap->GetBuiltTowerCount() : 0u);
        Parameters["BoomerUses"] = Base::ConvertToString(pPlayer != nullptr ? pPlayer->GetScrapperTool()->GetUseCount() : 0u);
        Parameters["FirstPlay"] = uPlayed == 1 ? "true" : "false";
    }
    pTracer->TraceEvent("LevelEnded", Parameters);
}

void CLevel::ReportLevelWon()
{
    const CBusyScope Busy(*this);
    TraceLevelEnded("LevelWon", true);
    m_bEnded = true;
    m_bStarted = false;
    if (CTDLevelInfo* pInfo = GetLevelInfo())
    {
        pInfo->IncrementWon(IsVeteran());
        pInfo->UpdateBestScore();
        const uint32_t uCows = m_pMap != nullptr ? m_pMap->GetCowCount() : 0u;
        pInfo->SetScore(static_cast<uint8_t>(std::min<uint32_t>(uCows, 255u)), IsVeteran());
    }
    m_Ended.Call(this, LevelEnding::Win);
}

void CLevel::ReportLevelLost()
{
    const CBusyScope Busy(*this);
    TraceLevelEnded("LevelLost", true);
    m_bEnded = true;
    m_bStarted = false;
    if (CTDLevelInfo* pInfo = GetLevelInfo())
    {
        pInfo->IncrementLost(IsVeteran());
        pInfo->UpdateBestScore();
    }
    m_Ended.Call(this, LevelEnding::Lose);
}

void CLevel::ReportLevelEnd()
{
    const CBusyScope Busy(*this);
    if (!m_bEnded)
        TraceLevelEnded("LevelRestart or BackMainMenu", true);
    m_bEnded = true;
    m_bStarted = false;
    m_Ended.Call(this, LevelEnding::End);
}

void CLevel::ReportLevelRestart()
{
    const CBusyScope Busy(*this);
    TraceLevelEnded(nullptr, false);
    m_bEnded = true;
    m_bStarted = false;
    m_Ended.Call(this, LevelEnding::Restart);
}

// Tear-down -------------------------------------------------------------------

bool CLevel::IsBusy() const
{
    if (m_uBusyDepth != 0)
        return true;
    // A script called from a state change or an event of the level, of its
    // field or of one of their actors (a scripted state's "Enter" leaving the
    // level, asked from a snippet or a form's handler; a handler of an
    // actor's arrival on the field) runs outside the level's update; the
    // actor, the field and the change's state must outlive it.
    if (Base::CActor::IsRunning() || (m_pBarney != nullptr && m_pBarney->IsRunning()) ||
        (m_pMap != nullptr && (m_pMap->IsRunning() || m_pMap->IsAnyActorBusy())))
        return true;
    // A tool in hand walks the field's actors around the events it raises.
    const CTYXPlayer* pPlayer = GetPlayer();
    return m_pMap != nullptr && pPlayer != nullptr && pPlayer->GetMap() == m_pMap.get() &&
           pPlayer->GetPlayerHand() != nullptr && pPlayer->GetPlayerHand()->IsHandlingInput();
}

void CLevel::Stop()
{
    if (!IsActive() || m_bTornDown)
        return;
    // The handlers the teardown raises (a tool's drop, a cow's end, Barney's
    // scripted exit) find the level busy: whoever lets it go then leaves it
    // to be freed after this.
    m_bTornDown = true;
    const CBusyScope Busy(*this);
    // Let go, it was silent for the rest of that frame; what it ends now is
    // heard as with any teardown, and what those handlers ask is done after.
    if (m_bDiscarded && m_pMap != nullptr)
        m_pMap->EndSilence();
    CTYXPlayer* pPlayer = GetPlayer();
    // A level started without a field switched the hand on too: it goes
    // with the level still in play, or the next one's opening would have it
    // working (one let go before has no hand of its own any more).
    if (pPlayer != nullptr && (m_pMap != nullptr || (!m_bDiscarded && pPlayer->IsHandActive())))
    {
        pPlayer->DeactivateHand();
        pPlayer->GetBuildTowerTool()->Lock();
    }
    // Still playing, so still the map's (one that played out has gone and
    // cleared the pointer): ended through the map.
    if (CTyxVfx* pWeather = std::exchange(m_pWeatherEffect, nullptr))
    {
        if (CMap* pMap = pWeather->GetMap())
            pMap->EndEffect(pWeather);
    }
    if (pPlayer != nullptr && m_pMap != nullptr)
        pPlayer->Reset();

    std::vector<Base::CHandle<CCow>> Cows;
    Cows.swap(m_Cows);
    Cows.insert(Cows.end(), m_CowsToDestroy.begin(), m_CowsToDestroy.end());
    m_CowsToDestroy.clear();
    for (const Base::CHandle<CCow>& Cow : Cows)
        if (CCow* pCow = Cow.Get())
            DestroyCow(pCow);

    DestroyCurrentAssault();

    for (CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
    {
        pNode->m_Data->PopAllStates();
        pNode->m_Data->Deactivate();
    }
    DestroyAllChildActors();
    PopAllStates();
    Deactivate();

    if (m_pBarney != nullptr)
    {
        m_pBarney->PopAllStates();
        m_pBarney.reset();
    }
    DestroyShip();
    DestroyBarn();

    m_ScriptProject = Engine::CTypedResourceHandle<Engine::CScriptProject>();
    ReleaseCompiledProgram();
    if (m_pLevelProgram != nullptr)
    {
        GetGameServices().ForgetScriptHandlersOf(m_pLevelProgram);
        if (m_pCurrentProgram != nullptr)
            m_pCurrentProgram->GarbageCollect();
        if (Engine::CScriptCompiler* pCompiler = GetGameServices().GetScriptCompiler())
            pCompiler->ReleaseProgram(m_pLevelProgram);
        m_pLevelProgram = nullptr;
        m_pCurrentProgram = nullptr;
    }
    if (m_pMap != nullptr)
    {
        if (pPlayer != nullptr)
            pPlayer->SetMap(nullptr);
        m_pMap->Activate();
        m_pMap.reset();
    }
    // A level let go while busy had its sounds stopped then: those played
    // since are the next level's.
    if (Engine::CSoundPlayer* pSound = GetSoundPlayer(); pSound != nullptr && !m_bDiscarded)
        pSound->StopAllSounds();
}

// Data pass-throughs ----------------------------------------------------------

bool CLevel::IsFrostEnabled() const
{
    return m_LevelData.IsValidHandle() && m_LevelData->IsFrostEnabled();
}

const Engine::CResourceHandle& CLevel::GetMushroomsTemplate() const
{
    static const Engine::CResourceHandle s_None;
    return m_LevelData.IsValidHandle() ? m_LevelData->GetMushroomsTemplate() : s_None;
}

uint32_t CLevel::GetWaveCount() const
{
    return m_LevelData.IsValidHandle() ? m_LevelData->GetWaveCount() : 0u;
}

const CCreepWaveInfo* CLevel::GetWave(uint32_t _uIndex) const
{
    return _uIndex < GetWaveCount() ? &m_LevelData->GetWave(_uIndex) : nullptr;
}

float CLevel::GetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fDefault) const
{
    const std::map<Base::CCRCString, float>& Block = m_Difficulty[_bVeteran ? 1 : 0];
    const auto oIter = Block.find(_Key);
    if (oIter != Block.end())
        return oIter->second;
    if (!m_LevelData.IsValidHandle())
        return _fDefault;
    const SDifficultySettings& Settings =
        _bVeteran ? m_LevelData->GetVeteranSettings() : m_LevelData->GetEasySettings();
    if (_Key == Base::CCRCString("LifeRatio"))
        return Settings.m_fLifeRatio;
    if (_Key == Base::CCRCString("LifeCap"))
        return Settings.m_fLifeCap;
    if (_Key == Base::CCRCString("SpeedCap"))
        return Settings.m_fSpeedCap;
    if (_Key == Base::CCRCString("SpeedRatio"))
        return Settings.m_fSpeedRatio;
    if (_Key == Base::CCRCString("ZapperPowerRatio"))
        return Settings.m_fZapperPowerRatio;
    return _fDefault;
}

void CLevel::SetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fValue)
{
    m_Difficulty[_bVeteran ? 1 : 0][_Key] = _fValue;
    m_bDifficultyValuesRead[_bVeteran ? 1 : 0] = false;
}

const CLevel::SDifficultyValues& CLevel::GetDifficultyValues(bool _bVeteran) const
{
    const int iMode = _bVeteran ? 1 : 0;
    const uint32_t uSerial = m_LevelData.IsValidHandle() ? m_LevelData->GetDifficultySerial() : 0;
    if (!m_bDifficultyValuesRead[iMode] || m_uDifficultySerialRead[iMode] != uSerial)
    {
        static const Base::CCRCString s_LifeRatio("LifeRatio"), s_LifeCap("LifeCap"), s_SpeedRatio("SpeedRatio"),
            s_SpeedCap("SpeedCap"), s_ZapperPowerRatio("ZapperPowerRatio");
        SDifficultyValues& Values = m_DifficultyValues[iMode];
        Values.m_fLifeRatio = GetDifficultyValue(_bVeteran, s_LifeRatio, 1.0f);
        Values.m_fLifeCap = GetDifficultyValue(_bVeteran, s_LifeCap, 0.0f);
        Values.m_fSpeedRatio = GetDifficultyValue(_bVeteran, s_SpeedRatio, 1.0f);
        Values.m_fSpeedCap = GetDifficultyValue(_bVeteran, s_SpeedCap, 0.0f);
        Values.m_fZapperPowerRatio = GetDifficultyValue(_bVeteran, s_ZapperPowerRatio, 1.0f);
        m_bDifficultyValuesRead[iMode] = true;
        m_uDifficultySerialRead[iMode] = uSerial;
    }
    return m_DifficultyValues[iMode];
}
} // namespace TD
