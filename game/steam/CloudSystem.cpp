/*
 * Forwards file calls to the Steam client's remote storage, fetched anew each time because the
 * client may offer none. Without a storage, queries answer zero, false or an empty name, and
 * reads, writes and deletions return false. The enabled flag enters only into IsEnabled; the file
 * calls do not consult it.
 */
#include "game/steam/CloudSystem.h"

#include "base/Assert.h"
#include "game/steam/SteamClient.h"

namespace Game
{
namespace Steam
{
namespace
{
ISteamRemoteStorage* Storage()
{
    return GetSteamClient().RemoteStorage();
}
} // namespace

CCloudSystem& CCloudSystem::GetInstance()
{
    static CCloudSystem s_Instance;
    return s_Instance;
}

bool CCloudSystem::IsEnabled() const
{
    return Storage() != nullptr && m_bEnabled;
}

uint32_t CCloudSystem::GetFileCount() const
{
    const ISteamRemoteStorage* pStorage = Storage();
    return pStorage != nullptr ? pStorage->GetFileCount() : 0;
}

Base::CFileName CCloudSystem::GetFileNameByIndex(uint32_t _uIndex) const
{
    const ISteamRemoteStorage* pStorage = Storage();
    // The null size pointer asks for the name alone.
    return pStorage != nullptr ? Base::CFileName(pStorage->GetFileNameAndSize(_uIndex, nullptr))
                               : Base::CFileName();
}

bool CCloudSystem::FileExists(const Base::CFileName& _FileName) const
{
    const ISteamRemoteStorage* pStorage = Storage();
    return pStorage != nullptr && pStorage->FileExists(_FileName.GetFullFileName());
}

uint32_t CCloudSystem::GetFileSize(const Base::CFileName& _FileName) const
{
    const ISteamRemoteStorage* pStorage = Storage();
    return pStorage != nullptr ? pStorage->GetFileSize(_FileName.GetFullFileName()) : 0;
}

uint64_t CCloudSystem::GetFileTimestamp(const Base::CFileName& _FileName) const
{
    const ISteamRemoteStorage* pStorage = Storage();
    return pStorage != nullptr
               ? static_cast<uint64_t>(pStorage->GetFileTimestamp(_FileName.GetFullFileName()))
               : 0;
}

bool CCloudSystem::DeleteFile(const Base::CFileName& _FileName)
{
    ISteamRemoteStorage* pStorage = Storage();
    const bool bRes = pStorage != nullptr && pStorage->FileDelete(_FileName.GetFullFileName());
    // A failed deletion trips the assertion as well as returning false, and a client without
    // storage counts as a failure.
    BASE_ASSERT(bRes);
    return bRes;
}

bool CCloudSystem::WriteFile(const Base::CFileName& _FileName, const Base::CBuffer& _Buffer)
{
    ISteamRemoteStorage* pStorage = Storage();
    const uint32_t uSize = static_cast<uint32_t>(_Buffer.GetSize());
    // An empty buffer is written as a null pointer with size 0, so its data pointer is not asked
    // for.
    const bool bRes =
        pStorage != nullptr && pStorage->FileWrite(_FileName.GetFileName(),
                                                   uSize != 0 ? _Buffer.GetData() : nullptr, uSize);
    BASE_ASSERT(bRes);
    return bRes;
}

bool CCloudSystem::ReadFile(const Base::CFileName& _FileName, Base::CBuffer& _Buffer)
{
    ISteamRemoteStorage* pStorage = Storage();
    if (pStorage == nullptr)
        return false;
    const uint32_t fileSize = pStorage->GetFileSize(_FileName.GetFullFileName());
    // The storage writes straight into the buffer's memory, so the buffer must have its full size
    // before the read.
    _Buffer.Resize(fileSize);
    // An empty file skips the read and succeeds, as 0 equals 0.
    const uint32_t sizeRead =
        fileSize != 0 ? pStorage->FileRead(_FileName.GetFileName(), _Buffer.GetData(), fileSize)
                      : 0;
    BASE_ASSERT(fileSize == sizeRead);
    // Drops the unread tail: if 60 of 100 bytes arrive, the buffer shrinks to 60 and the result is
    // false.
    if (sizeRead < fileSize)
        _Buffer.Resize(sizeRead);
    return fileSize == sizeRead;
}

void CCloudSystem::DeleteAllFiles()
{
    // A refused deletion leaves the count as it was: without this stop the
    // loop would ask for ever.
    while (GetFileCount() != 0)
    {
        // Index 0 is asked for each time because every deletion changes the list; a rising index
        // would skip files.
        if (!DeleteFile(GetFileNameByIndex(0)))
            return;
    }
}

void DeleteAllCloudFiles()
{
    CCloudSystem::GetInstance().DeleteAllFiles();
}
} // namespace Steam
} // namespace Game
