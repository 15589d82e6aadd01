// Player profiles as the game layer sees them: a name, a file and what the
// game keeps in it, held in a list with one current profile. The manager
// never touches files itself: a profile file manager stores, lists, dates,
// reads and deletes them. What a profile holds and how it is made or read is
// the game's (the two factory operations).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/FileName.h"
#include "base/Handle.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"

namespace Game
{
class IProfileFileManager;

// Scripts hold profiles through generational handles: a profile deleted
// while a script still holds it is told, never reached.
class IProfile : public Base::IUncopyable, public Base::CHandled<IProfile>
{
    BASE_DECLARE_TYPE(IProfile, Base::IUncopyable)
public:
    virtual const Base::CString& GetName() const = 0;
    virtual const Base::CFileName& GetFileName() const = 0;
    // Both report a failure and answer false; the old file stays whole.
    virtual bool Save() = 0;
    virtual bool SaveAs(const Base::CFileName& _FileName) = 0;
    virtual void StoreFromGame() = 0;
    virtual void ApplyToGame() = 0;
    // A profile read from a damaged file: the game may run on it, but its
    // file is not written over until the player says so.
    virtual bool IsDamaged() const { return false; }
};

class CProfileManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CProfileManager, Base::IUncopyable)
public:
    // With the Steam profile file manager, which serves from local files
    // while the cloud is off.
    CProfileManager();
    explicit CProfileManager(std::unique_ptr<IProfileFileManager> _pFileManager);
    ~CProfileManager() override;

    // A new profile stored under that file name; null when it cannot be made.
    virtual std::unique_ptr<IProfile> CreateProfile(const Base::CFileName& _FileName,
                                                    const Base::CString& _strName) = 0;
    // The profile read from that file; null when the file cannot be read.
    virtual std::unique_ptr<IProfile> LoadProfile(const Base::CFileName& _FileName) = 0;

    // The list is in one order, whatever the files' dates or the order the
    // profiles were made in: by the names as players read them (case and
    // accents aside), then by their exact letters, then by file name.
    //
    // Lists the profiles of the folder's files of that extension; a file
    // already listed is not read again.
    void LoadProfiles(const Base::CDirName& _Folder, const Base::CString& _strExtension);
    // Created, listed, made current (not applied) and saved; null when it
    // cannot be made.
    IProfile* AddNewProfile(const Base::CFileName& _FileName, const Base::CString& _strName);
    // Listed in its place and owned; null is refused.
    IProfile* AddProfile(std::unique_ptr<IProfile> _pProfile);

    IProfile* GetCurrentSave() const { return m_pCurrentProfile; }
    // Stores the game into the current profile and saves it; false without
    // one or when the save failed (reported, the game goes on).
    bool SaveCurrentSave();
    // Made current and applied to the game; null is ignored.
    void SetAsCurrentSave(IProfile* _pProfile);
    // The first profile of that exact name; nothing when none has it.
    void SetAsCurrentSave(const Base::CString& _strName);
    // Only a listed profile becomes current (not applied); false otherwise.
    bool SetCurrentProfile(IProfile* _pProfile);

    size_t GetSaveCount() const { return m_Profiles.size(); }
    // Null past the end.
    IProfile* GetSave(size_t _Index) const;
    bool DoesSaveExist(const Base::CString& _strName) const;
    // The first profile stored under that file name, or null.
    IProfile* FindSaveByFileName(const Base::CFileName& _FileName) const;
    // The current profile; else the one whose file is newest (the first of
    // equal times, never one dated 0); null when there is none.
    IProfile* GetNewestSave() const;
    // Deletes the file and drops the profile from the list, freeing it: a
    // script still holding it is told it was deleted. The current profile
    // stays alive (and current) after its deletion is reported, until
    // another becomes current.
    void DeleteSave(size_t _Index);

    // Both throw what the file manager throws.
    void SaveProfileFile(const Engine::CResourceHandle& _Resource,
                         const Base::CFileName& _FileName);
    Engine::CResourceHandle LoadProfileFile(const Base::CFileName& _FileName);
    IProfileFileManager& GetFileManager() const { return *m_pFileManager; }

private:
    std::vector<std::unique_ptr<IProfile>> m_Profiles;
    // Deleted profiles that were current: never freed while current.
    std::vector<std::unique_ptr<IProfile>> m_Retired;
    IProfile* m_pCurrentProfile = nullptr;
    std::unique_ptr<IProfileFileManager> m_pFileManager;
};
} // namespace Game
