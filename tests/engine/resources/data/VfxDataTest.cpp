/*
 * Loads short effect texts that name a composite controller and an animation, and checks which
 * references survive, whether the effect loops and how many resources stay alive. SetUp puts a
 * valid controller and animation on disk, then Load writes the effect beside them and reads it
 * through the resource manager. A bad reference is dropped with a report and the effect still
 * loads, while text that is cut short makes the whole load throw. The manager's resource count
 * shows whether anything is left behind.
 */
#include "engine/resources/data/VfxData.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "engine/resources/data/AhsVfxDataLoader.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using Engine::CVfxData;

namespace
{
// The smallest skeleton the tests need: one root named Body with an identity matrix. The fixture
// test looks for that name.
const char kController[] = "ROOT\n{\n Skeleton\n {\n  Body 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n }\n}\n";
const char kAnimation[] = "ROOT\n{\n Length 2\n}\n";

class VfxDataTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    // The base set-up runs first because WriteResource, used right after it, belongs to that base.
    void SetUp() override
    {
        CDataFolderTest::SetUp();
        WriteResource("Data/Effects/Boom.ahscompositecontroller", kController);
        WriteResource("Data/Effects/Boom.ahsanimation", kAnimation);
    }

    // Writes over the same effect file on each call; the files from SetUp stay as they are, so a
    // text can name them.
    CTypedResourceHandle<CVfxData> Load(const std::string& _strBody)
    {
        WriteResource("Data/Effects/Boom.ahsvfx", _strBody);
        return Manager().LoadResource(Base::CFileName("Data/Effects/Boom.ahsvfx"));
    }
};

TEST_F(VfxDataTest, IsRegisteredWithAHeaderAndWithoutSaver)
{
    Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString("ahsvfx"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(Engine::CAhsVfxDataLoader::GetStaticType()));
    EXPECT_TRUE(pInfo->m_bHasHeader);
    EXPECT_EQ(pInfo->m_strFormat, "ahs");
    EXPECT_EQ(pInfo->m_strType, "vfx");
    EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString("ahsvfx")), nullptr);
}

TEST_F(VfxDataTest, FixtureHoldsWhatItNamesAndItsLoopFoundAnywhereBelowTheRoot)
{
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CVfxData> Data = Load(ResourceDataFixtures::ReadFixture("Boom.vfx.ahs"));
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
    EXPECT_TRUE(Data->IsLoaded());
    // Stops the test here on an empty handle, since the lines below look inside the controller.
    ASSERT_NE(Data->GetCompositeController().Get(), nullptr);
    EXPECT_TRUE(Data->GetCompositeController()->IsLoaded());
    EXPECT_EQ(Data->GetCompositeController()->GetSkeleton()->GetRoot()->GetName().GetName(), "Body");
    ASSERT_NE(Data->GetAnimation().Get(), nullptr);
    EXPECT_EQ(Data->GetAnimation()->GetLength(), 2.0f);
    EXPECT_TRUE(Data->IsLooping());

    // The effect keeps what it names alive; they go with it.
    EXPECT_EQ(Manager().GetResourceCount(), 3u);
    // The three resources counted above are the effect, its controller and its animation. This is
    // the last handle to the effect, so releasing it must bring the count to zero.
    Data.Release();
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}

TEST_F(VfxDataTest, MissingEntriesKeepTheValuesOfANewEffect)
{
    // An effect that was never loaded sets the values that the loop below expects again after
    // loading.
    const CVfxData Fresh;
    EXPECT_FALSE(Fresh.GetCompositeController().IsValidHandle());
    EXPECT_FALSE(Fresh.GetAnimation().IsValidHandle());
    EXPECT_FALSE(Fresh.IsLooping());

    // Neither "yes" nor "1" directly below the root turns looping on; both leave the flag as in a
    // new effect.
    for (const char* szBody : {"ROOT\n{\n}\n", "ROOT\n{\n Loop yes\n}\n", "ROOT\n{\n Loop 1\n}\n"})
    {
        SCOPED_TRACE(szBody);
        CTypedResourceHandle<CVfxData> Data = Load(szBody);
        ASSERT_NE(Data.Get(), nullptr);
        EXPECT_FALSE(Data->GetCompositeController().IsValidHandle());
        EXPECT_FALSE(Data->GetAnimation().IsValidHandle());
        EXPECT_FALSE(Data->IsLooping());
    }
}

TEST_F(VfxDataTest, ReferencesOfTheWrongTypeOrLeavingTheDataFolderAreDropped)
{
    TestSupport::CAssertionRecorder Reports;
    // Two separate reasons to drop a reference. The first path climbs out of Data and then out of
    // its parent; the second names a file that exists but holds a controller where an animation is
    // wanted.
    CTypedResourceHandle<CVfxData> Data = Load("ROOT\n{\n"
                                               " CompositeController Data/../../Boom.ahscompositecontroller\n"
                                               " Animation Data/Effects/Boom.ahscompositecontroller\n"
                                               "}\n");
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_FALSE(Data->GetCompositeController().IsValidHandle());
    EXPECT_FALSE(Data->GetAnimation().IsValidHandle());
    EXPECT_TRUE(Reports.Contains("must stay below the data folder"));
    EXPECT_TRUE(Reports.Contains("Invalid handle cast"));
    // Nothing of the wrong type is held on to.
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
}

TEST_F(VfxDataTest, DamagedTextIsRefused)
{
    // The closing brace of ROOT is missing. The animation it names does exist, so the exception
    // comes from the text alone, and the count below shows that neither resource stays behind.
    EXPECT_THROW(Load("ROOT\n{\n Animation Data/Effects/Boom.ahsanimation\n"), Base::CException);
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}
} // namespace
