// The profile file manager the profile manager uses: while the Steam cloud is
// off (always, unless something enables it) every call goes to the local
// files unchanged; while it is on, the cloud keeps the profiles, each under
// its name coded over the cloud's table.
#pragma once

#include <memory>

#include "game/ProfileFileManager.h"

namespace Game
{
namespace Steam
{
class CSteamProfileFileManager : public IProfileFileManager
{
    BASE_DECLARE_TYPE(CSteamProfileFileManager, IProfileFileManager)
public:
    CSteamProfileFileManager();
    // For tests: the local manager to forward to.
    explicit CSteamProfileFileManager(std::unique_ptr<IProfileFileManager> _pLocal);
    ~CSteamProfileFileManager() override;

    // While the cloud is on, every call names the cloud file by
    // GetCloudFileName: a profile saved in this run (which has the local
    // name it was made with) and one listed from the cloud (which has the
    // cloud's) reach the same file.
    void DeleteFile(const Base::CFileName& _FileName) override;
    void ListFiles(std::vector<Base::CFileName>& _Files, const Base::CDirName& _Folder,
                   const Base::CString& _strExtension) override;
    uint64_t GetFileTime(const Base::CFileName& _FileName) override;
    bool FileExists(const Base::CFileName& _FileName) override;
    bool NameTaken(const Base::CFileName& _FileName) override;
    Base::CFileName GetListedName(const Base::CFileName& _FileName) const override;
    void Save(const Engine::CResourceHandle& _Resource, const Base::CFileName& _FileName) override;
    Engine::CResourceHandle Load(const Base::CFileName& _FileName) override;

    // The cloud's name of a profile file: a name without folder is one
    // already (the listing gives those) and stays as it is; any other is
    // its name part coded over the cloud's table, "." and the extension.
    static Base::CFileName GetCloudFileName(const Base::CFileName& _FileName);

private:
    std::unique_ptr<IProfileFileManager> m_pLocal;
};
} // namespace Steam
} // namespace Game
