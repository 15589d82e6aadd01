// The tower-defence game's profiles: saves, each a player's record stored in
// the user folder's "Saves" under the player's name coded into a file name
// that any file system accepts (seven bits a character, no separator, no
// dot), followed by ".bhstyxsave".
#pragma once

#include <cstdint>
#include <memory>

#include "base/DirName.h"
#include "base/FileName.h"
#include "engine/resources/ResourceHandle.h"
#include "game/ProfileManager.h"

namespace TD
{
class CTDSave;
class CTDSaveData;
enum class SaveEntry : uint8_t;

class CSaveManager : public Game::CProfileManager
{
    BASE_DECLARE_TYPE(CSaveManager, Game::CProfileManager)
public:
    static constexpr const char* Extension = "bhstyxsave";
    static constexpr const char* FolderName = "Saves";
    // Longer names would code into more than a file name's 255 bytes.
    static constexpr size_t MaxNameLength = 213;
    static constexpr const char* DefaultUnlockName = "VOXENDRIL";

    using Game::CProfileManager::CProfileManager;

    // The coded name; empty for a name that is refused (empty or too long).
    static Base::CString EncodeName(const Base::CString& _strName);
    // The player name a save file's name codes; empty when it codes none
    // (or one with control characters).
    static Base::CString DecodeName(const Base::CString& _strCoded);
    // The user folder's "Saves".
    static Base::CDirName GetSaveFolder();
    // The save file of that player name; an empty name when refused.
    static Base::CFileName GetSaveFileName(const Base::CString& _strName);

    // Lists the saves of the folder, after removing what writes cut short
    // left there. A file that cannot be read is listed as a damaged save
    // named by its file name, to be replaced by the player.
    void ParseDirForSaves();
    // The temporary files of saves whose writing was cut short.
    void RemoveUnfinishedSaves();
    // The new save, made current and written at once. A name whose save is
    // already listed, or whose file exists, gives that save untouched (read
    // as damaged when it cannot be read); a refused name gives null.
    // The hidden unlock name also opens and wins every story level.
    Game::IProfile* CreateNewSave(const Base::CString& _strName);

    // A new empty record named so (or the one the resource manager knows).
    std::unique_ptr<Game::IProfile> CreateProfile(const Base::CFileName& _FileName,
                                                  const Base::CString& _strName) override;
    // A file that cannot be read (or is larger than any save) gives a
    // damaged save over a new record, with the reason logged: one bad file
    // never stops the listing, nor vanishes from it.
    std::unique_ptr<Game::IProfile> LoadProfile(const Base::CFileName& _FileName) override;

protected:
    // What a file that failed the check of its whole body still holds: its
    // chunks prove themselves by their own CRCs, so the sound ones are read
    // (one flipped bit loses one chunk, not the save). Marked damaged; an
    // invalid handle when not even that can be read.
    Engine::CTypedResourceHandle<CTDSaveData> SalvageRecord(const Base::CFileName& _FileName);
    // A damaged save over an empty record; _eEntry is what stands in the
    // file's place (a file that cannot be read, a folder...).
    std::unique_ptr<Game::IProfile> MakeUnreadableSave(const Base::CFileName& _FileName, SaveEntry _eEntry);
    std::unique_ptr<Game::IProfile> MakeReadSave(const Engine::CTypedResourceHandle<CTDSaveData>& _Record);
    // The player name a save file's name stands for (the file's own name
    // when it codes none), for a save whose record lost it.
    static Base::CString NameOfFile(const Base::CFileName& _FileName);
    // A setting: OSTRAVEL_UNLOCK_NAME, by default DefaultUnlockName.
    virtual Base::CString GetUnlockName() const;
};
} // namespace TD
