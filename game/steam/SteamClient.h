// The few calls the Steam layer makes on the Steam client, behind an
// interface of our own. The default client is "not running": the game starts
// without Steam. Tests and a local stand-in install another client.
#pragma once

#include "base/String.h"

namespace Game
{
namespace Steam
{
class ISteamClient
{
public:
    virtual ~ISteamClient() = default;

    virtual bool IsRunning() const = 0;
    // False when the client runs but refuses this program.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Delivers the client's pending callbacks; called once a frame.
    virtual void RunCallbacks() = 0;
    // Empty when unavailable.
    virtual Base::CString GetPersonaName() const = 0;
};

// What a machine without a Steam client answers.
class CNoSteamClient : public ISteamClient
{
public:
    bool IsRunning() const override { return false; }
    bool Init() override { return false; }
    void Shutdown() override {}
    void RunCallbacks() override {}
    Base::CString GetPersonaName() const override { return Base::CString(); }
};

// The client the Steam manager talks to: the installed one, else the
// "not running" default.
ISteamClient& GetSteamClient();
// Not owned; null puts the default back.
void SetSteamClient(ISteamClient* _pClient);
} // namespace Steam
} // namespace Game
