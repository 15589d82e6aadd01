/*
 * Takes a table that pairs file-name keys with data CRCs through saving, loading and lookup. The
 * fixture finds one loader and one saver in the engine's registries, and its Save and Load helpers
 * pass the file between them as a buffer, header and chunk tree included. Well-formed tables must
 * come back with the same entries, and names are kept and written only while there is one for each
 * entry. Chunks that are merely odd add nothing or are reported, while a chunk tree that does not
 * hold together must throw.
 */
#include "engine/resources/formats/MasterFileData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/File.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/BhsMasterFileLoader.h"
#include "engine/resources/formats/BhsMasterFileSaver.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CMasterFileData;
using Engine::CTypedResourceHandle;

namespace
{
// A small data tree: each file's name and the CRC of its data.
const struct
{
    const char* m_szName;
    // Stands for the file's contents: the table gets only its CRC, worked out by CrcOf.
    const char* m_szData;
} kFixtureTree[] = {
    {"Data/Materials/Grass.ahsmaterial", "material body"},
    {"Data/Animations/Cow.bhsanimation", "animation body"},
    {"Data/Sounds/Moo.wav", "RIFF...."},
};

// The zero that ends the string is left out of the CRC, so "material body" counts as 13 bytes.
Base::CCRC32 CrcOf(const char* _szText)
{
    return Base::CCRC32(_szText, std::char_traits<char>::length(_szText));
}

// Holds the registries and the two type entries the tests work through. A fatal failure in SetUp
// keeps the test body from running, so the tests use both info pointers without checking them
// again.
class MasterFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Loaders.Init());
        ASSERT_TRUE(m_Savers.Init());
        m_pLoaderInfo = m_Loaders.FindInfo(Base::CCRCString("bhsmasterfile"));
        m_pSaverInfo = m_Savers.FindInfo(Base::CCRCString("bhsmasterfile"));
        ASSERT_NE(m_pLoaderInfo, nullptr);
        ASSERT_NE(m_pSaverInfo, nullptr);
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp. GoogleTest calls this even after a failed assertion
        // there, so a Shutdown can also follow an Init that failed or was not reached.
        m_Savers.Shutdown();
        m_Loaders.Shutdown();
    }

    CTypedResourceHandle<CMasterFileData> Create(const char* _szName)
    {
        return m_pLoaderInfo->m_pLoader->CreateResource(_szName);
    }

    // A master file with the fixture tree's entries, names included.
    CTypedResourceHandle<CMasterFileData> MakeFixture()
    {
        CTypedResourceHandle<CMasterFileData> Data = Create("Fixture.bhsmasterfile");
        for (const auto& File : kFixtureTree)
        {
            // Entry and name are added in the same turn of the loop, which keeps name i beside
            // entry i. The tests that compare by index rely on that order.
            Data->AddEntry(CMasterFileData::GetNameKey(File.m_szName), CrcOf(File.m_szData));
            Data->AddName(File.m_szName);
        }
        return Data;
    }

    // Returns the whole file, header and body. The CRC from SaveResource covers the body alone; a
    // test that wants to compare it passes _pCrc.
    Base::CBuffer Save(const Engine::CResourceHandle& _Data, Base::CCRC32* _pCrc = nullptr)
    {
        Base::CBuffer File;
        Base::CStreamWriter Writer(&File);
        const Base::CCRC32 Crc = m_pSaverInfo->m_pSaver->SaveResource(_Data, Writer, *m_pSaverInfo);
        if (_pCrc != nullptr)
            *_pCrc = Crc;
        return File;
    }

    CTypedResourceHandle<CMasterFileData> Load(const Base::CBuffer& _File, const char* _szName)
    {
        Base::CBuffer File = _File;
        Base::CStreamReader Reader(&File);
        CTypedResourceHandle<CMasterFileData> Data = Create(_szName);
        // A refused file leaves through an exception here, so the caller gets a handle only when
        // the load went through.
        m_pLoaderInfo->m_pLoader->LoadResource(Data, _szName, Reader, m_pLoaderInfo,
                                                Engine::ResourceCheck::UseMasterFile,
                                                Base::CCRC32::Null(), 0);
        return Data;
    }

    // The body of a master file from hand-made chunks.
    Base::CBuffer FileWithChunks(const std::vector<std::pair<uint32_t, std::string>>& _Chunks)
    {
        // The document builds the chunk headers itself, so a case made this way is odd only in
        // which chunks it has and what bytes they hold. MakeFile then puts the file header in
        // front.
        Engine::CBhsDocument Document;
        for (const auto& [Id, strData] : _Chunks)
        {
            Engine::CBhsChunk* pChunk = Document.GetRoot()->AddChild(Id);
            pChunk->GetWriter().WriteBytes(strData.data(), static_cast<uint32_t>(strData.size()));
        }
        Base::CBuffer Body;
        {
            // This scope closes before Body is read below, so nothing the writer does on
            // destruction comes too late.
            Base::CStreamWriter Writer(&Body);
            Document.Write(Writer);
        }
        return LoaderFixtures::MakeFile(*m_pLoaderInfo, std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize()));
    }

    // Declared before the managers, so by C++ member order it is built before them and destroyed
    // after them.
    LoaderFixtures::CTestApplication m_App;
    Engine::CResourceLoaderManager m_Loaders;
    Engine::CResourceSaverManager m_Savers;
    Engine::CResourceInfo* m_pLoaderInfo = nullptr;
    Engine::CResourceInfo* m_pSaverInfo = nullptr;
};

// One row of the CRC table: four bytes of key, then four of CRC, in the machine's own byte order.
// The length of 8 is given because a word may hold zero bytes, as the CRC 5 does.
std::string Pair(uint32_t _uKey, uint32_t _uCrc)
{
    const uint32_t Words[2] = {_uKey, _uCrc};
    return std::string(reinterpret_cast<const char*>(Words), 8);
}
} // namespace

TEST_F(MasterFileTest, EngineRegistriesKnowTheMasterFileType)
{
    EXPECT_TRUE(m_pLoaderInfo->m_bHasHeader);
    EXPECT_EQ(m_pLoaderInfo->m_Encoding, Engine::ResourceEncoding::Binary);
    EXPECT_TRUE(m_pLoaderInfo->m_pLoader->IsTypeOf(Engine::CBhsMasterFileLoader::GetStaticType()));
    EXPECT_TRUE(m_pSaverInfo->m_pSaver->IsTypeOf(Engine::CBhsMasterFileSaver::GetStaticType()));
}

TEST_F(MasterFileTest, SavedFixtureReadsBackWithKeysCrcsAndNamesInOrder)
{
    CTypedResourceHandle<CMasterFileData> Saved = MakeFixture();
    Base::CCRC32 BodyCrc;
    const Base::CBuffer File = Save(Saved, &BodyCrc);

    // Binary header "bhs" "masterfile", then the tree; the returned CRC is the body's.
    ASSERT_GT(File.GetSize(), Engine::CResourceFileHeader::BinarySize);
    // The 13 bytes are the 3 of the magic, the 4 of the zero-padded signature and the first 6 of
    // the type name. The length is explicit because the text goes on past a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(File.GetData()), 13), std::string("ZRBbhs\0masterf", 13));
    EXPECT_EQ(BodyCrc, Base::CCRC32(File.GetData() + Engine::CResourceFileHeader::BinarySize,
                                    File.GetSize() - Engine::CResourceFileHeader::BinarySize));

    CTypedResourceHandle<CMasterFileData> Back = Load(File, "Data/MasterFile.bhsmasterfile");
    // Fatal, since the loop below reads by index and would run past the end of a shorter table.
    ASSERT_EQ(Back->GetEntryCount(), std::size(kFixtureTree));
    ASSERT_TRUE(Back->HasNames());
    for (size_t i = 0; i < std::size(kFixtureTree); ++i)
    {
        SCOPED_TRACE(kFixtureTree[i].m_szName);
        EXPECT_EQ(Back->GetNameKey(i), Saved->GetNameKey(i));
        EXPECT_EQ(Back->GetEntryCRC(i), CrcOf(kFixtureTree[i].m_szData));
        EXPECT_EQ(Back->GetNames()[i], Base::CFileName(kFixtureTree[i].m_szName));
        EXPECT_EQ(Back->GetCRC(kFixtureTree[i].m_szName), CrcOf(kFixtureTree[i].m_szData));
    }
    // Saved again, the same bytes.
    EXPECT_TRUE(Save(Back) == File);
}

TEST_F(MasterFileTest, LookupsAreByTheExactFullName)
{
    CTypedResourceHandle<CMasterFileData> Data = MakeFixture();
    const Base::CCRC32 Grass = CrcOf("material body");
    // Both separators spell one file name; letter case is not folded.
    EXPECT_EQ(Data->GetCRC("Data\\Materials\\Grass.ahsmaterial"), Grass);
    EXPECT_TRUE(Data->GetCRC("data/materials/grass.ahsmaterial").IsNull());
    EXPECT_TRUE(Data->GetCRC("Data/Materials/Grass.ahsmaterials").IsNull());
    EXPECT_TRUE(Data->GetCRC("Materials/Grass.ahsmaterial").IsNull());

    // The first of two entries with one key wins.
    Data->AddEntry(CMasterFileData::GetNameKey("Data/Sounds/Moo.wav"), Base::CCRC32(42));
    EXPECT_EQ(Data->GetCRC("Data/Sounds/Moo.wav"), CrcOf("RIFF...."));
}

TEST_F(MasterFileTest, SetCrcReplacesOrAppendsAndDropsTheNamesFromTheNextSave)
{
    CTypedResourceHandle<CMasterFileData> Data = MakeFixture();
    Data->SetCRC("Data/Materials/Grass.ahsmaterial", Base::CCRC32(7));
    EXPECT_EQ(Data->GetEntryCount(), 3u);
    EXPECT_EQ(Data->GetCRC("Data/Materials/Grass.ahsmaterial").GetValue(), 7u);
    EXPECT_TRUE(Data->HasNames());

    // An unknown name is appended by its key, without a name beside it. That leaves 4 entries
    // against 3 names, so the next save writes no names at all.
    Data->SetCRC("Data/Levels/New.ahslevel", Base::CCRC32(8));
    EXPECT_EQ(Data->GetEntryCount(), 4u);
    EXPECT_EQ(Data->GetCRC("Data/Levels/New.ahslevel").GetValue(), 8u);

    // The saved tree: "CRCS" one entry longer, no "NMES".
    Base::CBuffer File = Save(Data);
    Base::CStreamReader Reader(&File);
    Reader.Skip(Engine::CResourceFileHeader::BinarySize);
    Engine::CBhsDocument Document;
    Document.Read(Reader);
    Engine::CBhsChunk* pCRCs = Document.GetRoot()->FindChild(Engine::MasterFileChunk::CRCs);
    ASSERT_NE(pCRCs, nullptr);
    EXPECT_EQ(pCRCs->GetDataSize(), 4u * 8u);
    EXPECT_EQ(Document.GetRoot()->FindChild(Engine::MasterFileChunk::Names), nullptr);

    CTypedResourceHandle<CMasterFileData> Back = Load(File, "Back.bhsmasterfile");
    EXPECT_EQ(Back->GetEntryCount(), 4u);
    EXPECT_TRUE(Back->GetNames().IsEmpty());
    EXPECT_EQ(Back->GetCRC("Data/Levels/New.ahslevel").GetValue(), 8u);
}

TEST_F(MasterFileTest, EmptyTableSavesAnEmptyCrcChunkAndNamesThatMatch)
{
    CTypedResourceHandle<CMasterFileData> Data = Create("Empty.bhsmasterfile");
    // The 48 bytes expected after the file header are three chunk headers of 16 bytes each, with
    // no data behind them.
    Base::CBuffer File = Save(Data);
    // Root, an empty "CRCS" and (zero names for zero keys) an empty "NMES".
    EXPECT_EQ(File.GetSize(), Engine::CResourceFileHeader::BinarySize + 48u);
    CTypedResourceHandle<CMasterFileData> Back = Load(File, "Back.bhsmasterfile");
    EXPECT_EQ(Back->GetEntryCount(), 0u);
    EXPECT_TRUE(Back->GetCRC("Data/Anything.png").IsNull());
}

// Hand-made tables: what each contributes, and whether it is reported.
TEST_F(MasterFileTest, DamagedOrOddChunksContributeNothing)
{
    const uint32_t uKey = CMasterFileData::GetNameKey("Data/a.png").GetValue();
    // Each case lists its chunks as pairs of id and raw data, then what the load must keep. The 22
    // bytes of names are two of 10 characters, each with its closing zero.
    const struct
    {
        const char* m_szName;
        std::vector<std::pair<uint32_t, std::string>> m_Chunks;
        size_t m_Entries;
        size_t m_Names;
        // Of these cases, only the name that breaks off before its closing zero is reported. It is
        // kept all the same, and the entry beside it still answers lookups.
        bool m_bReported;
    } kCases[] = {
        {"empty CRCS", {{Engine::MasterFileChunk::CRCs, ""}}, 0, 0, false},
        {"no chunks", {}, 0, 0, false},
        {"other chunks only", {{Engine::MakeChunkID("XTRA"), Pair(uKey, 5)}}, 0, 0, false},
        {"names only",
         {{Engine::MasterFileChunk::Names, std::string("Data\\a.png\0Data\\b.png\0", 22)}}, 0, 0, false},
        {"names without the last zero",
         {{Engine::MasterFileChunk::CRCs, Pair(uKey, 5)},
          {Engine::MasterFileChunk::Names, std::string("Data\\a.png")}},
         1, 1, true},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<CMasterFileData> Back = Load(FileWithChunks(Case.m_Chunks), "Odd.bhsmasterfile");
        EXPECT_EQ(Back->GetEntryCount(), Case.m_Entries);
        EXPECT_EQ(Back->GetNames().GetSize(), Case.m_Names);
        EXPECT_EQ(Reports.GetCount() > 0, Case.m_bReported);
        if (Case.m_Entries == 1)
        {
            EXPECT_EQ(Back->GetCRC("Data/a.png").GetValue(), 5u);
        }
    }
}

// Names are kept only as one per entry: names that stand for no entry (a
// table without them, or more names than entries) name nothing, must not be
// written beside the entries a later save adds, and cost no memory for each.
TEST_F(MasterFileTest, NamesThatMatchNoEntryAreDroppedAndNeverSavedWithLaterOnes)
{
    const uint32_t uKey = CMasterFileData::GetNameKey("Data/a.png").GetValue();
    CTypedResourceHandle<CMasterFileData> Data = Load(
        FileWithChunks({{Engine::MasterFileChunk::Names, std::string("Data\\a.png\0Data\\b.png\0", 22)}}),
        "NamesOnly.bhsmasterfile");
    EXPECT_EQ(Data->GetNames().GetSize(), 0u);
    // Two entries are added because the file held two names. Had those been kept, the counts would
    // match, 2 and 2, and the save would write a.png and b.png as the names of x.png and y.png.
    Data->SetCRC("Data/x.png", Base::CCRC32(1));
    Data->SetCRC("Data/y.png", Base::CCRC32(2));
    CTypedResourceHandle<CMasterFileData> Back = Load(Save(Data), "Back.bhsmasterfile");
    EXPECT_EQ(Back->GetEntryCount(), 2u);
    EXPECT_TRUE(Back->GetNames().IsEmpty());

    // A megabyte of empty names beside one entry.
    CTypedResourceHandle<CMasterFileData> Flood =
        Load(FileWithChunks({{Engine::MasterFileChunk::CRCs, Pair(uKey, 5)},
                             {Engine::MasterFileChunk::Names, std::string(1u << 20, '\0')}}),
             "Flood.bhsmasterfile");
    // The 2^20 zero bytes spell 1,048,576 empty names. That is not one per entry, so they are
    // dropped while the entry itself stays.
    EXPECT_EQ(Flood->GetEntryCount(), 1u);
    EXPECT_EQ(Flood->GetNames().GetSize(), 0u);
    EXPECT_EQ(Flood->GetCRC("Data/a.png").GetValue(), 5u);
}

// The master file is what tells a changed file: one whose chunk tree does
// not hold together would leave every file unchecked, so it is refused,
// naming it, though its header and data CRCs are right.
TEST_F(MasterFileTest, AMasterFileWhoseChunkTreeLiesIsRefusedNamingIt)
{
    auto Word = [](uint32_t _uValue) { return std::string(reinterpret_cast<const char*>(&_uValue), 4); };
    // Sixteen bytes: id, size, number of children and CRC. The size counts all that follows the
    // header, the children's headers included, so a root around a table of one pair states 24: 16
    // for the table's header and 8 for the pair. Chunks that only hold others get 0 as their CRC
    // here.
    auto ChunkHeader = [&](uint32_t _uId, uint32_t _uSize, uint32_t _uCount, uint32_t _uCrc) {
        return Word(_uId) + Word(_uSize) + Word(_uCount) + Word(_uCrc);
    };
    const std::string strPair = Pair(CMasterFileData::GetNameKey("Data/a.png").GetValue(), 5);
    // The right CRC for the 8 bytes of the pair, so the first two files below are wrong in
    // structure and not in their data. The first claims 0x7FFFFFFF bytes where 8 follow.
    const uint32_t uPairCrc = Base::CCRC32(strPair.data(), strPair.size()).GetValue();
    auto File = [&](const std::string& _strBody) { return LoaderFixtures::MakeFile(*m_pLoaderInfo, _strBody); };

    // The CRC table claiming far more than the file holds.
    const std::string strLongTable = ChunkHeader(Engine::CBhsDocument::RootID, 24, 1, 0) +
                                     ChunkHeader(Engine::MasterFileChunk::CRCs, 0x7FFFFFFF, 0, uPairCrc) + strPair;
    // 100,000 chunks each inside the one before, the table innermost.
    const uint32_t uNested = 100000;
    // The sizes shrink by 16 a level: 1,600,024 in the root, 1,600,008 in the first nested chunk
    // and 24 in the last. Each agrees with what follows it, so the depth alone must get the file
    // refused, and without using up the stack.
    std::string strNested = ChunkHeader(Engine::CBhsDocument::RootID, uNested * 16 + 24, 1, 0);
    for (uint32_t i = 0; i < uNested; ++i)
        strNested += ChunkHeader(Engine::MakeChunkID("NEST"), (uNested - i - 1) * 16 + 24, 1, 0);
    strNested += ChunkHeader(Engine::MasterFileChunk::CRCs, 8, 0, uPairCrc) + strPair;
    // A bit flipped in the table's data, the file's own CRCs made anew.
    Base::CBuffer Saved = Save(MakeFixture());
    // Offset 33 lies past the root's 16-byte header and the table's own 16, in the second byte of
    // the first key. MakeFile works out the file's CRCs over the changed body, which leaves the
    // chunk's own CRC to catch the flip.
    Saved[Engine::CResourceFileHeader::BinarySize + 33] ^= 0x08;
    const std::string strFlipped(reinterpret_cast<const char*>(Saved.GetData()) + Engine::CResourceFileHeader::BinarySize,
                                 Saved.GetSize() - Engine::CResourceFileHeader::BinarySize);

    // The last case gets its chunk header from the document, so its tree is sound; its 12 bytes
    // are just not a whole number of 8-byte pairs.
    const struct
    {
        const char* m_szName;
        Base::CBuffer m_File;
    } kCases[] = {
        {"table longer than the file", File(strLongTable)},
        {"100000 nested chunks", File(strNested)},
        {"flipped bit in the table", File(strFlipped)},
        {"table ending inside a pair", FileWithChunks({{Engine::MasterFileChunk::CRCs, strPair + "abcd"}})},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Reports;
        try
        {
            Load(Case.m_File, "Data/Odd.bhsmasterfile");
            // Reached only when the load succeeds. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Failure)
        {
            EXPECT_NE(Failure.GetMessage().find("damaged"), std::string::npos) << Failure.GetMessage();
            EXPECT_NE(Failure.GetMessage().find("Data/Odd.bhsmasterfile"), std::string::npos) << Failure.GetMessage();
        }
    }
}

TEST_F(MasterFileTest, SavedToDiskAndLoadedByFileName)
{
    TestSupport::CTempDir Dir;
    const Base::CFileName Name(Dir.Join("Data/MasterFile.bhsmasterfile"));
    // Saving does not create folders, as the last check of this test shows, so Data has to exist
    // first.
    std::filesystem::create_directories(Dir.Join("Data"));
    CTypedResourceHandle<CMasterFileData> Saved = MakeFixture();
    const Base::CCRC32 Crc = m_pSaverInfo->m_pSaver->SaveFile(Saved, Name, *m_pSaverInfo);
    // Saves twice more, once for the address and once for the size. This holds because both
    // temporary buffers last until the statement ends and because saving an unchanged table gives
    // the same bytes each time.
    EXPECT_EQ(Crc, Base::CCRC32(Save(Saved).GetData() + Engine::CResourceFileHeader::BinarySize,
                                Save(Saved).GetSize() - Engine::CResourceFileHeader::BinarySize));

    CTypedResourceHandle<CMasterFileData> Back = Create("Data/MasterFile.bhsmasterfile");
    // Checked against itself: a master file may record its own CRC.
    m_pLoaderInfo->m_pLoader->LoadFile(Back, Name, m_pLoaderInfo, Engine::ResourceCheck::UseMasterFile, Crc);
    ASSERT_EQ(Back->GetEntryCount(), std::size(kFixtureTree));
    for (const auto& File : kFixtureTree)
        EXPECT_EQ(Back->GetCRC(File.m_szName), CrcOf(File.m_szData)) << File.m_szName;

    // A save into a folder that does not exist throws and leaves nothing behind.
    TestSupport::CAssertionRecorder Reports;
    const Base::CFileName Missing(Dir.Join("Missing/M.bhsmasterfile"));
    EXPECT_THROW(m_pSaverInfo->m_pSaver->SaveFile(Saved, Missing, *m_pSaverInfo), Base::CFileException);
    EXPECT_FALSE(std::filesystem::exists(Dir.Join("Missing")));
}
