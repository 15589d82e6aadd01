#include "td/data/save/BhsSaveFile.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "td/data/save/TDSaveData.h"

namespace TD
{
namespace
{
void WriteResults(Base::CStreamWriter& _Writer, const SLevelResults& _Results)
{
    _Writer.Write(_Results.m_uBestScore)
        .Write(_Results.m_uPlayedCount)
        .Write(_Results.m_uWonCount)
        .Write(_Results.m_uLostCount)
        .Write(_Results.m_uCreepsKilled)
        .Write(_Results.m_uCogsCollected)
        .Write(_Results.m_uCogsDecayed)
        .Write(_Results.m_uCogsSpent)
        .Write(_Results.m_uTimeInLevel);
}

void ReadResults(Base::CStreamReader& _Reader, SLevelResults& _Results)
{
    _Reader.Read(_Results.m_uBestScore)
        .Read(_Results.m_uPlayedCount)
        .Read(_Results.m_uWonCount)
        .Read(_Results.m_uLostCount)
        .Read(_Results.m_uCreepsKilled)
        .Read(_Results.m_uCogsCollected)
        .Read(_Results.m_uCogsDecayed)
        .Read(_Results.m_uCogsSpent)
        .Read(_Results.m_uTimeInLevel);
}

// Reading one save: every report also marks the record damaged.
class CSaveReading
{
public:
    explicit CSaveReading(CTDSaveData& _Data) : m_Data(_Data) {}

    // The chunk when it is there and sound; otherwise reported.
    Engine::CBhsChunk* Take(Engine::CBhsChunk* _pChunk, const char* _szExpression)
    {
        if (_pChunk != nullptr && _pChunk->IsValid())
            return _pChunk;
        Report(_szExpression);
        return nullptr;
    }
    void Report(const char* _szExpression)
    {
        Base::Assert(false, _szExpression, "", 0);
        m_Data.m_bDamaged = true;
    }
    // A payload shorter than its fields has been reported by its reader.
    void CheckEnd(Engine::CBhsChunk& _Chunk)
    {
        if (_Chunk.GetReader().HasReadPastEnd())
            m_Data.m_bDamaged = true;
    }

private:
    CTDSaveData& m_Data;
};
} // namespace

Engine::CResourceHandle CBhsSaveLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CTDSaveData>(_strName);
}

void CBhsSaveLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                          uint32_t /*_uLength*/)
{
    Engine::CTypedResourceHandle<CTDSaveData> Handle(_Resource);
    CTDSaveData* pData = Handle.Get();
    if (pData == nullptr)
        return;
    // Unknown versions would be misread and later written back as version 2.
    const uint32_t uVersion =
        m_pHeader != nullptr ? m_pHeader->GetMinorVersion() : SaveFormat::Version;
    if (uVersion != 1 && uVersion != 2)
        throw Base::CException("uVersion == 1 || uVersion == 2",
                               "Unsupported save version " + Base::ConvertToString(uVersion) +
                                   " in " + pData->GetName());

    // A reload starts from a new record: the file's content, nothing doubled.
    pData->Clear();
    CSaveReading Reading(*pData);
    Engine::CBhsDocument Document;
    Document.Read(_Reader);
    Engine::CBhsChunk* pRoot = Document.GetRoot();
    if (!pRoot->IsValid())
        pData->m_bDamaged = true;

    if (Engine::CBhsChunk* pChunk =
            Reading.Take(pRoot->FindChild(SaveChunk::Name), "pChunk && pChunk->IsValid()"))
    {
        Base::CString strName;
        pChunk->GetReader().ReadString(strName);
        pData->m_strPlayerName += strName;
        Reading.CheckEnd(*pChunk);
    }
    if (Engine::CBhsChunk* pChunk =
            Reading.Take(pRoot->FindChild(SaveChunk::Timp), "pChunk && pChunk->IsValid()"))
    {
        pChunk->GetReader().Read(pData->m_uReserved);
        Reading.CheckEnd(*pChunk);
    }
    if (Engine::CBhsChunk* pLevels = Reading.Take(pRoot->FindChild(SaveChunk::Levels),
                                                  "pLvlsChunk && pLvlsChunk->IsValid()"))
    {
        for (Engine::CBhsChunk* pChild = pLevels->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling())
        {
            if (Reading.Take(pChild, "pChunk && pChunk->IsValid()") == nullptr)
                continue;
            SSavedLevel& Level = pData->m_Levels.emplace_back();
            Level.m_uKey = pChild->GetID();
            ReadResults(pChild->GetReader(), Level.m_Normal);
            if (uVersion >= 2)
                ReadResults(pChild->GetReader(), Level.m_Veteran);
            Reading.CheckEnd(*pChild);
        }
    }
    if (Engine::CBhsChunk* pAchievements =
            Reading.Take(pRoot->FindChild(SaveChunk::Achievements),
                         "pAchivementsChunk && pAchivementsChunk->IsValid()"))
    {
        for (Engine::CBhsChunk* pChild = pAchievements->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling())
        {
            if (Reading.Take(pChild, "pChunk && pChunk->IsValid()") != nullptr)
                pData->m_UnlockedAchievements.push_back(pChild->GetID());
        }
    }
    if (Engine::CBhsChunk* pOptions = Reading.Take(pRoot->FindChild(SaveChunk::Options),
                                                   "pOptionChunk && pOptionChunk->IsValid()"))
    {
        Base::CStreamReader& Reader = pOptions->GetReader();
        uint8_t uFullScreen = 0;
        Reader.Read(pData->m_fEffectsVolume).Read(pData->m_fMusicVolume).Read(uFullScreen);
        if (uVersion >= 2)
        {
            uint8_t uVeteran = 0;
            Reader.Read(uVeteran);
            pData->m_bVeteranMode = uVeteran != 0;
        }
        Reading.CheckEnd(*pOptions);
    }
    if (Engine::CBhsChunk* pStatistics = Reading.Take(pRoot->FindChild(SaveChunk::Statistics),
                                                      "pStatChunk && pStatChunk->IsValid()"))
    {
        SSavedStatistics& Stats = pData->m_Statistics;
        pStatistics->GetReader()
            .Read(pData->m_uReserved)
            .Read(Stats.m_uZappingTime)
            .Read(Stats.m_uCowsLost)
            .Read(Stats.m_uCowsSaved)
            .Read(Stats.m_uElementsBuilt)
            .Read(Stats.m_uWrenchUses)
            .Read(Stats.m_uCowLiftedDistance)
            .Read(Stats.m_uCowRunningDistance)
            .Read(Stats.m_uCowWalkingDistance)
            .Read(Stats.m_uTowersOverclocked)
            .Read(Stats.m_uZapperBreakdowns)
            .Read(Stats.m_uGamePauses)
            .Read(Stats.m_uBestBombCount)
            .Read(pData->m_uTotalTime);
        Reading.CheckEnd(*pStatistics);
    }
}

void CBhsSaveSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Engine::CTypedResourceHandle<CTDSaveData> Handle(_Resource);
    const CTDSaveData* pData = Handle.Get();
    if (pData == nullptr)
        return;

    Engine::CBhsDocument Document;
    Engine::CBhsChunk* pRoot = Document.GetRoot();
    pRoot->AddChild(SaveChunk::Name)->GetWriter().WriteString(pData->m_strPlayerName);
    pRoot->AddChild(SaveChunk::Timp)->GetWriter().Write(pData->m_uReserved);
    Engine::CBhsChunk* pLevels = pRoot->AddChild(SaveChunk::Levels);
    for (const SSavedLevel& Level : pData->m_Levels)
    {
        Base::CStreamWriter& Writer = pLevels->AddChild(Level.m_uKey)->GetWriter();
        WriteResults(Writer, Level.m_Normal);
        WriteResults(Writer, Level.m_Veteran);
    }
    Engine::CBhsChunk* pAchievements = pRoot->AddChild(SaveChunk::Achievements);
    for (uint32_t uKey : pData->m_UnlockedAchievements)
        pAchievements->AddChild(uKey);

    const Engine::CApplication* pApplication = Engine::GetApplication();
    const uint8_t uFullScreen = pApplication != nullptr && pApplication->IsFullScreen() ? 1 : 0;
    pRoot->AddChild(SaveChunk::Options)
        ->GetWriter()
        .Write(pData->m_fEffectsVolume)
        .Write(pData->m_fMusicVolume)
        .Write(uFullScreen)
        .Write(static_cast<uint8_t>(pData->m_bVeteranMode ? 1 : 0));

    const SSavedStatistics& Stats = pData->m_Statistics;
    pRoot->AddChild(SaveChunk::Statistics)
        ->GetWriter()
        .Write(pData->m_uReserved)
        .Write(Stats.m_uZappingTime)
        .Write(Stats.m_uCowsLost)
        .Write(Stats.m_uCowsSaved)
        .Write(Stats.m_uElementsBuilt)
        .Write(Stats.m_uWrenchUses)
        .Write(Stats.m_uCowLiftedDistance)
        .Write(Stats.m_uCowRunningDistance)
        .Write(Stats.m_uCowWalkingDistance)
        .Write(Stats.m_uTowersOverclocked)
        .Write(Stats.m_uZapperBreakdowns)
        .Write(Stats.m_uGamePauses)
        .Write(Stats.m_uBestBombCount)
        .Write(pData->m_uTotalTime);
    Document.Write(_Writer);
}

namespace
{
using Engine::kLoaderOf;
using Engine::kSaverOf;
constexpr auto Binary = Engine::ResourceEncoding::Binary;

const Engine::CResourceTypeRow kLoaderRows[] = {
    {"bhstyxsave", Binary, "bhs", "tyxsave", SaveFormat::Version, true, kLoaderOf<CBhsSaveLoader>,
     nullptr},
};
const Engine::CResourceTypeRow kSaverRows[] = {
    {"bhstyxsave", Binary, "bhs", "tyxsave", SaveFormat::Version, true, nullptr,
     kSaverOf<CBhsSaveSaver>},
};
} // namespace

std::span<const Engine::CResourceTypeRow> GetSaveFileLoaderRows()
{
    return kLoaderRows;
}

std::span<const Engine::CResourceTypeRow> GetSaveFileSaverRows()
{
    return kSaverRows;
}
} // namespace TD
