/*
 * Keeps the single pointer to the client that the Steam layer talks to, and runs one client for as
 * long as the manager lives. The constructor picks or makes a client, gives it this object for its
 * reports, starts it and then subscribes to the game's achievement unlocks; the destructor undoes
 * this. Unlocks go out to the client as they happen, and its answers come back through Update,
 * which lets the client deliver its pending reports.
 */
#include "game/steam/SteamManager.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "game/AchievementManager.h"
#include "game/Game.h"
#include "game/steam/LocalSteamClient.h"

namespace Game
{
namespace Steam
{
namespace
{
// Not owned: whoever installs a client must take it out again before destroying it, as the manager
// does with its own.
ISteamClient* s_pClient = nullptr;
} // namespace

ISteamClient& GetSteamClient()
{
    // Made on the first call and kept, so callers get a valid reference even with nothing
    // installed.
    static CNoSteamClient s_NoClient;
    return s_pClient != nullptr ? *s_pClient : s_NoClient;
}

void SetSteamClient(ISteamClient* _pClient)
{
    s_pClient = _pClient;
}

bool HasInstalledSteamClient()
{
    return s_pClient != nullptr;
}

CSteamManager::CSteamManager()
{
    m_AchievementSubscriber.Set(this, &CSteamManager::OnAchievementUnlocked);
    // A client installed beforehand wins over the local one. The application is needed because the
    // local client's folder lies under its user data folder.
    if (!HasInstalledSteamClient() && CLocalSteamClient::IsSelected() &&
        Engine::GetApplication() != nullptr)
    {
        const Base::CDirName UserFolder(Engine::GetApplication()->GetUserDataFolder());
        const std::filesystem::path Folder =
            std::filesystem::path(Base::CFile::GetPlatformPath(UserFolder)) /
            CLocalSteamClient::FolderName;
        m_pOwnedClient = std::make_unique<CLocalSteamClient>(Folder);
        // The cloud system reaches the client through the installed one.
        SetSteamClient(m_pOwnedClient.get());
    }
    // The choice is fixed here: a client installed later does not replace the one this manager
    // uses.
    m_pClient = &GetSteamClient();
    m_pClient->SetCallbacks(this);
    m_bCallbacksSet = true;
    if (!m_pClient->Init())
    {
        const bool bRunning = m_pClient->IsRunning();
        // A constructor that throws gets no destructor call, so the pointers to this object and to
        // the owned client are taken back by hand; they would dangle once the members are unwound.
        m_pClient->SetCallbacks(nullptr);
        if (m_pOwnedClient != nullptr)
            SetSteamClient(nullptr);
        if (bRunning)
            throw Base::CException("bSteamLaunched && !SteamAPI_IsSteamRunning",
                                   "Steam client cannot determine appID");
        throw CClientNotRunning();
    }
    if (CGame* pGame = GetGame(); pGame != nullptr && pGame->GetAchievementManager() != nullptr)
    {
        m_pAchievements = pGame->GetAchievementManager();
        m_pAchievements->RegisterToEventAchievementUnlocked(&m_AchievementSubscriber);
    }
    // Without this part the id stays 0, and both report handlers then drop reports that carry
    // another id.
    if (const ISteamUtils* pUtils = m_pClient->Utils())
        m_uGameID = pUtils->GetAppID();
}

CSteamManager::~CSteamManager()
{
    // The game's release may have taken its achievement manager already.
    CGame* pGame = GetGame();
    // The stored pointer is compared first and used only if the game still holds that same
    // manager.
    if (m_pAchievements != nullptr && pGame != nullptr &&
        pGame->GetAchievementManager() == m_pAchievements)
        m_pAchievements->UnregisterFromEventAchievementUnlocked(&m_AchievementSubscriber);
    m_pClient->Shutdown();
    if (m_bCallbacksSet)
        m_pClient->SetCallbacks(nullptr);
    // The owned client is destroyed after this body, so the shared pointer must let go of it
    // first. A different client installed meanwhile stays.
    if (m_pOwnedClient != nullptr && &GetSteamClient() == m_pOwnedClient.get())
        SetSteamClient(nullptr);
}

bool CSteamManager::Update(float _fDeltaTime)
{
    // When the base refuses the update, no reports are delivered in that call.
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    m_pClient->RunCallbacks();
    return true;
}

Base::CString CSteamManager::GetPersonaName() const
{
    const ISteamFriends* pFriends = m_pClient->Friends();
    return pFriends != nullptr ? pFriends->GetPersonaName() : Base::CString();
}

void CSteamManager::ResetAchievements()
{
    ISteamUserStats* pStats = m_pClient->UserStats();
    CGame* pGame = GetGame();
    if (pStats == nullptr)
        return;
    if (CAchievementManager* pAchievements =
            pGame != nullptr ? pGame->GetAchievementManager() : nullptr)
    {
        for (size_t i = 0; i < pAchievements->GetAchievementCount(); ++i)
        {
            const bool bRes = pStats->ClearAchievement(
                pAchievements->GetAchievementByIndex(static_cast<uint32_t>(i))->GetName());
            BASE_ASSERT(bRes);
        }
    }
    // Stored once after the loop, not per achievement; this is also reached when there is no game
    // or no achievement manager.
    const bool bRes = pStats->StoreStats();
    BASE_ASSERT(bRes);
}

void CSteamManager::OnAchievementUnlocked(CAchievement* _pAchievement)
{
    ISteamUserStats* pStats = m_pClient->UserStats();
    if (pStats == nullptr || _pAchievement == nullptr)
        return;
    pStats->SetAchievement(_pAchievement->GetName());
    // Each unlock is stored at once. The final result comes later, through OnUserStatsStored.
    const bool bRes = pStats->StoreStats();
    BASE_ASSERT(bRes);
}

void CSteamManager::OnUserStatsStored(uint64_t _uGameID, uint32_t _uResult)
{
    if (_uGameID != m_uGameID)
        return;
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    if (_uResult == 1)
        Logger.Log("User Stats stored successfully", Base::LogLevel::Information, 0);
    else
        Logger.Log("User Stats storing failed : " + Base::ConvertToString(_uResult),
                   Base::LogLevel::Error, 0);
}

void CSteamManager::OnUserAchievementStored(uint64_t _uGameID, const Base::CString& _strAchievement)
{
    if (_uGameID != m_uGameID)
        return;
    Base::CLogger::GetInstance().Log("Achievement " + _strAchievement + " stored on steam",
                                     Base::LogLevel::Information, 0);
}
} // namespace Steam
} // namespace Game
