// The game's side of the Steam client: started once at start-up under the
// main actor, it runs the client's callbacks every frame and answers the
// user's persona name. It cannot exist without a running client.
#pragma once

#include "base/Actor.h"
#include "base/String.h"

namespace Game
{
namespace Steam
{
class ISteamClient;

class CSteamManager : public Base::CActor
{
    BASE_DECLARE_TYPE(CSteamManager, Base::CActor)
public:
    // Throws Base::CException when the client is not running or refuses to
    // start.
    CSteamManager();
    ~CSteamManager() override;

    bool Update(float _fDeltaTime) override;
    Base::CString GetPersonaName() const;

private:
    ISteamClient& m_Client;
};
} // namespace Steam
} // namespace Game
