// The game's side of the Steam client: started once at start-up under the
// main actor, it runs the client's callbacks every frame, forwards every
// achievement unlock to the client and answers the user's persona name. It
// cannot exist without a running client.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Actor.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "game/steam/SteamClient.h"

namespace Game
{
class CAchievement;
class CAchievementManager;

namespace Steam
{
// Thrown when no Steam client runs: the usual case, and no fault, so it is
// not a Base::CException (those are logged as failed assertions when made).
class CClientNotRunning
{
};

class CSteamManager : public Base::CActor, private ISteamCallbacks
{
    BASE_DECLARE_TYPE(CSteamManager, Base::CActor)
public:
    // Throws CClientNotRunning when the client is not running, and
    // Base::CException when it runs but cannot serve this program; the
    // start-up step logs the reason after "Cannot start steam Manager: ".
    // Without an installed client, the local one is made when the setting
    // asks for it.
    CSteamManager();
    ~CSteamManager() override;

    bool Update(float _fDeltaTime) override;
    Base::CString GetPersonaName() const;
    // 0 until the client tells the application id.
    uint64_t GetGameID() const { return m_uGameID; }
    // Clears every achievement of the game's manager on the client.
    void ResetAchievements();

private:
    void OnAchievementUnlocked(CAchievement* _pAchievement);
    void OnUserStatsStored(uint64_t _uGameID, uint32_t _uResult) override;
    void OnUserAchievementStored(uint64_t _uGameID, const Base::CString& _strAchievement) override;

    std::unique_ptr<ISteamClient> m_pOwnedClient;
    ISteamClient* m_pClient = nullptr;
    Base::CEventMemberSubscriber<CSteamManager, void(CAchievement*)> m_AchievementSubscriber;
    // The manager subscribed to, while it is the game's.
    CAchievementManager* m_pAchievements = nullptr;
    uint64_t m_uGameID = 0;
    bool m_bCallbacksSet = false;
};
} // namespace Steam
} // namespace Game
