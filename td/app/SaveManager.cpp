#include "td/app/SaveManager.h"

#include <cstdlib>

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/LogText.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "game/ProfileFileManager.h"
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
    const Engine::CApplication* pApplication = Engine::GetApplication();
    const Base::CString strUser =
        pApplication != nullptr ? pApplication->GetUserDataFolder() : Base::CString();
    return Base::CDirName(strUser) + Base::CDirName(FolderName);
}

Base::CFileName CSaveManager::GetSaveFileName(const Base::CString& _strName)
{
    const Base::CString strCoded = EncodeName(_strName);
    if (strCoded.empty())
        return Base::CFileName();
    return Base::CFileName::Combine(GetSaveFolder(), Base::CFileName(strCoded + "." + Extension));
}

void CSaveManager::ParseDirForSaves()
{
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
    if (pExisting == nullptr && Base::CFileSystem::GetInstance().FileExists(FileName))
    {
        pExisting = AddProfile(LoadProfile(FileName));
        if (pExisting == nullptr)
        {
            LogWarning("The save file " + FileName.GetFullFileName() +
                       " exists but cannot be read: left as it is");
            return nullptr;
        }
    }
    if (pExisting != nullptr)
    {
        LogWarning("A save named \"" + Base::EscapeControls(_strName) + "\" exists already: it is kept as it is");
        SetCurrentProfile(pExisting);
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
    Engine::CTypedResourceHandle<CTDSaveData> Record =
        Engine::GetResourceManager().GetNamedResource<CTDSaveData>(_FileName.GetFullFileName());
    if (Record.Get() == nullptr)
        return nullptr;
    Record->m_strPlayerName = _strName;
    Record->SetFileName(_FileName);
    return std::make_unique<CTDSave>(*this, Record);
}

std::unique_ptr<Game::IProfile> CSaveManager::LoadProfile(const Base::CFileName& _FileName)
{
    try
    {
        Engine::CTypedResourceHandle<CTDSaveData> Record(LoadProfileFile(_FileName));
        if (Record.Get() == nullptr || !Record->IsLoaded())
        {
            Base::CLogger::GetInstance().Log("The save " + _FileName.GetFullFileName() +
                                                 " could not be read",
                                             Base::LogLevel::Error, 0);
            return nullptr;
        }
        if (Record->m_bDamaged)
            Base::CLogger::GetInstance().Log(
                "The save " + _FileName.GetFullFileName() +
                    " is damaged: it is kept as it is until the player replaces it",
                Base::LogLevel::Error, 0);
        return std::make_unique<CTDSave>(*this, Record);
    }
    catch (const Base::CException& Exception)
    {
        Base::CLogger::GetInstance().Log("The save " + _FileName.GetFullFileName() +
                                             " could not be read: " + Exception.GetMessage(),
                                         Base::LogLevel::Error, 0);
        return nullptr;
    }
}

Base::CString CSaveManager::GetUnlockName() const
{
    const char* szName = std::getenv("OSTRAVEL_UNLOCK_NAME");
    return szName != nullptr ? Base::CString(szName) : Base::CString(DefaultUnlockName);
}
} // namespace TD
