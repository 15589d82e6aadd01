#include "td/app/SaveManager.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Exception.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/LogText.h"
#include "base/Logger.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "game/ProfileFileManager.h"
#include "td/app/TD.h"
#include "td/app/TDSave.h"
#include "td/data/save/TDSaveData.h"

namespace TD
{
namespace
{
void LogWarning(const Base::CString& _strText)
{
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Warning, 0);
}

void LogError(const Base::CString& _strText)
{
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Error, 0);
}

// For the log: what stands in a save's place when it is no file.
const char* DescribeEntry(SaveEntry _eEntry)
{
    switch (_eEntry)
    {
    case SaveEntry::Folder:
        return "a folder";
    case SaveEntry::NamedPipe:
        return "a named pipe";
    case SaveEntry::None:
    case SaveEntry::File:
    case SaveEntry::Other:
        break;
    }
    return "something else";
}

// A write cut short (the program killed) leaves its temporary file, named
// after the save: "." + the save's file name + ".tmp-" + six characters;
// for the longest names, only the end of the file name, which still holds
// the extension.
bool IsUnfinishedSave(const Base::CString& _strName)
{
    const Base::CString strMark = Base::CString(".") + CSaveManager::Extension + ".tmp-";
    const size_t uMark = _strName.rfind(strMark);
    return _strName.size() > 1 && _strName[0] == '.' && uMark != Base::CString::npos && uMark > 1 &&
           _strName.size() == uMark + strMark.size() + 6;
}
} // namespace

Base::CString CSaveManager::EncodeName(const Base::CString& _strName)
{
    if (_strName.size() > MaxNameLength)
        return Base::CString();
    // Up to 0xFE: 128 characters serve, seven bits each.
    return Game::CodeFileName(_strName, 0xFE);
}

Base::CDirName CSaveManager::GetSaveFolder()
{
    const CTD* pGame = GetGame();
    const Base::CString strUser = pGame != nullptr ? pGame->GetUserDataFolder() : Base::CString();
    return Base::CDirName(strUser) + Base::CDirName(FolderName);
}

Base::CFileName CSaveManager::GetSaveFileName(const Base::CString& _strName)
{
    const Base::CString strCoded = EncodeName(_strName);
    if (strCoded.empty())
        return Base::CFileName();
    return Base::CFileName::Combine(GetSaveFolder(), Base::CFileName(strCoded + "." + Extension));
}

Base::CString CSaveManager::DecodeName(const Base::CString& _strCoded)
{
    // The table as EncodeName codes with it.
    const Base::CString strName = Game::DecodeFileName(_strCoded, 0xFE);
    for (char c : strName)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return Base::CString();
    }
    return strName;
}

void CSaveManager::RemoveUnfinishedSaves()
{
    // Their names hold dots, which no file name of the program does: the
    // folder is read as the system has it.
    const Base::CExactFileNames Exact;
    const std::filesystem::path Folder(Base::CFile::GetPlatformPath(GetSaveFolder()));
    std::error_code Error;
    std::filesystem::directory_iterator Entries(Folder, Error);
    if (Error)
        return;
    std::vector<std::filesystem::path> Unfinished;
    for (const std::filesystem::directory_entry& Entry : Entries)
    {
        if (Entry.is_regular_file(Error) && IsUnfinishedSave(Entry.path().filename().string()))
            Unfinished.push_back(Entry.path());
    }
    for (const std::filesystem::path& Path : Unfinished)
    {
        if (std::filesystem::remove(Path, Error))
            LogWarning("Removed " + Base::CString(Path.string()) +
                       ", left by a save that was cut short");
        else
            LogError("Could not remove " + Base::CString(Path.string()) +
                     ", left by a save that was cut short");
    }
}

void CSaveManager::ParseDirForSaves()
{
    // Nothing of this run is being written yet: what is there was left by
    // an earlier one.
    RemoveUnfinishedSaves();
    LoadProfiles(GetSaveFolder(), Extension);
}

Game::IProfile* CSaveManager::CreateNewSave(const Base::CString& _strName)
{
    const Base::CFileName FileName = GetSaveFileName(_strName);
    if (FileName.GetFileNameNoExt().empty())
    {
        LogWarning("A save cannot be named \"" + Base::EscapeControls(_strName) +
                   "\": the name is empty or longer than " +
                   Base::ConvertToString(static_cast<uint32_t>(MaxNameLength)) + " bytes");
        return nullptr;
    }
    // An existing save is never written over by an empty one.
    Game::IProfile* pExisting = FindSaveByFileName(FileName);
    if (pExisting == nullptr)
    {
        for (size_t i = 0; i < GetSaveCount() && pExisting == nullptr; ++i)
        {
            if (GetSave(i)->GetName() == _strName)
                pExisting = GetSave(i);
        }
    }
    // Exactly this file: another player's, whose name codes to the same
    // letters in other cases, is not this one's. Whatever stands there, a
    // folder or a named pipe as well as a file, is that player's save, read
    // (or listed as one that cannot be read) and never written over. The
    // file manager knows the files it keeps elsewhere (the cloud's).
    const bool bFileThere = GetSaveEntry(FileName) != SaveEntry::None || GetFileManager().FileExists(FileName);
    if (pExisting == nullptr && bFileThere)
    {
        pExisting = AddProfile(LoadProfile(FileName));
        if (pExisting == nullptr)
        {
            LogWarning("The save file " + FileName.GetShownName() +
                       " exists but cannot be read: left as it is");
            return nullptr;
        }
    }
    if (pExisting != nullptr)
    {
        LogWarning("A save named \"" + Base::EscapeControls(_strName) + "\" exists already: it is kept as it is");
        // Current, the game plays on what it holds: the next save writes
        // that back, not the progress of the save current before. A damaged
        // one is not played on (nor written) until the player says so.
        if (pExisting == GetCurrentSave() || pExisting->IsDamaged())
            SetCurrentProfile(pExisting);
        else
            SetAsCurrentSave(pExisting);
        return pExisting;
    }

    Game::IProfile* pSave = AddNewProfile(FileName, _strName);
    if (pSave == nullptr)
        return nullptr;
    if (_strName.ToUpper() == GetUnlockName().ToUpper())
    {
        SetAsCurrentSave(pSave);
        if (CTDSave* pTDSave = Base::DynamicCast<CTDSave>(pSave, true))
            pTDSave->UnlockEveryStoryLevel();
        SaveCurrentSave();
    }
    return pSave;
}

std::unique_ptr<Game::IProfile> CSaveManager::CreateProfile(const Base::CFileName& _FileName,
                                                            const Base::CString& _strName)
{
    if (_strName.empty())
        return nullptr;
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Base::CString strRecordName = Game::ProfileRecordName(_FileName);
    // A record the name still finds is a deleted save's that the game runs
    // on still: it stays the game's, and the new save gets a record of its
    // own, which the name finds from now on.
    const bool bHeld = Manager.GetLoadedResource(strRecordName).IsValidHandle();
    static uint64_t s_uFresh = 0;
    Engine::CTypedResourceHandle<CTDSaveData> Record = Manager.GetNamedResource<CTDSaveData>(
        bHeld ? strRecordName + "|new " + Base::CString(std::to_string(++s_uFresh)) : strRecordName);
    if (Record.Get() == nullptr)
        return nullptr;
    if (bHeld)
        Manager.RenameResource(Record, strRecordName);
    Record->m_strPlayerName = _strName;
    Record->SetFileName(_FileName);
    return std::make_unique<CTDSave>(*this, Record);
}

std::unique_ptr<Game::IProfile> CSaveManager::LoadProfile(const Base::CFileName& _FileName)
{
    // A folder, a named pipe...: nothing to read, the player is told what
    // stands there.
    if (const SaveEntry eEntry = GetSaveEntry(_FileName); eEntry != SaveEntry::File && eEntry != SaveEntry::None)
    {
        LogError("The save " + _FileName.GetShownName() + " is " + DescribeEntry(eEntry) +
                 ", not a file: it is listed as a save that cannot be read");
        return MakeUnreadableSave(_FileName, eEntry);
    }
    try
    {
        Engine::CTypedResourceHandle<CTDSaveData> Record(LoadProfileFile(_FileName));
        if (Record.Get() == nullptr || !Record->IsLoaded())
        {
            LogError("The save " + _FileName.GetShownName() +
                     " could not be read: it is listed as damaged");
            return MakeUnreadableSave(_FileName, SaveEntry::File);
        }
        if (Record->m_bDamaged)
            LogError("The save " + _FileName.GetShownName() +
                     " is damaged: it is kept as it is until the player replaces it");
        return MakeReadSave(Record);
    }
    catch (const Base::CException& Exception)
    {
        LogError("The save " + _FileName.GetShownName() +
                 " could not be read: " + Exception.GetMessage() + "; it is listed as damaged");
    }
    Engine::CTypedResourceHandle<CTDSaveData> Salvaged = SalvageRecord(_FileName);
    if (Salvaged.Get() == nullptr)
        return MakeUnreadableSave(_FileName, SaveEntry::File);
    LogWarning("Of the damaged save " + _FileName.GetShownName() + ", " +
               Base::ConvertToString(static_cast<uint32_t>(Salvaged->m_Levels.size())) +
               " level records and " +
               Base::ConvertToString(static_cast<uint32_t>(Salvaged->m_UnlockedAchievements.size())) +
               " achievements could still be read");
    return MakeReadSave(Salvaged);
}

std::unique_ptr<Game::IProfile> CSaveManager::MakeReadSave(const Engine::CTypedResourceHandle<CTDSaveData>& _Record)
{
    // A record that lost its name is still listed by the one its file has.
    if (_Record->m_strPlayerName.empty())
        _Record->m_strPlayerName = NameOfFile(_Record->GetFileName());
    return std::make_unique<CTDSave>(*this, _Record, true);
}

Engine::CTypedResourceHandle<CTDSaveData> CSaveManager::SalvageRecord(const Base::CFileName& _FileName)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Engine::CResourceLoaderManager* pLoaders = Manager.GetLoaderManager();
    Engine::CResourceInfo* pInfo = pLoaders != nullptr ? pLoaders->FindInfo(_FileName) : nullptr;
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
        return {};
    try
    {
        Base::CBuffer Data;
        Game::CStandardProfileFileManager::ReadProfileFile(_FileName, Data);
        Engine::CTypedResourceHandle<CTDSaveData> Record =
            Manager.GetNamedResource<CTDSaveData>(Game::ProfileRecordName(_FileName));
        if (Record.Get() == nullptr)
            return {};
        Base::CStreamReader Reader(&Data);
        // Each chunk still proves itself by its own CRC.
        pInfo->m_pLoader->LoadResource(Record, _FileName, Reader, pInfo, Engine::ResourceCheck::None,
                                       Base::CCRC32::Null(), static_cast<uint32_t>(Data.GetSize()));
        Record->SetFileName(_FileName);
        Record->m_bDamaged = true;
        return Record;
    }
    catch (const Base::CException& Exception)
    {
        LogError("Nothing of the save " + _FileName.GetShownName() + " can be read: " + Exception.GetMessage());
        return {};
    }
}

std::unique_ptr<Game::IProfile> CSaveManager::MakeUnreadableSave(const Base::CFileName& _FileName,
                                                                  SaveEntry _eEntry)
{
    Engine::CTypedResourceHandle<CTDSaveData> Record =
        Engine::GetResourceManager().GetNamedResource<CTDSaveData>(Game::ProfileRecordName(_FileName));
    if (Record.Get() == nullptr)
        return nullptr;
    Record->Clear();
    Record->m_strPlayerName = NameOfFile(_FileName);
    Record->SetFileName(_FileName);
    Record->m_bDamaged = true;
    auto pSave = std::make_unique<CTDSave>(*this, Record, true);
    pSave->SetEntry(_eEntry);
    return pSave;
}

Base::CString CSaveManager::NameOfFile(const Base::CFileName& _FileName)
{
    // The player name is the file's: its name codes it.
    Base::CString strName = DecodeName(_FileName.GetFileNameNoExt());
    if (strName.empty())
        strName = _FileName.GetFileNameNoExt();
    if (strName.empty())
        strName = _FileName.GetFileName();
    return strName;
}

Base::CString CSaveManager::GetUnlockName() const
{
    const char* szName = std::getenv("OSTRAVEL_UNLOCK_NAME");
    return szName != nullptr ? Base::CString(szName) : Base::CString(DefaultUnlockName);
}
} // namespace TD
