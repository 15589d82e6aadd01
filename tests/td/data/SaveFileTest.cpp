// The binary save file: the saver's bytes against a file built here chunk by
// chunk, both format versions, the reader's documented quirks (TIMP twice,
// ACHU payloads, repeated level ids), reloads, damage chunk by chunk, and the
// fuzz corpus the saver writes.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "game/AchievementManager.h"
#include "td/data/save/BhsSaveFile.h"
#include "td/data/save/TDSaveData.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

namespace
{
using TD::CTDSaveData;
using TD::SSavedLevel;
using TD::SLevelResults;

// Copies the value's bytes as they lie in memory, so the width is that of the type passed. Callers
// cast sizes to uint32_t first, because a bare size_t can add eight bytes where the format has
// four.
template <class T> std::string Bytes(T _Value)
{
    std::string strBytes(sizeof(T), '\0');
    std::memcpy(strBytes.data(), &_Value, sizeof(T));
    return strBytes;
}

// One chunk as the format lays it out: id, size of what follows the header,
// child count, CRC of the own data; the children, then the own data.
std::string Chunk(uint32_t _uID, const std::string& _strPayload,
                  const std::vector<std::string>& _Children = {})
{
    // The children are joined before the header is written, since the header's second field needs
    // their total length.
    std::string strChildren;
    for (const std::string& strChild : _Children)
        strChildren += strChild;
    // The header is four 32-bit fields, 16 bytes in all. A chunk with a 4-byte payload and no
    // children records size 4 and count 0 and takes 20 bytes. The CRC covers the payload only, so
    // a change inside a child leaves the parent's own CRC right.
    return Bytes(_uID) + Bytes(static_cast<uint32_t>(strChildren.size() + _strPayload.size())) +
           Bytes(static_cast<uint32_t>(_Children.size())) +
           Bytes(Base::CCRC32::Compute(_strPayload.data(), _strPayload.size())) + strChildren +
           _strPayload;
}

// One block of level results. The order written here is the order in the file, and each width
// follows from the member's type, so changing a type in SLevelResults changes the expected bytes
// too.
std::string Results(const SLevelResults& _R)
{
    return Bytes(_R.m_uBestScore) + Bytes(_R.m_uPlayedCount) + Bytes(_R.m_uWonCount) +
           Bytes(_R.m_uLostCount) + Bytes(_R.m_uCreepsKilled) + Bytes(_R.m_uCogsCollected) +
           Bytes(_R.m_uCogsDecayed) + Bytes(_R.m_uCogsSpent) + Bytes(_R.m_uTimeInLevel);
}

// The first value comes in as a parameter and not from the record, so that a test can make it
// differ from the one in the Timp chunk. The total play time closes the block although it is a
// field of the record itself, not of m_Statistics.
std::string Statistics(const CTDSaveData& _D, uint32_t _uTimp)
{
    const TD::SSavedStatistics& S = _D.m_Statistics;
    return Bytes(_uTimp) + Bytes(S.m_uZappingTime) + Bytes(S.m_uCowsLost) + Bytes(S.m_uCowsSaved) +
           Bytes(S.m_uElementsBuilt) + Bytes(S.m_uWrenchUses) + Bytes(S.m_uCowLiftedDistance) +
           Bytes(S.m_uCowRunningDistance) + Bytes(S.m_uCowWalkingDistance) +
           Bytes(S.m_uTowersOverclocked) + Bytes(S.m_uZapperBreakdowns) + Bytes(S.m_uGamePauses) +
           Bytes(S.m_uBestBombCount) + Bytes(_D.m_uTotalTime);
}

// The document of a record, in either version; the parts a test breaks are
// replaced through _Override (chunk id -> bytes, empty to leave it out).
struct SDocumentParts
{
    // Each string holds a whole chunk with its header. Tests change one after Parts() has filled
    // it, and Document() leaves out those that are empty.
    std::string m_strName, m_strTimp, m_strLevels, m_strAchievements, m_strOptions, m_strStatistics;
};

// Builds the expected chunks without calling the saver, so a mistake in the saver cannot repeat
// itself in the expected file.
SDocumentParts Parts(const CTDSaveData& _D, uint16_t _uVersion)
{
    SDocumentParts P;
    // The name is stored with one closing zero byte: "Daisy" takes six bytes.
    P.m_strName =
        Chunk(TD::SaveChunk::Name, std::string(_D.m_strPlayerName.c_str()) + std::string(1, '\0'));
    P.m_strTimp = Chunk(TD::SaveChunk::Timp, Bytes(_D.m_uReserved));
    // A level's key serves as the id of its chunk. Version 2 puts the veteran results straight
    // after the normal ones, version 1 has the normal ones alone.
    std::vector<std::string> Levels;
    for (const SSavedLevel& L : _D.m_Levels)
        Levels.push_back(
            Chunk(L.m_uKey, Results(L.m_Normal) + (_uVersion >= 2 ? Results(L.m_Veteran) : "")));
    P.m_strLevels = Chunk(TD::SaveChunk::Levels, std::string(), Levels);
    // An unlocked achievement is only a chunk id. Its payload is empty.
    std::vector<std::string> Achievements;
    for (uint32_t uKey : _D.m_UnlockedAchievements)
        Achievements.push_back(Chunk(uKey, ""));
    P.m_strAchievements = Chunk(TD::SaveChunk::Achievements, std::string(), Achievements);
    // Effects volume comes before music volume. The full screen byte is taken from the running
    // application, not from the record, so an application must exist when this is called. The
    // payload is 9 bytes in version 1 and 10 in version 2, which adds the veteran switch.
    P.m_strOptions = Chunk(TD::SaveChunk::Options,
                           Bytes(_D.m_fEffectsVolume) + Bytes(_D.m_fMusicVolume) +
                               Bytes(uint8_t(Engine::GetApplication()->IsFullScreen())) +
                               (_uVersion >= 2 ? Bytes(uint8_t(_D.m_bVeteranMode)) : ""));
    // In an undamaged document this copy of m_uReserved equals the one in the Timp chunk.
    P.m_strStatistics = Chunk(TD::SaveChunk::Statistics, Statistics(_D, _D.m_uReserved));
    return P;
}

// Puts the parts under a root chunk that has no data of its own. A part left out also lowers the
// root's child count, so the document stays well formed without it.
std::string Document(const SDocumentParts& _P)
{
    std::vector<std::string> Children;
    for (const std::string* pPart : {&_P.m_strName, &_P.m_strTimp, &_P.m_strLevels,
                                     &_P.m_strAchievements, &_P.m_strOptions, &_P.m_strStatistics})
    {
        if (!pPart->empty())
            Children.push_back(*pPart);
    }
    return Chunk(Engine::MakeChunkID("Root"), "", Children);
}

// Nearly every field gets a value of its own, so that two swapped fields show up in a comparison.
// Some values need more than 32 bits, such as 1ull << 40, and would lose their upper part if cut
// to 32. The volumes 0.25 and 0.75 are exact in binary, so they can be compared with ==.
void FillRecord(CTDSaveData& _D)
{
    _D.m_strPlayerName = "Daisy";
    _D.m_uReserved = 0xA1B2C3D4u;
    SSavedLevel First;
    First.m_uKey = 0x11111111u;
    First.m_Normal = {3, 1, 2, 40, 500, 60, 440, 123456789012ull, 9};
    First.m_Veteran = {1, 0, 1, 41, 501, 61, 441, 987654321ull, 7};
    SSavedLevel Second;
    Second.m_uKey = 0x22222222u;
    Second.m_Normal.m_uPlayedCount = 65535;
    _D.m_Levels = {First, Second};
    _D.m_UnlockedAchievements = {0xDEADBEEFu, 7u};
    _D.m_uTotalTime = 0x0102030405060708ull;
    _D.m_Statistics = {11, 12, 13, 14, 15, 16, 17, 18, 1ull << 40, 1ull << 41, 1ull << 42, 99};
    _D.m_fMusicVolume = 0.25f;
    _D.m_fEffectsVolume = 0.75f;
    _D.m_bVeteranMode = true;
}

// Leaves out m_bDamaged, which the tests check on its own. The volumes are compared with ==, so a
// record holding NaN is not even equal to itself.
bool SameContent(const CTDSaveData& _A, const CTDSaveData& _B)
{
    return _A.m_strPlayerName == _B.m_strPlayerName && _A.m_uReserved == _B.m_uReserved &&
           _A.m_Levels == _B.m_Levels && _A.m_UnlockedAchievements == _B.m_UnlockedAchievements &&
           _A.m_uTotalTime == _B.m_uTotalTime && _A.m_Statistics == _B.m_Statistics &&
           _A.m_fMusicVolume == _B.m_fMusicVolume && _A.m_fEffectsVolume == _B.m_fEffectsVolume &&
           _A.m_bVeteranMode == _B.m_bVeteranMode;
}

// Registers the save format's loader and saver for each test. Load() and Save() work on whole
// files in memory, header included, and File() wraps a hand-built body in the same kind of header.
class SaveFile : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the first use of Manager() and torn down after the
        // last.
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetSaveFileLoaderRows()));
        ASSERT_TRUE(Manager().GetSaverManager()->Register(TD::GetSaveFileSaverRows()));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the manager is still there.
        EXPECT_TRUE(Manager().GetSaverManager()->Unregister(TD::GetSaveFileSaverRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetSaveFileLoaderRows()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // The whole file: the binary header of that version, then the body.
    static std::string File(const std::string& _strBody,
                            uint16_t _uVersion = TD::SaveFormat::Version)
    {
        Engine::CResourceInfo Info(Engine::ResourceEncoding::Binary, "bhs", "tyxsave", _uVersion,
                                   true, nullptr, nullptr);
        const Base::CBuffer Bytes = LoaderFixtures::MakeFile(Info, _strBody);
        // The size is passed along because the bytes contain zeroes, at which a plain C string
        // would end.
        return std::string(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.GetSize());
    }
    // The name becomes part of the resource's name, so a test that loads several files passes a
    // different one for each.
    Engine::CTypedResourceHandle<CTDSaveData> Load(const std::string& _strFile,
                                                   const std::string& _strName = "a")
    {
        // The reader is given a pointer to this buffer, so the buffer has to outlive it.
        Base::CBuffer Data(_strFile.data(), _strFile.size());
        Base::CStreamReader Reader(&Data);
        const std::string strName = "Saves/" + _strName + ".bhstyxsave";
        return Manager().LoadResourceFromStream(strName, Base::CFileName(strName), Reader,
                                                Base::CCRCString("bhstyxsave"),
                                                static_cast<uint32_t>(Data.GetSize()));
    }
    std::string Save(const Engine::CResourceHandle& _Record)
    {
        Base::CBuffer Data;
        {
            // The inner block ends the writer's life before Data is read, so whatever its
            // destructor still does is done by then.
            Base::CStreamWriter Writer(&Data);
            Manager().SaveResourceToStream(_Record, Writer, Base::CCRCString("bhstyxsave"));
        }
        return std::string(reinterpret_cast<const char*>(Data.GetData()), Data.GetSize());
    }
    // Asks the manager for a record by name, without reading a file.
    Engine::CTypedResourceHandle<CTDSaveData> MakeRecord(const std::string& _strName)
    {
        return Manager().GetNamedResource<CTDSaveData>(_strName);
    }
};

TEST_F(SaveFile, RecordsAreWrittenChunkByChunkAndReadBackWhole)
{
    struct SCase
    {
        const char* m_szWhat;
        bool m_bFull;
    };
    // The new record covers the empty lists: its level and achievement chunks are written with no
    // children.
    for (const SCase Case : {SCase{"a full record", true}, SCase{"a new record", false}})
    {
        Engine::CTypedResourceHandle<CTDSaveData> Record =
            MakeRecord(std::string("made ") + Case.m_szWhat);
        if (Case.m_bFull)
            FillRecord(*Record);
        const std::string strFile = Save(Record);
        // Compares every byte, header included, with the file built by hand.
        EXPECT_EQ(strFile, File(Document(Parts(*Record, 2)))) << Case.m_szWhat;

        Engine::CTypedResourceHandle<CTDSaveData> Back = Load(strFile, Case.m_szWhat);
        ASSERT_NE(Back.Get(), nullptr);
        EXPECT_TRUE(SameContent(*Back, *Record)) << Case.m_szWhat;
        EXPECT_FALSE(Back->m_bDamaged) << Case.m_szWhat;
        // Saving the loaded record again also covers what SameContent() does not compare.
        EXPECT_EQ(Save(Back), strFile) << Case.m_szWhat;
    }
}

TEST_F(SaveFile, AVersionOneFileHasNoVeteranResultsNorSwitch)
{
    // FillRecord() sets veteran results and the veteran switch, and Parts() leaves both out for
    // version 1. Whatever the loaded record holds for them cannot come from the file.
    CTDSaveData Written;
    FillRecord(Written);
    TestSupport::CLogRecorder Log;
    Engine::CTypedResourceHandle<CTDSaveData> Back = Load(File(Document(Parts(Written, 1)), 1));
    ASSERT_NE(Back.Get(), nullptr);
    ASSERT_EQ(Back->m_Levels.size(), 2u);
    for (const SSavedLevel& Level : Back->m_Levels)
        EXPECT_EQ(Level.m_Veteran, SLevelResults());
    EXPECT_EQ(Back->m_Levels[0].m_Normal, Written.m_Levels[0].m_Normal);
    // The written record has the switch on, so false here is the value for a file that does not
    // carry it.
    EXPECT_FALSE(Back->m_bVeteranMode);
    EXPECT_EQ(Back->m_fMusicVolume, 0.25f);
    EXPECT_FALSE(Back->m_bDamaged);
    // The version 1 payloads are shorter. A reader that asked for the version 2 fields anyway
    // would run past their end, which the log tells as "EOS".
    EXPECT_FALSE(Log.Contains("EOS"));
}

TEST_F(SaveFile, TheSecondTimpValueWins)
{
    CTDSaveData Written;
    FillRecord(Written);
    SDocumentParts P = Parts(Written, 2);
    // The Timp chunk says 5 and the statistics say 6. Both chunks carry a correct CRC, so neither
    // is refused and only the order of reading decides.
    P.m_strTimp = Chunk(TD::SaveChunk::Timp, Bytes(uint32_t(5)));
    P.m_strStatistics = Chunk(TD::SaveChunk::Statistics, Statistics(Written, 6));
    EXPECT_EQ(Load(File(Document(P)))->m_uReserved, 6u);
}

TEST_F(SaveFile, AchievementPayloadsAreIgnoredAndRepeatedLevelsKept)
{
    CTDSaveData Written;
    FillRecord(Written);
    // The third entry has the key of the first but 77 wins, so a reader that merged entries by key
    // would give two levels or lose the 77.
    Written.m_Levels.push_back(Written.m_Levels[0]);
    Written.m_Levels.back().m_Normal.m_uWonCount = 77;
    SDocumentParts P = Parts(Written, 2);
    // The chunk has a correct size and CRC. Only the presence of a payload is unusual, and that
    // alone must not mark the save as damaged.
    P.m_strAchievements =
        Chunk(TD::SaveChunk::Achievements, "", {Chunk(1, "payload"), Chunk(2, "")});
    Engine::CTypedResourceHandle<CTDSaveData> Back = Load(File(Document(P)));
    EXPECT_EQ(Back->m_UnlockedAchievements, (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(Back->m_Levels.size(), 3u);
    EXPECT_EQ(Back->m_Levels[2].m_uKey, Back->m_Levels[0].m_uKey);
    EXPECT_EQ(Back->m_Levels[2].m_Normal.m_uWonCount, 77u);
    EXPECT_FALSE(Back->m_bDamaged);
}

TEST_F(SaveFile, ReadingIntoALoadedRecordDoesNotDoubleIt)
{
    CTDSaveData Written;
    FillRecord(Written);
    const std::string strFile = File(Document(Parts(Written, 2)));
    Engine::CTypedResourceHandle<CTDSaveData> Record = Load(strFile);
    Engine::CResourceInfo* pInfo =
        Manager().GetLoaderManager()->FindInfo(Base::CCRCString("bhstyxsave"));
    Base::CBuffer Data(strFile.data(), strFile.size());
    Base::CStreamReader Reader(&Data);
    // The loader is called directly so that the same record object is filled a second time.
    pInfo->m_pLoader->LoadResource(Record, Base::CFileName("again.bhstyxsave"), Reader, pInfo,
                                   Engine::ResourceCheck::CheckHeader, Base::CCRC32::Null(),
                                   static_cast<uint32_t>(Data.GetSize()));
    // The file holds two levels and two achievements. A reader that appended without clearing the
    // lists first would leave four of each.
    EXPECT_TRUE(SameContent(*Record, Written));
}

TEST_F(SaveFile, EachDamagedChunkIsReportedAndTheOthersRead)
{
    CTDSaveData Written;
    FillRecord(Written);
    struct SCase
    {
        // A pointer to member picks the chunk to break, so one loop body serves all six.
        std::string SDocumentParts::*m_pPart;
        const char* m_szReport;
    };
    // The reports are the text of the reader's own checks and must match its spelling. The name
    // and Timp checks read the same, so for those two the log alone does not tell which chunk
    // failed.
    const SCase kCases[] = {
        {&SDocumentParts::m_strName, "pChunk && pChunk->IsValid()"},
        {&SDocumentParts::m_strTimp, "pChunk && pChunk->IsValid()"},
        {&SDocumentParts::m_strLevels, "pLvlsChunk && pLvlsChunk->IsValid()"},
        {&SDocumentParts::m_strAchievements, "pAchivementsChunk && pAchivementsChunk->IsValid()"},
        {&SDocumentParts::m_strOptions, "pOptionChunk && pOptionChunk->IsValid()"},
        {&SDocumentParts::m_strStatistics, "pStatChunk && pStatChunk->IsValid()"},
    };
    // Counts on through both loops, so the twelve loads are named damaged0 to damaged11.
    int iCase = 0;
    for (const SCase& Case : kCases)
    {
        for (bool bMissing : {true, false})
        {
            SDocumentParts P = Parts(Written, 2);
            // A reference, so the edits below change the document. Byte 12 is where the CRC
            // starts, after three 4-byte fields, and XOR with a non-zero value always changes it.
            // Sizes and payload stay as they were, so the chunks behind it can still be found.
            std::string& strPart = P.*Case.m_pPart;
            if (bMissing)
                strPart.clear();
            else
                strPart[12] = static_cast<char>(strPart[12] ^ 0x5A); // the recorded CRC
            TestSupport::CLogRecorder Log;
            Engine::CTypedResourceHandle<CTDSaveData> Back =
                Load(File(Document(P)), "damaged" + std::to_string(iCase++));
            const std::string strWhat =
                Case.m_szReport + std::string(bMissing ? " missing" : " flipped");
            ASSERT_NE(Back.Get(), nullptr) << strWhat;
            EXPECT_TRUE(Log.Contains(Case.m_szReport)) << strWhat;
            EXPECT_TRUE(Back->m_bDamaged) << strWhat;
            // What the other chunks hold is there.
            if (Case.m_pPart != &SDocumentParts::m_strName)
            {
                EXPECT_EQ(Back->m_strPlayerName, "Daisy") << strWhat;
            }
            if (Case.m_pPart != &SDocumentParts::m_strStatistics)
            {
                EXPECT_EQ(Back->m_Statistics, Written.m_Statistics) << strWhat;
            }
            if (Case.m_pPart != &SDocumentParts::m_strLevels)
            {
                EXPECT_EQ(Back->m_Levels, Written.m_Levels) << strWhat;
            }
        }
    }
}

TEST_F(SaveFile, AShortPayloadReadsZeroesAndIsReported)
{
    // The payload built below is six bytes long: four for the first value, then two of the zapping
    // time. Its CRC is computed over those six bytes, so the chunk passes its check and only the
    // reading of the fields runs short.
    CTDSaveData Written;
    FillRecord(Written);
    SDocumentParts P = Parts(Written, 2);
    // The zapping time and the rest are cut off.
    P.m_strStatistics = Chunk(TD::SaveChunk::Statistics, Bytes(uint32_t(8)) + "\x01\x02");
    TestSupport::CLogRecorder Log;
    Engine::CTypedResourceHandle<CTDSaveData> Back = Load(File(Document(P)));
    EXPECT_TRUE(Log.Contains("EOS"));
    // What stood before the cut is kept. The last two fields of the block, checked below, read as
    // zero.
    EXPECT_EQ(Back->m_uReserved, 8u);
    EXPECT_EQ(Back->m_Statistics.m_uBestBombCount, 0u);
    EXPECT_EQ(Back->m_uTotalTime, 0u);
    EXPECT_TRUE(Back->m_bDamaged);
}

// A volume that is no number would reach the mixer: the save is damaged, and
// reads as far as it goes with the volume of a new record.
TEST_F(SaveFile, AVolumeThatIsNoNumberIsReportedAndANewRecordsTaken)
{
    const struct
    {
        // Selects the volume under test, both for breaking it in the written record and for
        // checking it in the loaded one.
        float CTDSaveData::*m_pVolume;
        const char* m_szKey;
        float m_fValue;
    } kCases[] = {
        {&CTDSaveData::m_fMusicVolume, "MusicVolume", NAN},
        {&CTDSaveData::m_fEffectsVolume, "EffectsVolume", INFINITY},
        {&CTDSaveData::m_fEffectsVolume, "EffectsVolume", -INFINITY},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szKey);
        CTDSaveData Written;
        FillRecord(Written);
        // Parts() copies the float's bytes and computes the CRC over them, so the chunk is valid
        // and only the value is wrong.
        Written.*Case.m_pVolume = Case.m_fValue;
        TestSupport::CLogRecorder Log;
        // The index comes from the distance to the start of the array. This works because Case is
        // a reference into kCases and would not with a copy.
        const std::string strName = "volume" + std::to_string(&Case - kCases);
        Engine::CTypedResourceHandle<CTDSaveData> Back = Load(File(Document(Parts(Written, 2))), strName);
        ASSERT_NE(Back.Get(), nullptr);
        EXPECT_TRUE(Back->m_bDamaged);
        EXPECT_TRUE(Log.Contains(strName + ".bhstyxsave: \"" + Case.m_szKey + "\" needs a finite number"));
        // NaN differs from everything, itself included, so the expected volume has to be put into
        // Written before the whole records are compared.
        EXPECT_EQ((*Back).*Case.m_pVolume, CTDSaveData::DefaultVolume);
        // The rest is read.
        Written.*Case.m_pVolume = CTDSaveData::DefaultVolume;
        EXPECT_TRUE(SameContent(*Back, Written));
    }
}

TEST_F(SaveFile, OnlyVersionsOneAndTwoAreRead)
{
    CTDSaveData Written;
    FillRecord(Written);
    // 0 and 3 lie just outside the range that is read, and 0xFFFF is the largest version the field
    // can hold. The body is a correct version 2 document each time, so only the header's number
    // can cause the refusal.
    for (uint16_t uVersion : {0, 3, 0xFFFF})
    {
        TestSupport::CLogRecorder Log;
        EXPECT_THROW(
            Load(File(Document(Parts(Written, 2)), uVersion), "v" + std::to_string(uVersion)),
            Base::CException)
            << uVersion;
        EXPECT_TRUE(Log.Contains("Unsupported save version " + std::to_string(uVersion)))
            << uVersion;
    }
}

TEST_F(SaveFile, DeepNestingIsRefusedNotFollowed)
{
    CTDSaveData Written;
    FillRecord(Written);
    // The result is a chain of 401 chunks, each 16 bytes of header around the next, 6416 bytes in
    // all. Every size and CRC in it is right, so the depth is the only reason to refuse it.
    std::string strNested = Chunk(1, "");
    for (int i = 0; i < 400; ++i)
        strNested = Chunk(2, "", {strNested});
    SDocumentParts P = Parts(Written, 2);
    P.m_strLevels = Chunk(TD::SaveChunk::Levels, "", {strNested});
    TestSupport::CLogRecorder Log;
    Engine::CTypedResourceHandle<CTDSaveData> Back = Load(File(Document(P)));
    ASSERT_NE(Back.Get(), nullptr);
    EXPECT_TRUE(Back->m_bDamaged);
    // The name stands before the levels in the document and the statistics after them, so reading
    // went on past the refused chunk.
    EXPECT_EQ(Back->m_strPlayerName, "Daisy");
    EXPECT_EQ(Back->m_Statistics, Written.m_Statistics);
}

TEST_F(SaveFile, ABadHeaderRefusesTheFile)
{
    CTDSaveData Written;
    FillRecord(Written);
    std::string strFile = File(Document(Parts(Written, 2)));
    // A wrong first byte spoils the header. Unlike a damaged chunk, this gives an exception and
    // not a record marked as damaged.
    strFile[0] = 'X';
    EXPECT_THROW(Load(strFile), Base::CException);
}
} // namespace

namespace
{
// A file that cannot be opened gives an empty string, which equals none of the seeds, since each
// begins with a version byte.
std::string ReadBytes(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

// The save target's corpus is the saver's own files: a version byte, then
// the body. OSTRAVEL_WRITE_SAVE_SEEDS=1 writes them again.
TEST_F(SaveFile, FuzzSeedsAreTheSaversFiles)
{
    Game::CAchievementManager Achievements;
    Engine::CTypedResourceHandle<CTDSaveData> Full = MakeRecord("seed full");
    FillRecord(*Full);
    const char* const kLevels[] = {"Data/L/S1.ahslevel", "Data/L/S3.ahslevel"};
    // Fills in keys computed from level file names. FillRecord() made exactly two levels, so a
    // third name in kLevels would index past the end of m_Levels.
    for (size_t i = 0; i < std::size(kLevels); ++i)
    {
        const Base::CString strName = Base::CFileName(kLevels[i]).GetFullFileName();
        Full->m_Levels[i].m_uKey = Base::CCRC32::Compute(strName.data(), strName.size());
    }
    Full->m_UnlockedAchievements = {Achievements.CreateAchievement("FirstWin")->GetID(),
                                    Achievements.CreateAchievement("Moon")->GetID()};
    // The file header is cut off, because a seed carries its version in a single leading byte
    // instead.
    const std::string strFull = Save(Full).substr(Engine::CResourceFileHeader::BinarySize);
    const std::string strEmpty =
        Save(MakeRecord("seed empty")).substr(Engine::CResourceFileHeader::BinarySize);
    // A volume that is no number, which a load reports.
    Engine::CTypedResourceHandle<CTDSaveData> NoVolume = MakeRecord("seed no volume");
    FillRecord(*NoVolume);
    NoVolume->m_fMusicVolume = NAN;
    const std::string strNoVolume = Save(NoVolume).substr(Engine::CResourceFileHeader::BinarySize);
    // The version 1 body is built by Parts(), since Save() writes the current version. The other
    // three are the saver's own bytes.
    const std::pair<const char*, std::string> kSeeds[] = {
        {"seed-empty", std::string(1, '\x02') + strEmpty},
        {"seed-full", std::string(1, '\x02') + strFull},
        {"seed-version1", std::string(1, '\x01') + Document(Parts(*Full, 1))},
        {"seed-no-volume", std::string(1, '\x02') + strNoVolume},
    };
    const std::string strFolder =
        std::string(OSTRAVEL_TEST_FIXTURES) + "/../../fuzz/corpus/save_file/";
    // Only the exact value "1" rewrites the files. With the variable unset or set to anything
    // else, the test just compares.
    const char* szWrite = std::getenv("OSTRAVEL_WRITE_SAVE_SEEDS");
    for (const auto& Seed : kSeeds)
    {
        if (szWrite != nullptr && std::string(szWrite) == "1")
            std::ofstream(strFolder + Seed.first, std::ios::binary | std::ios::trunc)
                << Seed.second;
        // Reads the file back in a writing run too. Comparing inside EXPECT_TRUE makes a failure
        // print the seed's name and not the binary content.
        EXPECT_TRUE(ReadBytes(strFolder + Seed.first) == Seed.second) << Seed.first;
    }
}
} // namespace
