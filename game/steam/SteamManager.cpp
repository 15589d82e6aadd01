#include "game/steam/SteamManager.h"

#include "base/Exception.h"
#include "game/steam/SteamClient.h"

namespace Game
{
namespace Steam
{
namespace
{
ISteamClient* s_pClient = nullptr;
} // namespace

ISteamClient& GetSteamClient()
{
    static CNoSteamClient s_NoClient;
    return s_pClient != nullptr ? *s_pClient : s_NoClient;
}

void SetSteamClient(ISteamClient* _pClient)
{
    s_pClient = _pClient;
}

CSteamManager::CSteamManager() : m_Client(GetSteamClient())
{
    if (!m_Client.IsRunning())
        throw Base::CException("SteamAPI_IsSteamRunning()", "Steam client is not running");
    if (!m_Client.Init())
        throw Base::CException("SteamAPI_Init()", "Steam client refused to start");
}

CSteamManager::~CSteamManager()
{
    m_Client.Shutdown();
}

bool CSteamManager::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    m_Client.RunCallbacks();
    return true;
}

Base::CString CSteamManager::GetPersonaName() const
{
    return m_Client.GetPersonaName();
}
} // namespace Steam
} // namespace Game
