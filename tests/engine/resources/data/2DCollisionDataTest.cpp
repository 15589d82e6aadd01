#include "engine/resources/data/2DCollisionData.h"

#include <gtest/gtest.h>

#include "engine/resources/data/Ahs2DCollisionLoader.h"
#include "engine/resources/data/Ahs2DCollisionSaver.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::C2DCollisionData;
using Engine::CTypedResourceHandle;

namespace
{
class CollisionDataTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    CTypedResourceHandle<C2DCollisionData> Load(const std::string& _strBody, const char* _szName = "Data/Tower.ahs2dcollision")
    {
        return LoadBody("ahs2dcollision", _szName, _strBody);
    }
};

void ExpectSameShapes(const C2DCollisionData& _A, const C2DCollisionData& _B)
{
    ASSERT_EQ(_A.GetRectCount(), _B.GetRectCount());
    ASSERT_EQ(_A.GetDiskCount(), _B.GetDiskCount());
    for (size_t i = 0; i < _A.GetRectCount(); ++i)
    {
        EXPECT_EQ(_A.GetRect(i).m_Min, _B.GetRect(i).m_Min) << "rect " << i;
        EXPECT_EQ(_A.GetRect(i).m_Max, _B.GetRect(i).m_Max) << "rect " << i;
    }
    for (size_t i = 0; i < _A.GetDiskCount(); ++i)
    {
        EXPECT_EQ(_A.GetDisk(i).m_Center, _B.GetDisk(i).m_Center) << "disk " << i;
        EXPECT_EQ(_A.GetDisk(i).m_fRadius, _B.GetDisk(i).m_fRadius) << "disk " << i;
    }
}
} // namespace

TEST_F(CollisionDataTest, RegistriesKnowTheTypeAsAsciiWithHeader)
{
    Engine::CResourceInfo* pLoader = m_Loaders.FindInfo(Base::CCRCString("ahs2dcollision"));
    Engine::CResourceInfo* pSaver = m_Savers.FindInfo(Base::CCRCString("ahs2dcollision"));
    ASSERT_NE(pLoader, nullptr);
    ASSERT_NE(pSaver, nullptr);
    EXPECT_TRUE(pLoader->m_bHasHeader);
    EXPECT_EQ(pLoader->m_Encoding, Engine::ResourceEncoding::Ascii);
    EXPECT_TRUE(pLoader->m_pLoader->IsTypeOf(Engine::CAhs2DCollisionLoader::GetStaticType()));
    EXPECT_TRUE(pSaver->m_pSaver->IsTypeOf(Engine::CAhs2DCollisionSaver::GetStaticType()));
}

TEST_F(CollisionDataTest, FixtureLoadsShapesInFileOrderWithDefaultsAndSkipsOtherNames)
{
    CTypedResourceHandle<C2DCollisionData> Data = Load(ResourceDataFixtures::ReadFixture("Tower.2dcollision.ahs"));
    ASSERT_NE(Data.Get(), nullptr);
    // "rect" (letter case) and "Circle" are not shapes.
    ASSERT_EQ(Data->GetRectCount(), 2u);
    ASSERT_EQ(Data->GetDiskCount(), 2u);
    EXPECT_EQ(Data->GetShapeCount(), 4u);
    EXPECT_EQ(Data->GetRect(0).m_Min, CFloat2(-10.0f, -5.0f));
    EXPECT_EQ(Data->GetRect(0).m_Max, CFloat2(10.0f, 12.3456789f));
    // Only "Max": the missing corner stays at the origin.
    EXPECT_EQ(Data->GetRect(1).m_Min, CFloat2(0.0f, 0.0f));
    EXPECT_EQ(Data->GetRect(1).m_Max, CFloat2(8.0f, 9.0f));
    EXPECT_EQ(Data->GetDisk(0).m_Center, CFloat2(1.5f, -2.0f));
    EXPECT_EQ(Data->GetDisk(0).m_fRadius, 4.0f);
    EXPECT_EQ(Data->GetDisk(1).m_Center, CFloat2(3.0f, 3.0f));
    EXPECT_EQ(Data->GetDisk(1).m_fRadius, 0.0f);
}

TEST_F(CollisionDataTest, SavedFixtureWritesRectanglesFirstAndReadsBackTheSame)
{
    CTypedResourceHandle<C2DCollisionData> First = Load(ResourceDataFixtures::ReadFixture("Tower.2dcollision.ahs"));
    const std::string strFile = SaveFile("ahs2dcollision", First);
    CTypedResourceHandle<C2DCollisionData> Second = LoadFile("ahs2dcollision", "Data/Copy.ahs2dcollision", strFile);
    ASSERT_NE(Second.Get(), nullptr);

    const std::string strBody = SaveBody("ahs2dcollision", First);
    EXPECT_EQ(strBody, "ROOT \r\n{\r\n"
                       "\tRect \r\n\t{\r\n\t\tMin -10 -5\r\n\t\tMax 10 12.3457\r\n\t}\r\n"
                       "\tRect \r\n\t{\r\n\t\tMin 0 0\r\n\t\tMax 8 9\r\n\t}\r\n"
                       "\tDisk \r\n\t{\r\n\t\tCenter 1.5 -2\r\n\t\tRadius 4\r\n\t}\r\n"
                       "\tDisk \r\n\t{\r\n\t\tCenter 3 3\r\n\t\tRadius 0\r\n\t}\r\n"
                       "}\r\n");
    // Six significant digits: the copy holds the rounded coordinate, and from
    // then on every save and load gives the same data.
    EXPECT_EQ(Second->GetRect(0).m_Max, CFloat2(10.0f, 12.3457f));
    CTypedResourceHandle<C2DCollisionData> Third =
        LoadFile("ahs2dcollision", "Data/Copy2.ahs2dcollision", SaveFile("ahs2dcollision", Second));
    ExpectSameShapes(*Second, *Third);
    EXPECT_EQ(SaveBody("ahs2dcollision", Third), strBody);
}

TEST_F(CollisionDataTest, RootAloneGivesNoShapesAndSavesAsRootAlone)
{
    CTypedResourceHandle<C2DCollisionData> Data = Load("ROOT\r\n{\r\n}\r\n");
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_EQ(Data->GetShapeCount(), 0u);
    EXPECT_EQ(SaveBody("ahs2dcollision", Data), "ROOT \r\n{\r\n}\r\n");
}

TEST_F(CollisionDataTest, LoadAppendsToWhatTheResourceHolds)
{
    CTypedResourceHandle<C2DCollisionData> Data = Load("ROOT\n{\nRect\n{\nMax 1 1\n}\n}\n");
    Data = Load("ROOT\n{\nRect\n{\nMax 2 2\n}\n}\n");
    ASSERT_EQ(Data->GetRectCount(), 2u);
    EXPECT_EQ(Data->GetRect(1).m_Max, CFloat2(2.0f, 2.0f));
}

TEST_F(CollisionDataTest, MalformedBodiesAreReported)
{
    const struct
    {
        const char* m_szLabel;
        const char* m_szBody;
        const char* m_szReport;
        size_t m_uShapes;
    } kCases[] = {
        // A body cut inside a block is refused (DamagedBodyTest).
        {"three numbers", "ROOT\n{\nDisk\n{\nCenter 1 2 3\n}\n}\n", "params.GetSize() == 2", 1},
        {"one number", "ROOT\n{\nRect\n{\nMin 1\n}\n}\n", "params.GetSize() == 2", 1},
    };
    for (const auto& Case : kCases)
    {
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<C2DCollisionData> Data = Load(Case.m_szBody, Case.m_szLabel);
        ASSERT_NE(Data.Get(), nullptr) << Case.m_szLabel;
        EXPECT_EQ(Data->GetShapeCount(), Case.m_uShapes) << Case.m_szLabel;
        EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Case.m_szLabel;
    }
}

TEST_F(CollisionDataTest, SavingAnInvalidHandleIsReportedAndWritesNothing)
{
    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(SaveBody("ahs2dcollision", Engine::CResourceHandle()), "");
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));
}
