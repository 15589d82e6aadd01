/*
 * Checks the 2D collision resource in two halves: first its AHS text form through the registered
 * loaders and savers, then its geometric queries on shapes built in memory. In the first half a
 * body goes through Load into a typed handle, and SaveBody or SaveFile turns it back into text
 * that is compared or loaded again. In the second half MakeData fills a data object from lists of
 * shapes and each table row asks it one question. The expected answers assume that queries pass
 * the bounding rectangle first, so the order in which rectangles are added can change a result.
 */
#include "engine/resources/data/2DCollisionData.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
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
    // The default name is shared by all calls that leave it out, and loading twice under one name
    // adds to the same resource. Give a name of its own to each load that must start empty.
    CTypedResourceHandle<C2DCollisionData> Load(const std::string& _strBody, const char* _szName = "Data/Tower.ahs2dcollision")
    {
        return LoadBody("ahs2dcollision", _szName, _strBody);
    }
};

// The counts are fatal checks so the loops never index past the end of the shorter list. Such a
// failure leaves only this helper; the calling test goes on. Coordinates are compared exactly,
// with no tolerance.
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
    // Both entries are dereferenced below, so a missing registration has to end the test here.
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
    // The long decimal must parse to the same float as the literal. Saving rounds it, which the
    // next test relies on.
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
    // The copy needs a new name: under the name of First, the four shapes would be appended to the
    // four already there.
    CTypedResourceHandle<C2DCollisionData> Second = LoadFile("ahs2dcollision", "Data/Copy.ahs2dcollision", strFile);
    ASSERT_NE(Second.Get(), nullptr);

    const std::string strBody = SaveBody("ahs2dcollision", First);
    // The second rectangle's text had only a Max, yet its Min is written out as 0 0, so defaults
    // become explicit on the first save. Rectangles come before disks whatever their order in the
    // source.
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
    // Second is the base of the comparison, not First: First still holds 12.3456789 where the
    // reloaded copies hold 12.3457.
    ExpectSameShapes(*Second, *Third);
    // Rounding happens once: 12.3457 prints as 12.3457 again, so the third generation gives the
    // same text as the first.
    EXPECT_EQ(SaveBody("ahs2dcollision", Third), strBody);
}

TEST_F(CollisionDataTest, RootAloneGivesNoShapesAndSavesAsRootAlone)
{
    CTypedResourceHandle<C2DCollisionData> Data = Load("ROOT\r\n{\r\n}\r\n");
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_EQ(Data->GetShapeCount(), 0u);
    // The saver puts a blank after the block name even though the loaded text had none, so the
    // saved text is not byte for byte the input.
    EXPECT_EQ(SaveBody("ahs2dcollision", Data), "ROOT \r\n{\r\n}\r\n");
}

TEST_F(CollisionDataTest, LoadAppendsToWhatTheResourceHolds)
{
    CTypedResourceHandle<C2DCollisionData> Data = Load("ROOT\n{\nRect\n{\nMax 1 1\n}\n}\n");
    // The same default name leads to the same resource, so the handle now shows both rectangles:
    // index 0 from the first body, index 1 from this one. A loader that cleared the data would
    // leave a count of 1.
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
        // The damaged block still adds its shape; only the bad parameter is reported. That is why
        // both cases expect 1 and not 0.
        size_t m_uShapes;
    } kCases[] = {
        // A body cut inside a block is refused (DamagedBodyTest).
        {"three numbers", "ROOT\n{\nDisk\n{\nCenter 1 2 3\n}\n}\n", "params.GetSize() == 2", 1},
        {"one number", "ROOT\n{\nRect\n{\nMin 1\n}\n}\n", "params.GetSize() == 2", 1},
    };
    for (const auto& Case : kCases)
    {
        // Has to exist before the load, since the reports are made while the body is read. A new
        // one for each case keeps the reports apart.
        TestSupport::CAssertionRecorder Reports;
        // The label doubles as the resource name, which gives each case its own resource. With a
        // shared name the second case would count 2 shapes.
        CTypedResourceHandle<C2DCollisionData> Data = Load(Case.m_szBody, Case.m_szLabel);
        ASSERT_NE(Data.Get(), nullptr) << Case.m_szLabel;
        EXPECT_EQ(Data->GetShapeCount(), Case.m_uShapes) << Case.m_szLabel;
        EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Case.m_szLabel;
    }
}

TEST_F(CollisionDataTest, SavingAnInvalidHandleIsReportedAndRefused)
{
    TestSupport::CAssertionRecorder Reports;
    // The refusal has two parts, an assertion report and an exception, and both are checked: the
    // exception alone would not show which condition failed.
    EXPECT_THROW(SaveBody("ahs2dcollision", Engine::CResourceHandle()), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));
}

namespace
{
Maths::CRectangle Rect(float _fMinX, float _fMinY, float _fMaxX, float _fMaxY)
{
    return Maths::CRectangle(CFloat2(_fMinX, _fMinY), CFloat2(_fMaxX, _fMaxY));
}

Maths::CCircle Disk(float _fX, float _fY, float _fRadius)
{
    return Maths::CCircle(CFloat2(_fX, _fY), _fRadius);
}

// An aggregate, so table rows can be written as {{rectangles}, {disks}}; a row with disks only
// needs the empty first braces.
struct SShapes
{
    std::vector<Maths::CRectangle> m_Rects;
    std::vector<Maths::CCircle> m_Disks;
};

// Adds the rectangles in list order, then the disks. The order matters: a flat rectangle counts
// towards the bounds only when it comes first.
std::unique_ptr<C2DCollisionData> MakeData(const SShapes& _Shapes)
{
    std::unique_ptr<C2DCollisionData> pData(C2DCollisionData::Create());
    for (const Maths::CRectangle& R : _Shapes.m_Rects)
        pData->AddRect(R);
    for (const Maths::CCircle& D : _Shapes.m_Disks)
        pData->AddDisk(D);
    return pData;
}

std::string Text(const Maths::CRectangle& _Rect)
{
    std::ostringstream Stream;
    Stream << "(" << _Rect.m_Min.x << ", " << _Rect.m_Min.y << ")-(" << _Rect.m_Max.x << ", "
           << _Rect.m_Max.y << ")";
    return Stream.str();
}

::testing::AssertionResult SameRect(const Maths::CRectangle& _Actual,
                                    const Maths::CRectangle& _Expected)
{
    // Exact comparison is enough here, as the expected bounds are small whole numbers that a float
    // holds without rounding.
    if (_Actual.m_Min == _Expected.m_Min && _Actual.m_Max == _Expected.m_Max)
        return ::testing::AssertionSuccess();
    // Only the actual rectangle is printed; the label that the caller streams in leads back to the
    // expected one.
    return ::testing::AssertionFailure() << Text(_Actual);
}
} // namespace

TEST(CollisionShapesTest, BoundingRectangleCoversOriginForDisksAndSkipsLaterFlatRectangles)
{
    const struct
    {
        const char* m_szLabel;
        SShapes m_Shapes;
        // A disk at 10, 10 with radius 2 spans 8 to 12, yet alone it gives 0 to 12 because the box
        // starts from the origin. Once a rectangle is there the origin stays out: 2 to 4 joined
        // with a disk spanning 9 to 11 gives 2 to 11 in x. The later rectangle from 5, 0 to 5, 10
        // has no width, so the maximum stays at 1, 1.
        Maths::CRectangle m_Bounds;
    } kCases[] = {
        {"no shapes", {}, Rect(0, 0, 0, 0)},
        {"one disk, away from the origin", {{}, {Disk(10, 10, 2)}}, Rect(0, 0, 12, 12)},
        {"disk of radius 0 has no area", {{}, {Disk(3, 3, 0)}}, Rect(0, 0, 0, 0)},
        {"rectangles alone keep the origin out",
         {{Rect(2, 3, 4, 5), Rect(6, 1, 7, 2)}, {}},
         Rect(2, 1, 7, 5)},
        {"a flat first rectangle still counts",
         {{Rect(5, 5, 5, 5), Rect(0, 0, 1, 1)}, {}},
         Rect(0, 0, 5, 5)},
        {"a flat later rectangle does not",
         {{Rect(0, 0, 1, 1), Rect(5, 0, 5, 10)}, {}},
         Rect(0, 0, 1, 1)},
        {"rectangles and disks", {{Rect(2, 2, 4, 4)}, {Disk(10, 0, 1)}}, Rect(2, -1, 11, 4)},
    };
    for (const auto& Case : kCases)
    {
        std::unique_ptr<C2DCollisionData> pData = MakeData(Case.m_Shapes);
        EXPECT_TRUE(SameRect(pData->GetBoundingRectangle(), Case.m_Bounds)) << Case.m_szLabel;
    }
}

TEST(CollisionShapesTest, PointRectangleAndDiskTestsCountEdgesAndTouching)
{
    // A box and, apart from it, a disk: the gap between them and the corners
    // of the disk's square are inside the bounds but in no shape.
    const std::unique_ptr<C2DCollisionData> pData =
        MakeData({{Rect(-10, -5, 10, 5)}, {Disk(20, 0, 3)}});
    // The disk spans 17 to 23 in x and -3 to 3 in y; joined with the box this gives -10, -5 to 23,
    // 5. The cases below that are meant to pass the bounds and still miss depend on these numbers.
    ASSERT_TRUE(SameRect(pData->GetBoundingRectangle(), Rect(-10, -5, 23, 5)));

    // Points on an edge count as inside, such as 10, 5 on the box's corner and 20, -3 on the
    // circle. The point 22, 2.5 is inside the disk's square but not the disk: 2 * 2 + 2.5 * 2.5 =
    // 10.25, more than 3 * 3 = 9.
    const struct
    {
        CFloat2 m_Point;
        bool m_bInside;
    } kPoints[] = {
        {CFloat2(0, 0), true},      {CFloat2(10, 5), true},      {CFloat2(-10, 0), true},
        {CFloat2(23, 0), true},     {CFloat2(20, -3), true},     {CFloat2(15, 0), false},
        {CFloat2(22, 2.5f), false}, {CFloat2(23.01f, 0), false}, {CFloat2(0, 5.01f), false},
    };
    for (const auto& Case : kPoints)
        EXPECT_EQ(pData->ContainsPoint(Case.m_Point), Case.m_bInside)
            << Case.m_Point.x << ", " << Case.m_Point.y;

    // Overlap needs no crossing edges: one rectangle lies wholly inside the disk and another
    // surrounds both shapes. For the square corner the nearest point is 22.5, 2.5, with a squared
    // distance of 12.5 from the centre against 9.
    const struct
    {
        Maths::CRectangle m_Rect;
        bool m_bHits;
    } kRects[] = {
        {Rect(10, -1, 12, 1), true},       // touches the box's side
        {Rect(-12, 5, -10, 7), true},      // touches the box's corner
        {Rect(23, -1, 24, 1), true},       // touches the circle
        {Rect(19, -1, 21, 1), true},       // inside the disk
        {Rect(-50, -50, 50, 50), true},    // around everything
        {Rect(11, -1, 16, 1), false},      // in the gap
        {Rect(22.5f, 2.5f, 24, 4), false}, // the disk's square corner
        {Rect(-5, 6, 5, 8), false},        // outside the bounds
    };
    for (const auto& Case : kRects)
        EXPECT_EQ(pData->IntersectsRect(Case.m_Rect), Case.m_bHits) << Text(Case.m_Rect);

    // The disk at 13, 9 is 3 and 4 away from the corner 10, 5, exactly its radius of 5. Moved to
    // 14, 9 it is 4 and 4 away, 32 against 25, though its lowest point at y = 4 is still within
    // the bounds. Two disks touch when the distance equals the sum of the radii: 6 for 26, 0, but
    // 6.5 for 26.5, 0.
    const struct
    {
        Maths::CCircle m_Disk;
        bool m_bHits;
    } kDisks[] = {
        {Disk(13, 0, 3), true},     // touches the box's side
        {Disk(13, 9, 5), true},     // touches the box's corner (3-4-5)
        {Disk(26, 0, 3), true},     // touches the disk at one point
        {Disk(20, 0, 0.5f), true},  // inside the disk
        {Disk(0, 0, 100), true},    // around everything
        {Disk(15, 0, 1), false},    // in the gap
        {Disk(14, 9, 5), false},    // reaches the bounds, misses the corner
        {Disk(26.5f, 0, 3), false}, // just beyond the circle
    };
    for (const auto& Case : kDisks)
        EXPECT_EQ(pData->IntersectsDisk(Case.m_Disk), Case.m_bHits)
            << Case.m_Disk.m_Center.x << ", " << Case.m_Disk.m_Center.y << " r "
            << Case.m_Disk.m_fRadius;
}

TEST(CollisionShapesTest, BoundsRejectBeforeTheShapesAreTried)
{
    // Without shapes only the origin passes the bounds, and no shape holds it.
    const std::unique_ptr<C2DCollisionData> pEmpty = MakeData({});
    EXPECT_FALSE(pEmpty->ContainsPoint(CFloat2(0, 0)));
    EXPECT_FALSE(pEmpty->IntersectsRect(Rect(-1, -1, 1, 1)));
    EXPECT_FALSE(pEmpty->IntersectsDisk(Disk(0, 0, 1)));

    // A flat rectangle after the first one lies outside the bounds, so what
    // only it holds is not hit; where the bounds reach, it is.
    const std::unique_ptr<C2DCollisionData> pFlat =
        MakeData({{Rect(0, 0, 1, 1), Rect(1, 0, 5, 0)}, {}});
    EXPECT_TRUE(pFlat->ContainsPoint(CFloat2(1, 0)));
    // The point is on the flat rectangle, which runs from x = 1 to 5, but the bounds end at x = 1.
    EXPECT_FALSE(pFlat->ContainsPoint(CFloat2(3, 0)));
    EXPECT_FALSE(pFlat->IntersectsRect(Rect(2, -1, 4, 1)));
    // This disk spans 2 to 4 in x, so it too stays clear of the bounds.
    EXPECT_FALSE(pFlat->IntersectsDisk(Disk(3, 0, 1)));

    // A disk of radius 0 gives the bounds no area: its centre is not reached.
    const std::unique_ptr<C2DCollisionData> pDot = MakeData({{}, {Disk(3, 3, 0)}});
    EXPECT_FALSE(pDot->ContainsPoint(CFloat2(3, 3)));
}

TEST(CollisionShapesTest, AddingAShapeAfterATestWidensTheBoundsAtTheNextTest)
{
    const std::unique_ptr<C2DCollisionData> pData = MakeData({{Rect(0, 0, 1, 1)}, {}});
    // The query before the add is the point of the test: bounds worked out for it must not be used
    // again once a shape is added.
    EXPECT_FALSE(pData->ContainsPoint(CFloat2(5, 5)));
    pData->AddDisk(Disk(5, 5, 1));
    EXPECT_TRUE(pData->ContainsPoint(CFloat2(5, 5)));
    // The new disk spans 4 to 6, which moves the maximum from 1 to 6.
    EXPECT_TRUE(SameRect(pData->GetBoundingRectangle(), Rect(0, 0, 6, 6)));

    EXPECT_FALSE(pData->IntersectsRect(Rect(-4, -4, -3, -3)));
    // Widens the bounds on the minimum side, where the disk above widened the maximum.
    pData->AddRect(Rect(-4, -4, -2, -2));
    EXPECT_TRUE(pData->IntersectsRect(Rect(-4, -4, -3, -3)));
    EXPECT_FALSE(pData->IntersectsDisk(Disk(10, 0, 1)));
    // The bounds ended at x = 6, short of the tested disk's 9 to 11. The added disk is 2 away from
    // it, the sum of both radii, so they just touch.
    pData->AddDisk(Disk(10, 2, 1));
    EXPECT_TRUE(pData->IntersectsDisk(Disk(10, 0, 1)));
}
