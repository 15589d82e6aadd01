/*
 * Stands in for Steam entirely in memory: constructing the object makes it the current client, and
 * the game code then reaches it through the Steam interfaces. Actions such as writes, deletes and
 * achievement changes leave a line in m_Calls, while name, size and time queries leave none.
 * m_Files holds the contents and m_Order the index order of the same names, so every method that
 * adds or removes a file must change both. Queued results wait in m_Queued until RunCallbacks.
 */
#include "tests/support/RecordingSteamClient.h"

#include <algorithm>
#include <cstring>

namespace TestSupport
{
CRecordingSteamClient::CRecordingSteamClient()
{
    Game::Steam::SetSteamClient(this);
}

CRecordingSteamClient::~CRecordingSteamClient()
{
    // A client installed after this one stays in place.
    if (&Game::Steam::GetSteamClient() == this)
        Game::Steam::SetSteamClient(nullptr);
}

bool CRecordingSteamClient::Init()
{
    // Recorded before the answer is worked out, so a refused Init shows up too.
    m_Calls.push_back("Init");
    return m_bRunning && m_bAccepts;
}

void CRecordingSteamClient::Shutdown()
{
    m_Calls.push_back("Shutdown");
    ++m_uShutdowns;
}

void CRecordingSteamClient::RunCallbacks()
{
    ++m_uCallbackRuns;
    std::vector<SQueued> Queued;
    // Emptying the member first keeps the loop off a vector that may grow: a result queued from
    // inside a callback waits for the next run.
    Queued.swap(m_Queued);
    // The queue is already taken here, so results are dropped when no callbacks are set.
    if (m_pCallbacks == nullptr)
        return;
    for (const SQueued& Item : Queued)
    {
        if (Item.m_bStats)
            m_pCallbacks->OnUserStatsStored(Item.m_uGameID, Item.m_uResult);
        else
            m_pCallbacks->OnUserAchievementStored(Item.m_uGameID, Item.m_strName);
    }
}

bool CRecordingSteamClient::SetAchievement(const Base::CString& _strName)
{
    m_Calls.push_back("SetAchievement " + _strName);
    return true;
}

bool CRecordingSteamClient::ClearAchievement(const Base::CString& _strName)
{
    m_Calls.push_back("ClearAchievement " + _strName);
    return true;
}

bool CRecordingSteamClient::StoreStats()
{
    m_Calls.push_back("StoreStats");
    return m_bStoreStatsResult;
}

Base::CString CRecordingSteamClient::GetFileNameAndSize(uint32_t _uIndex, uint32_t* _pSize) const
{
    // Past the end the name is empty and *_pSize keeps its old value.
    if (_uIndex >= m_Order.size())
        return Base::CString();
    if (_pSize != nullptr)
        *_pSize = GetFileSize(m_Order[_uIndex]);
    return m_Order[_uIndex];
}

uint32_t CRecordingSteamClient::GetFileSize(const Base::CString& _strName) const
{
    const auto oFile = m_Files.find(_strName);
    return oFile != m_Files.end() ? static_cast<uint32_t>(oFile->second.m_strData.size()) : 0;
}

int64_t CRecordingSteamClient::GetFileTimestamp(const Base::CString& _strName) const
{
    const auto oFile = m_Files.find(_strName);
    return oFile != m_Files.end() ? oFile->second.m_iTime : 0;
}

bool CRecordingSteamClient::FileDelete(const Base::CString& _strName)
{
    m_Calls.push_back("FileDelete " + _strName);
    // With m_bDeleteResult false the erase is not reached and the file stays.
    if (!m_bDeleteResult || m_Files.erase(_strName) == 0)
        return false;
    std::erase(m_Order, _strName);
    return true;
}

bool CRecordingSteamClient::FileWrite(const Base::CString& _strName, const void* _pData,
                                      uint32_t _uSize)
{
    m_Calls.push_back("FileWrite " + _strName);
    if (!m_bWriteResult)
        return false;
    const std::string strData(static_cast<const char*>(_pData), _pData != nullptr ? _uSize : 0);
    // Overwriting a file keeps its place in the index; only a new name goes to the end.
    if (m_Files.count(_strName) == 0)
        m_Order.push_back(_strName);
    m_Files[_strName] = SCloudFile{strData, m_iNextWriteTime};
    return true;
}

uint32_t CRecordingSteamClient::FileRead(const Base::CString& _strName, void* _pData,
                                         uint32_t _uSize)
{
    m_Calls.push_back("FileRead " + _strName);
    const auto oFile = m_Files.find(_strName);
    if (oFile == m_Files.end())
        return 0;
    uint32_t uCount =
        std::min<uint32_t>(_uSize, static_cast<uint32_t>(oFile->second.m_strData.size()));
    // With 10 bytes stored, _uSize 8 and m_uShortRead 3, the count is 8, then 5. A shortfall of 8
    // or more gives 0 instead of wrapping round.
    uCount = uCount > m_uShortRead ? uCount - m_uShortRead : 0;
    if (uCount != 0)
        std::memcpy(_pData, oFile->second.m_strData.data(), uCount);
    return uCount;
}

void CRecordingSteamClient::QueueStatsStored(uint64_t _uGameID, uint32_t _uResult)
{
    m_Queued.push_back(SQueued{true, _uGameID, _uResult, std::string()});
}

void CRecordingSteamClient::QueueAchievementStored(uint64_t _uGameID, const std::string& _strName)
{
    m_Queued.push_back(SQueued{false, _uGameID, 0, _strName});
}

void CRecordingSteamClient::AddCloudFile(const std::string& _strName, const std::string& _strData,
                                         int64_t _iTime)
{
    // Works like FileWrite, but leaves no call behind and ignores m_bWriteResult.
    if (m_Files.count(_strName) == 0)
        m_Order.push_back(_strName);
    m_Files[_strName] = SCloudFile{_strData, _iTime};
}

size_t CRecordingSteamClient::CountCalls(const std::string& _strPrefix) const
{
    // "FileWrite" counts "FileWrite a.sav"; an empty prefix counts every recorded call.
    return static_cast<size_t>(
        std::count_if(m_Calls.begin(), m_Calls.end(),
                      [&_strPrefix](const std::string& s)
                      { return s.compare(0, _strPrefix.size(), _strPrefix) == 0; }));
}
} // namespace TestSupport
