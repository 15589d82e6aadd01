/*
 * Loads short trail texts from a data folder and checks the sample values, the material reference
 * and the reports that come out. Apart from the registration check, the tests go through Load,
 * which writes the text to a file and has the resource manager read it back; the material test
 * first drives the registered loader by hand. Absent or unreadable entries must end as zeros,
 * while a sample size with too few words must throw. A recorder is opened before the load it
 * watches, so the reports it holds belong to that load.
 */
#include "engine/resources/data/TrailData.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "engine/resources/data/AhsTrailLoader.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CTrailData;
using Engine::CTypedResourceHandle;

namespace
{
class TrailDataTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    // Reuses one path for whatever text it is given, so the tests let go of an earlier handle
    // before they load again.
    CTypedResourceHandle<CTrailData> Load(const std::string& _strBody)
    {
        WriteResource("Data/Effects/Spark.ahstrail", _strBody);
        return Manager().LoadResource(Base::CFileName("Data/Effects/Spark.ahstrail"));
    }
};

TEST_F(TrailDataTest, IsRegisteredWithAHeaderAndWithoutSaver)
{
    Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString("ahstrail"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(Engine::CAhsTrailLoader::GetStaticType()));
    EXPECT_TRUE(pInfo->m_bHasHeader);
    EXPECT_EQ(pInfo->m_strFormat, "ahs");
    EXPECT_EQ(pInfo->m_strType, "trail");
    EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString("ahstrail")), nullptr);
}

TEST_F(TrailDataTest, FixtureFillsTheSamplesAndSpacesThemByLifeOverCount)
{
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CTrailData> Data = Load(ResourceDataFixtures::ReadFixture("Spark.trail.ahs"));
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_EQ(Data->GetSampleLifeTime(), 0.5f);
    EXPECT_EQ(Data->GetMaxSampleCount(), 10u);
    EXPECT_EQ(Data->GetSampleSize(), CFloat2(8.0f, 8.0f));
    // Life over count: 0.5 / 10 = 0.05, compared with a tolerance because 0.05 has no exact float
    // value.
    EXPECT_FLOAT_EQ(Data->GetSampleInterval(), 0.05f);
    EXPECT_FALSE(Data->GetSampleMaterial().IsValidHandle());
}

TEST_F(TrailDataTest, MissingOrUnreadableEntriesGiveZeros)
{
    // The second body has the entries, but with words that are not numbers. Its size still has two
    // words, so it is not refused for its word count and both read as zero.
    for (const char* szBody : {"ROOT\n{\n}\n", "ROOT\n{\n SampleLifeTime fast\n MaxSampleCount many\n SampleSize a b\n}\n"})
    {
        SCOPED_TRACE(szBody);
        CTypedResourceHandle<CTrailData> Data = Load(szBody);
        ASSERT_NE(Data.Get(), nullptr);
        EXPECT_EQ(Data->GetSampleLifeTime(), 0.0f);
        EXPECT_EQ(Data->GetMaxSampleCount(), 0u);
        EXPECT_EQ(Data->GetSampleSize(), CFloat2(0.0f, 0.0f));
        EXPECT_FALSE(Data->GetSampleMaterial().IsValidHandle());
        // A trail without samples never asks for a division by zero.
        EXPECT_EQ(Data->GetSampleInterval(), 0.0f);
    }
}

TEST_F(TrailDataTest, SampleSizeWithoutTwoWordsIsRefusedAndExtraWordsAreReported)
{
    // One word, then none at all.
    for (const char* szSize : {"8", ""})
    {
        SCOPED_TRACE(szSize);
        EXPECT_THROW(Load(std::string("ROOT\n{\n MaxSampleCount 4\n SampleSize ") + szSize + "\n}\n"),
                     Base::CException);
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
    }

    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CTrailData> Data = Load("ROOT\n{\n SampleSize 8 6 4\n}\n");
    ASSERT_NE(Data.Get(), nullptr);
    // The first two words of "8 6 4" are used; the third only causes the report checked below.
    EXPECT_EQ(Data->GetSampleSize(), CFloat2(8.0f, 6.0f));
    EXPECT_TRUE(Reports.Contains("params.GetSize() == 2"));
}

TEST_F(TrailDataTest, SampleMaterialIsRequestedAsAMaterialAndOtherTypesAreDropped)
{
    // Queued, not read: the material and its texture need not exist.
    Manager().SetDeferredLoading(true);
    Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString("ahstrail"));
    ASSERT_NE(pInfo, nullptr);
    // The load below is told to check the header, so the bytes come from MakeFile, which gets the
    // same pInfo, and not from the bare text.
    Base::CBuffer File =
        LoaderFixtures::MakeFile(*pInfo, "ROOT\n{\n SampleMaterial Data/Effects/Spark.ahsmaterial\n}\n");
    Base::CStreamReader Reader(&File);
    CTypedResourceHandle<CTrailData> Data = pInfo->m_pLoader->CreateResource("Data/Effects/Spark.ahstrail");
    pInfo->m_pLoader->LoadResource(Data, Base::CFileName("Data/Effects/Spark.ahstrail"), Reader, pInfo,
                                   Engine::ResourceCheck::CheckHeader, Base::CCRC32::Null(), 0);
    ASSERT_NE(Data->GetSampleMaterial().Get(), nullptr);
    // The name comes back with backslashes although the text used forward slashes.
    EXPECT_EQ(Data->GetSampleMaterial()->GetName(), "Data\\Effects\\Spark.ahsmaterial");
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
    Data.Release();
    Manager().SetDeferredLoading(false);

    // A resource that really exists and loads, so the empty handle below comes from its type and
    // not from a missing file. The sixteen numbers are an identity matrix.
    WriteResource("Data/Effects/Spark.ahscompositecontroller",
                  "ROOT\n{\n Skeleton\n {\n  Body 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n }\n}\n");
    TestSupport::CAssertionRecorder Reports;
    Data = Load("ROOT\n{\n SampleMaterial Data/Effects/Spark.ahscompositecontroller\n}\n");
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_FALSE(Data->GetSampleMaterial().IsValidHandle());
    EXPECT_TRUE(Reports.Contains("Invalid handle cast"));
}
} // namespace
