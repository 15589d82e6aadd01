#include "engine/resources/formats/BhsDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "tests/support/TestSupport.h"

using Engine::CBhsChunk;
using Engine::CBhsDocument;
using Engine::MakeChunkID;

namespace
{
std::vector<uint8_t> Write(CBhsDocument& _Document)
{
    Base::CBuffer Buffer;
    {
        Base::CStreamWriter Writer(&Buffer);
        EXPECT_TRUE(_Document.Write(Writer));
    }
    return std::vector<uint8_t>(Buffer.GetData(), Buffer.GetData() + Buffer.GetSize());
}

void Read(CBhsDocument& _Document, const std::vector<uint8_t>& _Bytes)
{
    Base::CBuffer Buffer(_Bytes.data(), _Bytes.size());
    Base::CStreamReader Reader(&Buffer);
    EXPECT_TRUE(_Document.Read(Reader));
}

// Little-endian words followed by raw bytes, as a chunk stands in a file.
void Put32(std::vector<uint8_t>& _Bytes, uint32_t _uValue)
{
    for (int i = 0; i < 4; ++i)
        _Bytes.push_back(static_cast<uint8_t>(_uValue >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& _Bytes, const char (&_szId)[5], uint32_t _uSize,
              uint32_t _uCount, uint32_t _uCrc)
{
    Put32(_Bytes, MakeChunkID(_szId));
    Put32(_Bytes, _uSize);
    Put32(_Bytes, _uCount);
    Put32(_Bytes, _uCrc);
}

uint32_t Crc(const std::string& _strData)
{
    return Base::CCRC32::Compute(_strData.data(), _strData.size());
}

void AddLeaf(CBhsChunk* _pParent, const char (&_szId)[5], const std::string& _strData)
{
    CBhsChunk* pLeaf = _pParent->AddChild(MakeChunkID(_szId));
    pLeaf->GetWriter().WriteBytes(_strData.data(), static_cast<uint32_t>(_strData.size()));
}

std::string DataOf(CBhsChunk* _pChunk)
{
    const Base::CBuffer& Data = _pChunk->GetData();
    return std::string(reinterpret_cast<const char*>(Data.GetData()), Data.GetSize());
}

// A root with "INNR" (two leaves of 4 and 8 bytes) and a leaf "LAST".
std::vector<uint8_t> InnerChunkFile()
{
    std::vector<uint8_t> Bytes;
    PutChunk(Bytes, "Root", (16 + 44) + (16 + 3), 2, 0);
    PutChunk(Bytes, "INNR", 44, 2, 0);
    PutChunk(Bytes, "LEF4", 4, 0, Crc("abcd"));
    for (char c : std::string("abcd"))
        Bytes.push_back(static_cast<uint8_t>(c));
    PutChunk(Bytes, "LEF8", 8, 0, Crc("01234567"));
    for (char c : std::string("01234567"))
        Bytes.push_back(static_cast<uint8_t>(c));
    PutChunk(Bytes, "LAST", 3, 0, Crc("xyz"));
    for (char c : std::string("xyz"))
        Bytes.push_back(static_cast<uint8_t>(c));
    return Bytes;
}
} // namespace

TEST(BhsChunkTest, IdsArePackedWithTheFirstCharacterHighest)
{
    EXPECT_EQ(MakeChunkID("Root"), 0x526F6F74u);
    EXPECT_EQ(MakeChunkID("CRCS"), 0x43524353u);
    EXPECT_EQ(MakeChunkID("NMES"), 0x4E4D4553u);
}

TEST(BhsChunkTest, ValidityFollowsTheRecordedCrcAndSize)
{
    TestSupport::CAssertionRecorder Reports;
    CBhsChunk Empty(1, Base::CCRC32());
    EXPECT_TRUE(Empty.IsValid());
    CBhsChunk Claimed(1, Base::CCRC32(5));
    EXPECT_FALSE(Claimed.IsValid());

    CBhsChunk Leaf(1, Base::CCRC32(Crc("abc")));
    Leaf.GetWriter().WriteBytes("abc", 3);
    EXPECT_TRUE(Leaf.Validate(Base::CCRC32(Crc("abc")), 3));
    EXPECT_EQ(Reports.GetCount(), 0u);
    EXPECT_FALSE(Leaf.Validate(Base::CCRC32(Crc("abc")), 4));
    EXPECT_TRUE(Reports.Contains("m_bValid"));
    EXPECT_FALSE(Leaf.Validate(Base::CCRC32(Crc("abd")), 3));
}

TEST(BhsDocumentTest, EmptyDocumentIsSixteenBytesAndReadsBackValid)
{
    CBhsDocument Document;
    const std::vector<uint8_t> Bytes = Write(Document);
    const std::vector<uint8_t> Expected = {'t', 'o', 'o', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes, Expected);

    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Back;
    Read(Back, Bytes);
    EXPECT_TRUE(Back.GetRoot()->IsValid());
    EXPECT_EQ(Back.GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(BhsDocumentTest, InnerChunkAndLeavesHaveTheirExactLayout)
{
    CBhsDocument Document;
    CBhsChunk* pInner = Document.GetRoot()->AddChild(MakeChunkID("INNR"));
    AddLeaf(pInner, "LEF4", "abcd");
    AddLeaf(pInner, "LEF8", "01234567");
    AddLeaf(Document.GetRoot(), "LAST", "xyz");
    EXPECT_EQ(pInner->GetTotalSize(), 16u + 44u);
    EXPECT_EQ(Write(Document), InnerChunkFile());
    EXPECT_EQ(pInner->GetCRC().GetValue(), 0u);

    // A leaf without data is a bare header with CRC 0.
    CBhsDocument EmptyLeaf;
    EmptyLeaf.GetRoot()->AddChild(MakeChunkID("NONE"));
    std::vector<uint8_t> Expected;
    PutChunk(Expected, "Root", 16, 1, 0);
    PutChunk(Expected, "NONE", 0, 0, 0);
    EXPECT_EQ(Write(EmptyLeaf), Expected);
}

TEST(BhsDocumentTest, NestedTreeRoundTripsWithDataAndOrder)
{
    CBhsDocument Document;
    CBhsChunk* pLevel1 = Document.GetRoot()->AddChild(MakeChunkID("LVL1"));
    CBhsChunk* pLevel2 = pLevel1->AddChild(MakeChunkID("LVL2"));
    AddLeaf(pLevel2, "DEEP", std::string("with\0zero", 9));
    AddLeaf(pLevel1, "SIDE", "side");
    AddLeaf(Document.GetRoot(), "DUPL", "first");
    AddLeaf(Document.GetRoot(), "DUPL", "second");
    const std::vector<uint8_t> Bytes = Write(Document);

    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Back;
    Read(Back, Bytes);
    EXPECT_EQ(Reports.GetCount(), 0u);
    CBhsChunk* pRoot = Back.GetRoot();
    EXPECT_TRUE(pRoot->IsValid());
    ASSERT_EQ(pRoot->GetChildCount(), 3u);
    CBhsChunk* pBackLevel1 = pRoot->FindChild(MakeChunkID("LVL1"));
    ASSERT_NE(pBackLevel1, nullptr);
    EXPECT_EQ(pBackLevel1->GetDataSize(), 0u);
    CBhsChunk* pDeep = pBackLevel1->FindChild(MakeChunkID("LVL2"))->FindChild(MakeChunkID("DEEP"));
    ASSERT_NE(pDeep, nullptr);
    EXPECT_TRUE(pDeep->IsValid());
    EXPECT_EQ(DataOf(pDeep), std::string("with\0zero", 9));
    EXPECT_EQ(DataOf(pBackLevel1->GetLastChild()), "side");
    // FindChild gives the first of equal ids.
    EXPECT_EQ(DataOf(pRoot->FindChild(MakeChunkID("DUPL"))), "first");
    EXPECT_EQ(pRoot->FindChild(MakeChunkID("NOPE")), nullptr);

    // Loaders read values from the start of a chunk's data.
    char Bytes4[4] = {};
    EXPECT_EQ(pBackLevel1->GetLastChild()->GetReader().ReadBytes(Bytes4, 4), 4u);
    EXPECT_EQ(std::string(Bytes4, 4), "side");

    EXPECT_EQ(Write(Back), Bytes);
}

// Each case damages the inner-chunk file and names the chunks that must stay
// valid and those that must not.
struct CDamageCase
{
    const char* m_szName;
    void (*m_pDamage)(std::vector<uint8_t>&);
    bool m_bRootValid;
    bool m_bInnerValid;
    bool m_bLeaf4Valid;
    bool m_bLeaf8Valid;
    bool m_bLastValid;
};

// Listings show the case's name rather than its bytes.
void PrintTo(const CDamageCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class BhsDamageTest : public testing::TestWithParam<CDamageCase>
{
};

TEST_P(BhsDamageTest, DamageIsReportedAndConfinedToTheChunksConcerned)
{
    const CDamageCase& Case = GetParam();
    std::vector<uint8_t> Bytes = InnerChunkFile();
    Case.m_pDamage(Bytes);

    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Document;
    Read(Document, Bytes);
    EXPECT_GT(Reports.GetCount(), 0u);

    CBhsChunk* pRoot = Document.GetRoot();
    EXPECT_EQ(pRoot->IsValid(), Case.m_bRootValid);
    CBhsChunk* pInner = pRoot->FindChild(MakeChunkID("INNR"));
    ASSERT_NE(pInner, nullptr);
    EXPECT_EQ(pInner->IsValid(), Case.m_bInnerValid);
    CBhsChunk* pLeaf4 = pInner->FindChild(MakeChunkID("LEF4"));
    CBhsChunk* pLeaf8 = pInner->FindChild(MakeChunkID("LEF8"));
    CBhsChunk* pLast = pRoot->FindChild(MakeChunkID("LAST"));
    EXPECT_EQ(pLeaf4 != nullptr && pLeaf4->IsValid(), Case.m_bLeaf4Valid);
    EXPECT_EQ(pLeaf8 != nullptr && pLeaf8->IsValid(), Case.m_bLeaf8Valid);
    EXPECT_EQ(pLast != nullptr && pLast->IsValid(), Case.m_bLastValid);
}

// Offsets into InnerChunkFile: root 0, inner 16, leaf4 32 (data 48), leaf8 52
// (data 68), last 76 (data 92), end 95.
INSTANTIATE_TEST_SUITE_P(
    Cases, BhsDamageTest,
    testing::Values(
        CDamageCase{"FlippedBitInLeafData", [](std::vector<uint8_t>& b) { b[70] ^= 0x10; }, true,
                    true, true, false, true},
        CDamageCase{"WrongRecordedCrc", [](std::vector<uint8_t>& b) { b[32 + 12] ^= 1; }, true,
                    true, false, true, true},
        // The root claims two more chunks of 20 bytes that the file lacks.
        CDamageCase{"RootCountLargerThanPresent",
                    [](std::vector<uint8_t>& b) {
                        b[8] = 4;
                        b[4] += 40;
                    },
                    false, true, true, true, true},
        CDamageCase{"TruncatedInLastLeaf", [](std::vector<uint8_t>& b) { b.resize(93); }, false,
                    true, true, true, false},
        CDamageCase{"TruncatedInsideInnerChunk", [](std::vector<uint8_t>& b) { b.resize(60); },
                    false, false, true, false, false},
        // The second leaf is then read as the root's second and last child;
        // nothing of the stream is taken as the inner chunk's own data.
        CDamageCase{"InnerSizeTooSmallForItsChildren",
                    [](std::vector<uint8_t>& b) { b[16 + 4] = 10; }, false, false, true, false,
                    false},
        CDamageCase{"WrongRootId", [](std::vector<uint8_t>& b) { b[0] = 'T'; }, true, true, true,
                    true, true}),
    [](const testing::TestParamInfo<CDamageCase>& _Info) { return _Info.param.m_szName; });

TEST(BhsDocumentTest, WrongRootIdIsReportedWithItsExpression)
{
    std::vector<uint8_t> Bytes = InnerChunkFile();
    Bytes[3] = 'X';
    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Document;
    Read(Document, Bytes);
    EXPECT_TRUE(Reports.Contains("id == ('R'<< 24|'o'<<16|'o'<<8|'t')"));
}

TEST(BhsDocumentTest, NestingBeyondTheLimitIsRefusedWithoutCrashing)
{
    // 300 inner chunks, each the only child of the one before, around one leaf.
    constexpr uint32_t kDepth = 300;
    std::vector<uint8_t> Bytes;
    PutChunk(Bytes, "Root", (kDepth + 1) * 16 + 1, 1, 0);
    for (uint32_t i = 0; i < kDepth; ++i)
        PutChunk(Bytes, "NEST", (kDepth - i) * 16 + 1, 1, 0);
    PutChunk(Bytes, "LEAF", 1, 0, Crc("!"));
    Bytes.push_back('!');

    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Document;
    Read(Document, Bytes);
    EXPECT_TRUE(Reports.Contains("nested too deep"));

    // The chunks down to the limit are there; the one at the limit holds the
    // rest as opaque data and is invalid, so loaders skip it.
    uint32_t uLevels = 0;
    CBhsChunk* pChunk = Document.GetRoot();
    while (pChunk->GetFirstChild() != nullptr)
    {
        pChunk = pChunk->GetFirstChild();
        ++uLevels;
    }
    EXPECT_EQ(uLevels, CBhsDocument::MaxDepth);
    EXPECT_FALSE(pChunk->IsValid());
    EXPECT_EQ(pChunk->GetDataSize(), (kDepth - CBhsDocument::MaxDepth + 1) * 16 + 1);
}

// Every line of the log reaches the file at once: a damaged file of many
// small chunks would cost a line per chunk, seconds for a save of a megabyte.
// The first damaged chunks are told one by one, the rest in one count.
TEST(BhsDocumentTest, ManyDamagedChunksAreToldInABoundedReport)
{
    constexpr uint32_t kChunks = 4096;
    std::vector<uint8_t> Bytes;
    PutChunk(Bytes, "Root", kChunks * 16, kChunks, 0);
    for (uint32_t i = 0; i < kChunks; ++i)
        PutChunk(Bytes, "LEAF", 0, 0, 1);

    TestSupport::CAssertionRecorder Reports;
    CBhsDocument Document;
    Read(Document, Bytes);

    CBhsChunk* pRoot = Document.GetRoot();
    EXPECT_TRUE(pRoot->IsValid());
    ASSERT_EQ(pRoot->GetChildCount(), kChunks);
    uint32_t uInvalid = 0;
    for (CBhsChunk* pChunk = pRoot->GetFirstChild(); pChunk != nullptr; pChunk = pChunk->GetNextSibling())
        uInvalid += pChunk->IsValid() ? 0 : 1;
    EXPECT_EQ(uInvalid, kChunks);
    EXPECT_TRUE(Reports.Contains("pChunk->IsValid()"));
    EXPECT_LE(Reports.GetCount(), 64u);
    // The count covers every damaged chunk not told one by one.
    bool bCounted = false;
    for (const std::string& strReport : Reports.GetReports())
        bCounted = bCounted || strReport.find("more damaged chunks") != std::string::npos;
    EXPECT_TRUE(bCounted);
}
