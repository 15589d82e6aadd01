// The save loader on arbitrary bodies, followed by applying what it read to a
// story line and achievements, storing them back and saving the record: the
// first byte is the format version the header claims, the rest the body,
// behind a sound header so that the chunk reading is what the input reaches.
// Damage must end in a report or a Base::CException, and nothing may stay
// alive afterwards. Seeds are the saver's own files (tests/td/data).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "game/AchievementManager.h"
#include "game/progression/ProgressionData.h"
#include "td/app/LevelProgression.h"
#include "td/app/TDSave.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/data/save/BhsSaveFile.h"
#include "td/data/save/TDSaveData.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
// The levels and achievements the seeds name.
const char* const kLevels[] = {"Data/L/S1.ahslevel", "Data/L/S2.ahslevel", "Data/L/S3.ahslevel"};
const char* const kAchievements[] = {"FirstWin", "AllCows", "Moon"};

// What a save is applied to; made for one input.
struct SGame
{
    SGame()
    {
        Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
        auto Story = Manager.GetNamedResource<Game::CProgressionData>("Fuzz story");
        for (const char* szLevel : kLevels)
        {
            auto Level = Manager.GetNamedResource<TD::CTDLevelInfoData>(std::string("Fuzz level ") +
                                                                        szLevel);
            Level->m_StepFileName = Base::CFileName(szLevel);
            Level->SetLoaded();
            Story->AddStep(Level);
        }
        Story->SetLoaded();
        m_Story.SetProgressionData(Story);
        for (const char* szName : kAchievements)
            m_Achievements.CreateAchievement(szName);
        m_State.m_pStoryLine = &m_Story;
        m_State.m_pAchievements = &m_Achievements;
    }
    TD::CLevelProgression m_Story;
    Game::CAchievementManager m_Achievements;
    TD::CSaveGameState m_State;
};

std::string WithHeader(uint16_t _uVersion, const uint8_t* _pBody, size_t _Size)
{
    Engine::CResourceInfo Info(Engine::ResourceEncoding::Binary, "bhs", "tyxsave", _uVersion, true,
                               nullptr, nullptr);
    Base::CBuffer File;
    {
        Base::CStreamWriter Writer(&File);
        Engine::CResourceFileHeader Header(false);
        Header.SetFromInfo(Info);
        Header.SetDataLength(static_cast<uint32_t>(_Size));
        Header.SetDataCRC(Base::CCRC32(_pBody, _Size));
        Header.Write(Writer);
        Writer.WriteBytes(_pBody, static_cast<uint32_t>(_Size));
        Writer.Flush();
    }
    return std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    static FuzzSupport::CRegisteredTypes s_Types({TD::GetSaveFileLoaderRows()},
                                                 {TD::GetSaveFileSaverRows()});
    {
        // Versions 0 to 3: the two that are read and one on each side.
        const std::string strFile =
            WithHeader(static_cast<uint16_t>(_pData[0] % 4), _pData + 1, _Size - 1);
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Saves/input.bhstyxsave";
        const Base::CCRCString Extension("bhstyxsave");
        try
        {
            Engine::CTypedResourceHandle<TD::CTDSaveData> Record =
                Manager.LoadResourceFromStream(strName, Base::CFileName(strName), Reader, Extension,
                                               static_cast<uint32_t>(strFile.size()));
            if (Record.Get() != nullptr && Record->IsLoaded())
            {
                SGame Game;
                TD::ApplySaveData(*Record, Game.m_State);
                TD::StoreSaveData(*Record, Game.m_State);
                Base::CBuffer Saved;
                Base::CStreamWriter Writer(&Saved);
                Manager.SaveResourceToStream(Record, Writer, Extension);
            }
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
