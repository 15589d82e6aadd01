// A Steam client for tests: it records every call the Steam layer makes (in
// order, as text), answers what the test sets, keeps cloud files in memory
// with the time stamps the test gives, and delivers the callbacks the test
// queues on the next RunCallbacks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/steam/SteamClient.h"

namespace TestSupport
{
class CRecordingSteamClient : public Game::Steam::ISteamClient,
                              public Game::Steam::ISteamUserStats,
                              public Game::Steam::ISteamFriends,
                              public Game::Steam::ISteamUtils,
                              public Game::Steam::ISteamRemoteStorage
{
public:
    struct SCloudFile
    {
        std::string m_strData;
        int64_t m_iTime = 0;
    };

    // Installs itself as the client; the default comes back at destruction.
    CRecordingSteamClient();
    ~CRecordingSteamClient() override;
    CRecordingSteamClient(const CRecordingSteamClient&) = delete;
    CRecordingSteamClient& operator=(const CRecordingSteamClient&) = delete;

    bool IsRunning() const override { return m_bRunning; }
    bool Init() override;
    void Shutdown() override;
    void SetCallbacks(Game::Steam::ISteamCallbacks* _pCallbacks) override
    {
        m_pCallbacks = _pCallbacks;
    }
    void RunCallbacks() override;
    Game::Steam::ISteamUserStats* UserStats() override { return m_bHasUserStats ? this : nullptr; }
    Game::Steam::ISteamFriends* Friends() override { return m_bHasFriends ? this : nullptr; }
    Game::Steam::ISteamUtils* Utils() override { return m_bHasUtils ? this : nullptr; }
    Game::Steam::ISteamRemoteStorage* RemoteStorage() override
    {
        return m_bHasRemoteStorage ? this : nullptr;
    }

    bool SetAchievement(const Base::CString& _strName) override;
    bool ClearAchievement(const Base::CString& _strName) override;
    bool StoreStats() override;
    Base::CString GetPersonaName() const override { return m_strPersona; }
    uint32_t GetAppID() const override { return m_uAppID; }

    uint32_t GetFileCount() const override { return static_cast<uint32_t>(m_Order.size()); }
    Base::CString GetFileNameAndSize(uint32_t _uIndex, uint32_t* _pSize) const override;
    bool FileExists(const Base::CString& _strName) const override
    {
        return m_Files.count(_strName) != 0;
    }
    uint32_t GetFileSize(const Base::CString& _strName) const override;
    int64_t GetFileTimestamp(const Base::CString& _strName) const override;
    bool FileDelete(const Base::CString& _strName) override;
    bool FileWrite(const Base::CString& _strName, const void* _pData, uint32_t _uSize) override;
    uint32_t FileRead(const Base::CString& _strName, void* _pData, uint32_t _uSize) override;

    // Delivered by the next RunCallbacks.
    void QueueStatsStored(uint64_t _uGameID, uint32_t _uResult);
    void QueueAchievementStored(uint64_t _uGameID, const std::string& _strName);
    // A file as if another machine had stored it; appended to the index order.
    void AddCloudFile(const std::string& _strName, const std::string& _strData, int64_t _iTime);
    // How many recorded calls begin with the text.
    size_t CountCalls(const std::string& _strPrefix) const;

    std::vector<std::string> m_Calls;
    bool m_bRunning = true;
    bool m_bAccepts = true;
    bool m_bHasUserStats = true;
    bool m_bHasFriends = true;
    bool m_bHasUtils = true;
    bool m_bHasRemoteStorage = true;
    bool m_bStoreStatsResult = true;
    bool m_bDeleteResult = true;
    bool m_bWriteResult = true;
    // Bytes FileRead leaves out, to make short reads.
    uint32_t m_uShortRead = 0;
    // The time stamp a write gives its file.
    int64_t m_iNextWriteTime = 1;
    Base::CString m_strPersona = "Tester";
    uint32_t m_uAppID = 4242;
    unsigned m_uShutdowns = 0;
    unsigned m_uCallbackRuns = 0;
    std::map<std::string, SCloudFile> m_Files;
    // Cloud index order: the order files were first stored.
    std::vector<std::string> m_Order;

private:
    struct SQueued
    {
        bool m_bStats = true;
        uint64_t m_uGameID = 0;
        uint32_t m_uResult = 0;
        std::string m_strName;
    };
    Game::Steam::ISteamCallbacks* m_pCallbacks = nullptr;
    std::vector<SQueued> m_Queued;
};
} // namespace TestSupport
