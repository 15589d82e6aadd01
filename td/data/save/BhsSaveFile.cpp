#include "td/data/save/BhsSaveFile.h"

#include <cmath>
#include <span>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "td/data/DataReading.h"
#include "td/data/save/TDSaveData.h"

namespace TD
{
namespace
{
// One value of a chunk's payload, read and written at the same place; the
// payload is its values one after the other with no gaps.
template <class T>
struct SSavedValue
{
    void (*m_pRead)(Base::CStreamReader&, T&, uint32_t);
    void (*m_pWrite)(Base::CStreamWriter&, const T&);
    // Bytes; 0 for a text, whose length is where its 0 byte is.
    uint32_t m_uSize;
    // Files of older format versions end before it.
    uint32_t m_uSinceVersion = 1;
};

// The class and the type of a member, from a pointer to it.
template <class C, class V>
C ClassOf(V C::*);
template <class C, class V>
V ValueOf(V C::*);

template <class T>
void ReadValues(Base::CStreamReader& _Reader, std::span<const SSavedValue<T>> _Values, T& _Target,
                uint32_t _uVersion)
{
    for (const SSavedValue<T>& Value : _Values)
        if (_uVersion >= Value.m_uSinceVersion)
            Value.m_pRead(_Reader, _Target, _uVersion);
}

template <class T>
void WriteValues(Base::CStreamWriter& _Writer, std::span<const SSavedValue<T>> _Values, const T& _Source)
{
    for (const SSavedValue<T>& Value : _Values)
        Value.m_pWrite(_Writer, _Source);
}

template <class T>
constexpr uint32_t SizeOf(std::span<const SSavedValue<T>> _Values)
{
    uint32_t uSize = 0;
    for (const SSavedValue<T>& Value : _Values)
        uSize += Value.m_uSize;
    return uSize;
}

// A number held by a member, or by a member of a member.
template <auto Member>
constexpr SSavedValue<decltype(ClassOf(Member))> Number()
{
    using Class = decltype(ClassOf(Member));
    return {[](Base::CStreamReader& _Reader, Class& _Target, uint32_t) { _Reader.Read(_Target.*Member); },
            [](Base::CStreamWriter& _Writer, const Class& _Source) { _Writer.Write(_Source.*Member); },
            sizeof(decltype(ValueOf(Member)))};
}

template <auto Part, auto Member>
constexpr SSavedValue<decltype(ClassOf(Part))> Number()
{
    using Class = decltype(ClassOf(Part));
    return {[](Base::CStreamReader& _Reader, Class& _Target, uint32_t) { _Reader.Read(_Target.*Part.*Member); },
            [](Base::CStreamWriter& _Writer, const Class& _Source) { _Writer.Write(_Source.*Part.*Member); },
            sizeof(decltype(ValueOf(Member)))};
}

constexpr SSavedValue<SLevelResults> kResultsValues[] = {
    Number<&SLevelResults::m_uBestScore>(),     Number<&SLevelResults::m_uPlayedCount>(),
    Number<&SLevelResults::m_uWonCount>(),      Number<&SLevelResults::m_uLostCount>(),
    Number<&SLevelResults::m_uCreepsKilled>(),  Number<&SLevelResults::m_uCogsCollected>(),
    Number<&SLevelResults::m_uCogsDecayed>(),   Number<&SLevelResults::m_uCogsSpent>(),
    Number<&SLevelResults::m_uTimeInLevel>(),
};
static_assert(SizeOf<SLevelResults>(kResultsValues) == SaveFormat::ResultsSize);

// One mode's results of a level.
template <auto Mode>
constexpr SSavedValue<SSavedLevel> Results(uint32_t _uSinceVersion = 1)
{
    return {[](Base::CStreamReader& _Reader, SSavedLevel& _Level, uint32_t _uVersion) {
                ReadValues<SLevelResults>(_Reader, kResultsValues, _Level.*Mode, _uVersion);
            },
            [](Base::CStreamWriter& _Writer, const SSavedLevel& _Level) {
                WriteValues<SLevelResults>(_Writer, kResultsValues, _Level.*Mode);
            },
            SaveFormat::ResultsSize, _uSinceVersion};
}

// A level's payload: the veteran results came with version 2.
constexpr SSavedValue<SSavedLevel> kLevelValues[] = {
    Results<&SSavedLevel::m_Normal>(),
    Results<&SSavedLevel::m_Veteran>(2),
};

// Appended to the name the record has.
constexpr SSavedValue<CTDSaveData> kNameValues[] = {
    {[](Base::CStreamReader& _Reader, CTDSaveData& _Data, uint32_t) {
         Base::CString strName;
         _Reader.ReadString(strName);
         _Data.m_strPlayerName += strName;
     },
     [](Base::CStreamWriter& _Writer, const CTDSaveData& _Data) { _Writer.WriteString(_Data.m_strPlayerName); }, 0},
};

constexpr SSavedValue<CTDSaveData> kTimpValues[] = {
    Number<&CTDSaveData::m_uReserved>(),
};

// The full-screen byte says how the game ran and changes nothing when read
// back; the veteran switch came with version 2.
constexpr SSavedValue<CTDSaveData> kOptionValues[] = {
    Number<&CTDSaveData::m_fEffectsVolume>(),
    Number<&CTDSaveData::m_fMusicVolume>(),
    {[](Base::CStreamReader& _Reader, CTDSaveData&, uint32_t) {
         uint8_t uFullScreen = 0;
         _Reader.Read(uFullScreen);
     },
     [](Base::CStreamWriter& _Writer, const CTDSaveData&) {
         const Engine::CApplication* pApplication = Engine::GetApplication();
         _Writer.Write(static_cast<uint8_t>(pApplication != nullptr && pApplication->IsFullScreen() ? 1 : 0));
     },
     1},
    {[](Base::CStreamReader& _Reader, CTDSaveData& _Data, uint32_t) {
         uint8_t uVeteran = 0;
         _Reader.Read(uVeteran);
         _Data.m_bVeteranMode = uVeteran != 0;
     },
     [](Base::CStreamWriter& _Writer, const CTDSaveData& _Data) {
         _Writer.Write(static_cast<uint8_t>(_Data.m_bVeteranMode ? 1 : 0));
     },
     1, 2},
};
static_assert(SizeOf<CTDSaveData>(kOptionValues) == SaveFormat::OptionsSize);

// The TIMP value comes again first, and wins.
template <auto Member>
constexpr SSavedValue<CTDSaveData> Statistic()
{
    return Number<&CTDSaveData::m_Statistics, Member>();
}

constexpr SSavedValue<CTDSaveData> kStatisticValues[] = {
    Number<&CTDSaveData::m_uReserved>(),
    Statistic<&SSavedStatistics::m_uZappingTime>(),
    Statistic<&SSavedStatistics::m_uCowsLost>(),
    Statistic<&SSavedStatistics::m_uCowsSaved>(),
    Statistic<&SSavedStatistics::m_uElementsBuilt>(),
    Statistic<&SSavedStatistics::m_uWrenchUses>(),
    Statistic<&SSavedStatistics::m_uCowLiftedDistance>(),
    Statistic<&SSavedStatistics::m_uCowRunningDistance>(),
    Statistic<&SSavedStatistics::m_uCowWalkingDistance>(),
    Statistic<&SSavedStatistics::m_uTowersOverclocked>(),
    Statistic<&SSavedStatistics::m_uZapperBreakdowns>(),
    Statistic<&SSavedStatistics::m_uGamePauses>(),
    Statistic<&SSavedStatistics::m_uBestBombCount>(),
    Number<&CTDSaveData::m_uTotalTime>(),
};
static_assert(SizeOf<CTDSaveData>(kStatisticValues) == SaveFormat::StatisticsSize);

// Reading one save: every report also marks the record damaged.
class CSaveReading
{
public:
    CSaveReading(CTDSaveData& _Data, uint32_t _uVersion) : m_Data(_Data), m_uVersion(_uVersion) {}

    CTDSaveData& GetData() { return m_Data; }
    uint32_t GetVersion() const { return m_uVersion; }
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
    // A float that is no number would reach play: reported, naming the file
    // and the value, and the value of a new record kept.
    void CheckFinite(float& _fValue, float _fNew, const char* _szKey)
    {
        if (std::isfinite(_fValue))
            return;
        const Base::CString strMessage = DataFile::NameOf(m_Data) + ": \"" + _szKey +
                                         "\" needs a finite number, not " +
                                         Base::CString::Format("%g", static_cast<double>(_fValue));
        Base::AssertMsg(false, "std::isfinite(_fValue)", strMessage.c_str(), "", 0);
        m_Data.m_bDamaged = true;
        _fValue = _fNew;
    }
    // The payload's values; one shorter than its values has been reported by
    // its reader.
    template <class T>
    void ReadPayload(Engine::CBhsChunk& _Chunk, std::span<const SSavedValue<T>> _Values, T& _Target)
    {
        ReadValues(_Chunk.GetReader(), _Values, _Target, m_uVersion);
        if (_Chunk.GetReader().HasReadPastEnd())
            m_Data.m_bDamaged = true;
    }

private:
    CTDSaveData& m_Data;
    uint32_t m_uVersion;
};

// A level record per child, named by the level's id; a damaged child is
// reported and skipped.
void ReadLevels(CSaveReading& _Reading, Engine::CBhsChunk& _Levels)
{
    for (Engine::CBhsChunk* pChild = _Levels.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (_Reading.Take(pChild, "pChunk && pChunk->IsValid()") == nullptr)
            continue;
        SSavedLevel& Level = _Reading.GetData().m_Levels.emplace_back();
        Level.m_uKey = pChild->GetID();
        _Reading.ReadPayload<SSavedLevel>(*pChild, kLevelValues, Level);
    }
}

void WriteLevels(Engine::CBhsChunk& _Levels, const CTDSaveData& _Data)
{
    for (const SSavedLevel& Level : _Data.m_Levels)
        WriteValues<SSavedLevel>(_Levels.AddChild(Level.m_uKey)->GetWriter(), kLevelValues, Level);
}

// An empty child per achievement, named by its id; a payload is ignored.
void ReadAchievements(CSaveReading& _Reading, Engine::CBhsChunk& _Achievements)
{
    for (Engine::CBhsChunk* pChild = _Achievements.GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
        if (_Reading.Take(pChild, "pChunk && pChunk->IsValid()") != nullptr)
            _Reading.GetData().m_UnlockedAchievements.push_back(pChild->GetID());
}

void WriteAchievements(Engine::CBhsChunk& _Achievements, const CTDSaveData& _Data)
{
    for (uint32_t uKey : _Data.m_UnlockedAchievements)
        _Achievements.AddChild(uKey);
}

// The root's chunks in file order. Each holds either values or children; a
// chunk missing or damaged is reported with its own words and the others
// are read.
struct SSaveChunk
{
    uint32_t m_uID;
    const char* m_szCheck;
    std::span<const SSavedValue<CTDSaveData>> m_Values;
    void (*m_pReadChildren)(CSaveReading&, Engine::CBhsChunk&) = nullptr;
    void (*m_pWriteChildren)(Engine::CBhsChunk&, const CTDSaveData&) = nullptr;
};

constexpr SSaveChunk kChunks[] = {
    {SaveChunk::Name, "pChunk && pChunk->IsValid()", kNameValues},
    {SaveChunk::Timp, "pChunk && pChunk->IsValid()", kTimpValues},
    {SaveChunk::Levels, "pLvlsChunk && pLvlsChunk->IsValid()", {}, ReadLevels, WriteLevels},
    {SaveChunk::Achievements, "pAchivementsChunk && pAchivementsChunk->IsValid()", {}, ReadAchievements,
     WriteAchievements},
    {SaveChunk::Options, "pOptionChunk && pOptionChunk->IsValid()", kOptionValues},
    {SaveChunk::Statistics, "pStatChunk && pStatChunk->IsValid()", kStatisticValues},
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
    const Engine::CResourceFileHeader* pHeader = GetFileHeader();
    const uint32_t uVersion = pHeader != nullptr ? pHeader->GetMinorVersion() : SaveFormat::Version;
    if (uVersion != 1 && uVersion != 2)
        throw Base::CException("uVersion == 1 || uVersion == 2",
                               "Unsupported save version " + Base::ConvertToString(uVersion) +
                                   " in " + pData->GetName());

    // A reload starts from a new record: the file's content, nothing doubled.
    pData->Clear();
    CSaveReading Reading(*pData, uVersion);
    Engine::CBhsDocument Document;
    Document.Read(_Reader);
    Engine::CBhsChunk* pRoot = Document.GetRoot();
    if (!pRoot->IsValid())
        pData->m_bDamaged = true;

    for (const SSaveChunk& Chunk : kChunks)
    {
        Engine::CBhsChunk* pChunk = Reading.Take(pRoot->FindChild(Chunk.m_uID), Chunk.m_szCheck);
        if (pChunk == nullptr)
            continue;
        if (Chunk.m_pReadChildren != nullptr)
            Chunk.m_pReadChildren(Reading, *pChunk);
        else
            Reading.ReadPayload(*pChunk, Chunk.m_Values, *pData);
    }
    Reading.CheckFinite(pData->m_fMusicVolume, CTDSaveData::DefaultVolume, "MusicVolume");
    Reading.CheckFinite(pData->m_fEffectsVolume, CTDSaveData::DefaultVolume, "EffectsVolume");
}

void CBhsSaveSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Engine::CTypedResourceHandle<CTDSaveData> Handle(_Resource);
    const CTDSaveData* pData = Handle.Get();
    if (pData == nullptr)
        return;

    Engine::CBhsDocument Document;
    Engine::CBhsChunk* pRoot = Document.GetRoot();
    for (const SSaveChunk& Chunk : kChunks)
    {
        Engine::CBhsChunk* pChunk = pRoot->AddChild(Chunk.m_uID);
        if (Chunk.m_pWriteChildren != nullptr)
            Chunk.m_pWriteChildren(*pChunk, *pData);
        else
            WriteValues(pChunk->GetWriter(), Chunk.m_Values, *pData);
    }
    Document.Write(_Writer);
}

namespace
{
constexpr auto Binary = Engine::ResourceEncoding::Binary;

const Engine::CResourceTypeRow kLoaderRows[] = {
    {"bhstyxsave", Binary, "bhs", "tyxsave", SaveFormat::Version, true,
     &Engine::NewLoaderFactory<CBhsSaveLoaderFactory>, nullptr},
};
const Engine::CResourceTypeRow kSaverRows[] = {
    {"bhstyxsave", Binary, "bhs", "tyxsave", SaveFormat::Version, true, nullptr,
     &Engine::NewSaverFactory<CBhsSaveSaverFactory>},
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
