// The calls the Steam layer makes on the Steam client, behind an interface of
// our own: start, running check, callbacks (stats stored, achievement
// stored), achievements and stored stats, persona name, application id and
// the remote storage of cloud files. Each part the client may lack answers
// null, as the client's own interface getters do. The default client is
// "not running": the game starts without Steam.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "base/String.h"

namespace Game
{
namespace Steam
{
// What the client reports from RunCallbacks, on the game thread.
class ISteamCallbacks
{
public:
    virtual ~ISteamCallbacks() = default;
    // Callback 1102. _uResult 1 is success.
    virtual void OnUserStatsStored(uint64_t _uGameID, uint32_t _uResult) = 0;
    // Callback 1103.
    virtual void OnUserAchievementStored(uint64_t _uGameID,
                                         const Base::CString& _strAchievement) = 0;
};

class ISteamUserStats
{
public:
    virtual ~ISteamUserStats() = default;
    virtual bool SetAchievement(const Base::CString& _strName) = 0;
    virtual bool ClearAchievement(const Base::CString& _strName) = 0;
    virtual bool StoreStats() = 0;
};

class ISteamFriends
{
public:
    virtual ~ISteamFriends() = default;
    // Empty when the client has none.
    virtual Base::CString GetPersonaName() const = 0;
};

class ISteamUtils
{
public:
    virtual ~ISteamUtils() = default;
    virtual uint32_t GetAppID() const = 0;
};

// Cloud files are named without folder.
class ISteamRemoteStorage
{
public:
    virtual ~ISteamRemoteStorage() = default;
    virtual uint32_t GetFileCount() const = 0;
    // Empty past the end.
    virtual Base::CString GetFileNameAndSize(uint32_t _uIndex, uint32_t* _pSize) const = 0;
    virtual bool FileExists(const Base::CString& _strName) const = 0;
    virtual uint32_t GetFileSize(const Base::CString& _strName) const = 0;
    virtual int64_t GetFileTimestamp(const Base::CString& _strName) const = 0;
    virtual bool FileDelete(const Base::CString& _strName) = 0;
    virtual bool FileWrite(const Base::CString& _strName, const void* _pData, uint32_t _uSize) = 0;
    // The number of bytes read into _pData, at most _uSize.
    virtual uint32_t FileRead(const Base::CString& _strName, void* _pData, uint32_t _uSize) = 0;
};

class ISteamClient
{
public:
    virtual ~ISteamClient() = default;

    virtual bool IsRunning() const = 0;
    // False when the client cannot serve this program.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Null stops the reports.
    virtual void SetCallbacks(ISteamCallbacks* _pCallbacks) = 0;
    // Delivers the pending reports; called once a frame.
    virtual void RunCallbacks() = 0;

    virtual ISteamUserStats* UserStats() = 0;
    virtual ISteamFriends* Friends() = 0;
    virtual ISteamUtils* Utils() = 0;
    virtual ISteamRemoteStorage* RemoteStorage() = 0;
};

// What a machine without a Steam client answers.
class CNoSteamClient : public ISteamClient
{
public:
    bool IsRunning() const override { return false; }
    bool Init() override { return false; }
    void Shutdown() override {}
    void SetCallbacks(ISteamCallbacks*) override {}
    void RunCallbacks() override {}
    ISteamUserStats* UserStats() override { return nullptr; }
    ISteamFriends* Friends() override { return nullptr; }
    ISteamUtils* Utils() override { return nullptr; }
    ISteamRemoteStorage* RemoteStorage() override { return nullptr; }
};

// The client the Steam layer talks to: the installed one, else the
// "not running" default.
ISteamClient& GetSteamClient();
// Not owned; null puts the default back.
void SetSteamClient(ISteamClient* _pClient);
bool HasInstalledSteamClient();
} // namespace Steam
} // namespace Game
