// A Steam client kept in files under one folder of the user folder, for
// players without the Steam client and for tests of whole runs: the unlocked
// achievements ("achievements.txt", one name a line), the persona name
// ("persona.txt") and the cloud files ("cloud/"). Every name stays inside the
// folder, every file has a size bound, and every write goes through the
// atomic-write path. Files that break those rules make the client count as
// not running, so the game starts as it does without Steam.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "game/steam/SteamClient.h"

namespace Game
{
namespace Steam
{
class CLocalSteamClient : public ISteamClient,
                          private ISteamUserStats,
                          private ISteamFriends,
                          private ISteamUtils,
                          private ISteamRemoteStorage
{
public:
    static constexpr uint32_t AppID = 1;
    static constexpr uint32_t MaxNameLength = 128;
    static constexpr uint32_t MaxAchievements = 1024;
    static constexpr uint32_t MaxAchievementFileSize = 64 * 1024;
    static constexpr uint32_t MaxCloudFileNameLength = 255;
    static constexpr uint32_t MaxCloudFileSize = 16 * 1024 * 1024;
    static constexpr const char* FolderName = "Steam";
    static constexpr const char* AchievementFileName = "achievements.txt";
    static constexpr const char* PersonaFileName = "persona.txt";
    static constexpr const char* CloudFolderName = "cloud";

    // Reads the folder's files now; missing files are an empty start.
    explicit CLocalSteamClient(const std::filesystem::path& _Folder);

    // The setting that picks this client: the environment variable
    // OSTRAVEL_STEAM set to "local".
    static bool IsSelected();

    bool IsRunning() const override { return m_bSound; }
    bool Init() override { return m_bSound; }
    void Shutdown() override {}
    void SetCallbacks(ISteamCallbacks* _pCallbacks) override { m_pCallbacks = _pCallbacks; }
    void RunCallbacks() override;

    ISteamUserStats* UserStats() override { return m_bSound ? this : nullptr; }
    ISteamFriends* Friends() override { return m_bSound ? this : nullptr; }
    ISteamUtils* Utils() override { return m_bSound ? this : nullptr; }
    ISteamRemoteStorage* RemoteStorage() override { return m_bSound ? this : nullptr; }

    bool IsAchieved(const Base::CString& _strName) const;
    // A cloud file name that stays inside the cloud folder.
    static bool IsConfinedCloudName(const Base::CString& _strName);

private:
    bool SetAchievement(const Base::CString& _strName) override;
    bool ClearAchievement(const Base::CString& _strName) override;
    bool StoreStats() override;
    Base::CString GetPersonaName() const override { return m_strPersona; }
    uint32_t GetAppID() const override { return AppID; }

    uint32_t GetFileCount() const override;
    Base::CString GetFileNameAndSize(uint32_t _uIndex, uint32_t* _pSize) const override;
    bool FileExists(const Base::CString& _strName) const override;
    uint32_t GetFileSize(const Base::CString& _strName) const override;
    int64_t GetFileTimestamp(const Base::CString& _strName) const override;
    bool FileDelete(const Base::CString& _strName) override;
    bool FileWrite(const Base::CString& _strName, const void* _pData, uint32_t _uSize) override;
    uint32_t FileRead(const Base::CString& _strName, void* _pData, uint32_t _uSize) override;

    bool ReadAchievements();
    bool ReadPersona();
    // The regular files of the cloud folder with acceptable names and sizes,
    // in name order, read afresh into the listing.
    void ListCloudFiles() const;
    // Empty for a name that is refused or a file that is not there; the
    // file's size in *_pSize when one is given.
    std::filesystem::path FindCloudFile(const Base::CString& _strName,
                                        uint32_t* _pSize = nullptr) const;
    void Queue(uint32_t _uResult, const std::vector<Base::CString>& _Stored);

    struct SPendingReport
    {
        uint32_t m_uResult = 1;
        std::vector<Base::CString> m_Stored;
    };

    struct SCloudFile
    {
        Base::CString m_strName;
        uint32_t m_uSize = 0;
    };

    std::filesystem::path m_Folder;
    bool m_bSound = true;
    Base::CString m_strPersona;
    std::vector<Base::CString> m_Achievements;
    // Set or cleared since the last store.
    std::vector<Base::CString> m_Changed;
    std::vector<SPendingReport> m_Pending;
    ISteamCallbacks* m_pCallbacks = nullptr;
    // The folder as the last count saw it: the files are asked for by index
    // after a count, and reading the folder again for each index made a
    // listing take time in the square of the files. Writes and deletions
    // through this client drop it.
    mutable std::vector<SCloudFile> m_Listing;
    mutable bool m_bListed = false;
};
} // namespace Steam
} // namespace Game
