/*
 * Plays the part of the Steam client with plain files. The constructor loads achievements and
 * persona, and one bad file leaves the client unsound, which makes it hand out null interfaces.
 * Achievement changes stay in memory until StoreStats writes the whole list and queues a report,
 * which reaches the callbacks at the next RunCallbacks. Cloud calls work on the disk directly,
 * with FindCloudFile as the common gate for lookups, and only the listing is cached between a
 * count and the index queries that follow.
 */
#include "game/steam/LocalSteamClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/Exception.h"
#include "base/File.h"
#include "base/Logger.h"
#include "base/StreamWriter.h"

namespace Game
{
namespace Steam
{
namespace
{
namespace fs = std::filesystem;

// A line of one of the client's text files: printable, bounded.
bool IsAcceptableName(const Base::CString& _strName)
{
    // Control characters are refused because a line break inside a name would split it into two
    // entries when the file is read back.
    if (_strName.empty() || _strName.size() > CLocalSteamClient::MaxNameLength)
        return false;
    return std::none_of(_strName.begin(), _strName.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The file's bytes when it is a regular file (no link) within the bound;
// false otherwise. A missing file reads as empty.
bool ReadSmallFile(const fs::path& _Path, uint32_t _uBound, Base::CString& _strText,
                   bool& _bMissing)
{
    std::error_code Error;
    // symlink_status does not follow links, so a link shows up as a link and fails the
    // regular-file test below.
    const fs::file_status Status = fs::symlink_status(_Path, Error);
    _bMissing = Status.type() == fs::file_type::not_found;
    if (_bMissing)
        return true;
    if (Status.type() != fs::file_type::regular)
        return false;
    // The size is checked before the text is allocated, so an oversized file costs no memory.
    const uintmax_t Size = fs::file_size(_Path, Error);
    if (Error || Size > _uBound)
        return false;
    std::ifstream File(_Path, std::ios::binary);
    if (!File)
        return false;
    _strText.assign(static_cast<size_t>(Size), '\0');
    File.read(_strText.data(), static_cast<std::streamsize>(Size));
    // Fewer bytes than the measured size, as when the file shrinks in between, counts as a
    // failure.
    return File.gcount() == static_cast<std::streamsize>(Size);
}

// Turns the file classes' exceptions into a logged error and a false result, so callers need only
// test the return value.
bool WriteWholeFile(const fs::path& _Path, const void* _pData, uint32_t _uSize)
{
    try
    {
        Base::CFile File;
        File.OpenForCreation(Base::CFileName(Base::CString(_Path.string())));
        {
            // The writer holds a pointer to the file, so this scope ends it, flushed, before the
            // file is closed.
            Base::CStreamWriter Writer(&File);
            Writer.WriteBytes(_pData, _uSize);
            Writer.Flush();
        }
        File.Close();
        return true;
    }
    catch (const Base::CException& Exception)
    {
        Base::CLogger::GetInstance().Log("Local Steam: cannot write " +
                                             Base::CString(_Path.string()) + ": " +
                                             Exception.GetMessage(),
                                         Base::LogLevel::Error, 0);
        return false;
    }
}
} // namespace

CLocalSteamClient::CLocalSteamClient(const std::filesystem::path& _Folder) : m_Folder(_Folder)
{
    // The persona is not read once the achievements have failed. An unsound client stays so for
    // its lifetime, as nothing sets the flag again.
    m_bSound = ReadAchievements() && ReadPersona();
    if (!m_bSound)
        Base::CLogger::GetInstance().Log("Local Steam files in " +
                                             Base::CString(m_Folder.string()) +
                                             " are damaged: Steam counts as not running",
                                         Base::LogLevel::Error, 0);
}

bool CLocalSteamClient::IsSelected()
{
    const char* szChoice = std::getenv("OSTRAVEL_STEAM");
    return szChoice != nullptr && std::strcmp(szChoice, "local") == 0;
}

bool CLocalSteamClient::ReadAchievements()
{
    Base::CString strText;
    bool bMissing = false;
    if (!ReadSmallFile(m_Folder / AchievementFileName, MaxAchievementFileSize, strText, bMissing))
        return false;
    size_t Start = 0;
    // Splits at line feeds; the last line may lack one. For "A\n\nB" the passes yield "A", an
    // empty line that is skipped, and "B", after which Start is 5, past the size of 4.
    while (Start < strText.size())
    {
        size_t End = strText.find('\n', Start);
        if (End == Base::CString::npos)
            End = strText.size();
        const Base::CString strName = strText.substr(Start, End - Start);
        Start = End + 1;
        if (strName.empty())
            continue;
        if (!IsAcceptableName(strName) || m_Achievements.size() >= MaxAchievements)
            return false;
        // Repeated lines collapse into one entry, so the list holds each name once.
        if (!IsAchieved(strName))
            m_Achievements.push_back(strName);
    }
    return true;
}

bool CLocalSteamClient::ReadPersona()
{
    Base::CString strText;
    bool bMissing = false;
    // The extra byte leaves room for a final line feed: a name of 128 characters plus its line
    // feed is 129 bytes.
    if (!ReadSmallFile(m_Folder / PersonaFileName, MaxNameLength + 1, strText, bMissing))
        return false;
    if (!strText.empty() && strText.back() == '\n')
        strText.pop_back();
    // No persona is a valid state: the name stays empty and the client stays sound.
    if (bMissing || strText.empty())
        return true;
    if (!IsAcceptableName(strText))
        return false;
    m_strPersona = strText;
    return true;
}

void CLocalSteamClient::RunCallbacks()
{
    std::vector<SPendingReport> Pending;
    // The queue is emptied before any callback runs, so a callback that stores again adds to a
    // fresh queue and does not disturb this loop; its report waits for the next call. Without
    // callbacks the reports are dropped.
    Pending.swap(m_Pending);
    if (m_pCallbacks == nullptr)
        return;
    for (const SPendingReport& Report : Pending)
    {
        m_pCallbacks->OnUserStatsStored(AppID, Report.m_uResult);
        // Result 1 is success. A failed store is reported as such, but its achievements are not
        // announced.
        if (Report.m_uResult != 1)
            continue;
        for (const Base::CString& strName : Report.m_Stored)
            m_pCallbacks->OnUserAchievementStored(AppID, strName);
    }
}

bool CLocalSteamClient::IsAchieved(const Base::CString& _strName) const
{
    return std::find(m_Achievements.begin(), m_Achievements.end(), _strName) !=
           m_Achievements.end();
}

// Changes memory only; StoreStats makes it last. A name already achieved succeeds without entering
// the changed list, so it is not announced again.
bool CLocalSteamClient::SetAchievement(const Base::CString& _strName)
{
    if (!IsAcceptableName(_strName))
        return false;
    if (IsAchieved(_strName))
        return true;
    if (m_Achievements.size() >= MaxAchievements)
        return false;
    m_Achievements.push_back(_strName);
    m_Changed.push_back(_strName);
    return true;
}

bool CLocalSteamClient::ClearAchievement(const Base::CString& _strName)
{
    if (!IsAcceptableName(_strName))
        return false;
    std::erase(m_Achievements, _strName);
    // A name set and then cleared before a store must not be announced by that store.
    std::erase(m_Changed, _strName);
    return true;
}

bool CLocalSteamClient::StoreStats()
{
    Base::CString strText;
    // The file is rewritten whole, one name per line, in the form ReadAchievements splits.
    for (const Base::CString& strName : m_Achievements)
        strText += strName + "\n";
    std::error_code Error;
    // The error is left aside here, since a folder that could not be made shows up as a failed
    // write just below.
    fs::create_directories(m_Folder, Error);
    const bool bStored = WriteWholeFile(m_Folder / AchievementFileName, strText.data(),
                                        static_cast<uint32_t>(strText.size()));
    // The platform's failure code is 2.
    Queue(bStored ? 1u : 2u, m_Changed);
    // After a failed store the changed names are kept, so the next successful one announces them.
    if (bStored)
        m_Changed.clear();
    return bStored;
}

void CLocalSteamClient::Queue(uint32_t _uResult, const std::vector<Base::CString>& _Stored)
{
    SPendingReport Report;
    Report.m_uResult = _uResult;
    Report.m_Stored = _Stored;
    m_Pending.push_back(std::move(Report));
}

// Without separators and the two dot names, the name can only mean an entry directly in the cloud
// folder. Other names with a leading dot pass here; FileWrite and the listing refuse them on their
// own.
bool CLocalSteamClient::IsConfinedCloudName(const Base::CString& _strName)
{
    if (_strName.empty() || _strName.size() > MaxCloudFileNameLength || _strName == "." ||
        _strName == "..")
        return false;
    return std::none_of(_strName.begin(), _strName.end(),
                        [](char c) {
                            return static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' ||
                                   c == 0x7F;
                        });
}

void CLocalSteamClient::ListCloudFiles() const
{
    m_Listing.clear();
    std::error_code Error;
    // The error-code forms keep the iteration from throwing; a missing cloud folder simply gives
    // an empty listing.
    for (fs::directory_iterator Iter(m_Folder / CloudFolderName, Error), End; !Error && Iter != End;
         Iter.increment(Error))
    {
        const Base::CString strName = Iter->path().filename().string();
        // Temporary files of a write in progress begin with a dot.
        if (strName.empty() || strName[0] == '.')
            continue;
        uint32_t uSize = 0;
        // The same gate as for single lookups, so each listed name was one that FileExists would
        // accept. The size is taken along, so index queries need no further disk access.
        if (!FindCloudFile(strName, &uSize).empty())
            m_Listing.push_back({strName, uSize});
    }
    // Directory order is unspecified; sorting gives the indices a stable meaning.
    std::sort(m_Listing.begin(), m_Listing.end(),
              [](const SCloudFile& _Left, const SCloudFile& _Right)
              { return _Left.m_strName < _Right.m_strName; });
    m_bListed = true;
}

std::filesystem::path CLocalSteamClient::FindCloudFile(const Base::CString& _strName,
                                                       uint32_t* _pSize) const
{
    if (!IsConfinedCloudName(_strName))
        return {};
    // Joined only after the name check, since a name with ".." or a leading slash could lead out
    // of the folder.
    const fs::path Path = m_Folder / CloudFolderName / std::string(_strName);
    std::error_code Error;
    if (fs::symlink_status(Path, Error).type() != fs::file_type::regular)
        return {};
    const uintmax_t Size = fs::file_size(Path, Error);
    if (Error || Size > MaxCloudFileSize)
        return {};
    // The cast loses nothing: the size was just bounded by 16 MiB.
    if (_pSize != nullptr)
        *_pSize = static_cast<uint32_t>(Size);
    return Path;
}

uint32_t CLocalSteamClient::GetFileCount() const
{
    // Each count reads the folder again, which also picks up files changed by others; the index
    // queries after it use this listing.
    ListCloudFiles();
    return static_cast<uint32_t>(m_Listing.size());
}

Base::CString CLocalSteamClient::GetFileNameAndSize(uint32_t _uIndex, uint32_t* _pSize) const
{
    if (!m_bListed)
        ListCloudFiles();
    // An index past the end gives an empty name and leaves *_pSize untouched.
    if (_uIndex >= m_Listing.size())
        return Base::CString();
    if (_pSize != nullptr)
        *_pSize = m_Listing[_uIndex].m_uSize;
    return m_Listing[_uIndex].m_strName;
}

bool CLocalSteamClient::FileExists(const Base::CString& _strName) const
{
    return !FindCloudFile(_strName).empty();
}

uint32_t CLocalSteamClient::GetFileSize(const Base::CString& _strName) const
{
    const fs::path Path = FindCloudFile(_strName);
    std::error_code Error;
    return Path.empty() ? 0u : static_cast<uint32_t>(fs::file_size(Path, Error));
}

int64_t CLocalSteamClient::GetFileTimestamp(const Base::CString& _strName) const
{
    const fs::path Path = FindCloudFile(_strName);
    if (Path.empty())
        return 0;
    std::error_code Error;
    const auto Time = fs::last_write_time(Path, Error);
    if (Error)
        return 0;
    // The file clock's epoch depends on the platform, so the time is converted to the system clock
    // before whole seconds are taken.
    const auto SystemTime = std::chrono::file_clock::to_sys(Time);
    return std::chrono::duration_cast<std::chrono::seconds>(SystemTime.time_since_epoch()).count();
}

bool CLocalSteamClient::FileDelete(const Base::CString& _strName)
{
    const fs::path Path = FindCloudFile(_strName);
    std::error_code Error;
    // Dropped even when the deletion fails, which costs no more than one extra folder read.
    m_bListed = false;
    return !Path.empty() && fs::remove(Path, Error);
}

bool CLocalSteamClient::FileWrite(const Base::CString& _strName, const void* _pData,
                                  uint32_t _uSize)
{
    // The confinement check comes first because it rejects the empty name, which makes reading the
    // first character valid. Leading dots are kept for temporary files.
    if (!IsConfinedCloudName(_strName) || _strName[0] == '.' || _uSize > MaxCloudFileSize)
        return false;
    std::error_code Error;
    fs::create_directories(m_Folder / CloudFolderName, Error);
    m_bListed = false;
    return WriteWholeFile(m_Folder / CloudFolderName / std::string(_strName), _pData, _uSize);
}

uint32_t CLocalSteamClient::FileRead(const Base::CString& _strName, void* _pData, uint32_t _uSize)
{
    Base::CString strText;
    bool bMissing = false;
    const fs::path Path = FindCloudFile(_strName);
    // A file that vanishes between the lookup and the read comes back as missing and reads as 0
    // bytes.
    if (Path.empty() || !ReadSmallFile(Path, MaxCloudFileSize, strText, bMissing) || bMissing)
        return 0;
    // Copies no more than the caller's buffer holds: with room for 10 and a file of 25 bytes, the
    // first 10 are copied and 10 is returned.
    const uint32_t uCount = std::min<uint32_t>(_uSize, static_cast<uint32_t>(strText.size()));
    if (uCount != 0)
        std::memcpy(_pData, strText.data(), uCount);
    return uCount;
}
} // namespace Steam
} // namespace Game
