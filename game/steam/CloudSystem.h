// The cloud files of the Steam client, as the Steam profile file manager uses
// them. The system starts disabled and serves nothing until enabled; every
// call goes through the client's remote storage at the time of the call.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "base/FileName.h"
#include "base/Uncopyable.h"

namespace Game
{
namespace Steam
{
class CCloudSystem : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CCloudSystem, Base::IUncopyable)
public:
    static CCloudSystem& GetInstance();

    // The client has a remote storage and the system is enabled.
    bool IsEnabled() const;
    // Nothing in the game enables it; tests and a future option do.
    void SetEnabled(bool _bEnabled) { m_bEnabled = _bEnabled; }

    uint32_t GetFileCount() const;
    Base::CFileName GetFileNameByIndex(uint32_t _uIndex) const;
    bool FileExists(const Base::CFileName& _FileName) const;
    uint32_t GetFileSize(const Base::CFileName& _FileName) const;
    uint64_t GetFileTimestamp(const Base::CFileName& _FileName) const;
    bool DeleteFile(const Base::CFileName& _FileName);
    // Stored under the name without its folder.
    bool WriteFile(const Base::CFileName& _FileName, const Base::CBuffer& _Buffer);
    // The buffer holds what was read; false on a short read.
    bool ReadFile(const Base::CFileName& _FileName, Base::CBuffer& _Buffer);
    // Every cloud file; stops at the first one the storage refuses to delete.
    void DeleteAllFiles();

private:
    CCloudSystem() = default;

    bool m_bEnabled = false;
};

// Every cloud file the game keeps; a file the storage refuses ends it.
void DeleteAllCloudFiles();
} // namespace Steam
} // namespace Game
