// A body whose ahs text is damaged is refused by every data loader alike: the
// queued load is reported once, naming the file and what damaged it, and the
// resource stays requested, not loaded and marked failed, however much of the
// text came before the damage.
#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "base/FileName.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

namespace
{
class DamagedBodyTest : public ResourceDataFixtures::CDataFolderTest
{
};

TEST_F(DamagedBodyTest, EveryDataLoaderRefusesACutBody)
{
    // Each body is whole up to a block that never closes.
    const struct
    {
        const char* m_szFile;
        const char* m_szBody;
    } kCases[] = {
        {"Data/Level.ahssoundmixdata", "ROOT\n{\nSound z.wav\n{\nVolume 0.5\n"},
        {"Data/Tower.ahs2dcollision", "ROOT\n{\nRect\n{\nMin 1 2\nMax 3 4\n"},
        {"Data/Fonts/Small.ahsfont", "ROOT\n{\nSize 12\nChars\n{\nChar 66\n{\nRectMax 6 9\n"},
        {"Data/Cow.ahsanimation", "ROOT\n{\nLength 1\nKeys\n{\n"},
        {"Data/Cow.ahsmaterial", "ROOT\n{\nDiffuse Data/Cow.png\nUV 0 0 1 1\nFlags\n{\n"},
        {"Data/Cow.ahsskin", "ROOT\n{\nDiffuse Data/Cow.ahsmaterial\n"},
        {"Data/Cow.ahscompositecontroller", "ROOT\n{\nChildren\n{\n"},
        {"Data/Spark.ahstrail", "ROOT\n{\nSampleLifeTime 1\n{\n"},
        {"Data/Boom.ahsvfx", "ROOT\n{\nAnimation Data/Cow.ahsanimation\n{\n"},
        {"Data/Intro.ahsrtc", "ROOT\n{\nScenes\n{\n"},
        {"Data/TYX.bhsproj", "ROOT\n{\nName TYX\n{\n"},
    };
    Manager().SetDeferredLoading(true);
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szFile);
        WriteResource(Case.m_szFile, Case.m_szBody);
        TestSupport::CAssertionRecorder Reports;
        const Engine::CResourceHandle Resource = Manager().LoadResource(Base::CFileName(Case.m_szFile));
        ASSERT_TRUE(Resource.IsValidHandle());
        TestSupport::CLogRecorder Log;
        EXPECT_NO_THROW(Manager().Update(0.0f));
        // What damaged it, and in which file, once.
        const std::string strName = Base::CFileName(Case.m_szFile).GetFullFileName();
        EXPECT_EQ(Log.Count("Load of " + strName + " failed (The ahs text is damaged: a \"}\" is missing for the block \""),
                  1u)
            << testing::PrintToString(Log.m_Lines);
        EXPECT_EQ(Log.Count(Base::CFileName(Case.m_szFile).GetFileName() + "): the resource is left empty"), 1u)
            << testing::PrintToString(Log.m_Lines);
        EXPECT_TRUE(Resource.GetResource()->IsLoadFailed());
        EXPECT_GT(Reports.GetCount(), 0u);
        EXPECT_TRUE(Resource.GetResource()->IsLoadRequested());
        EXPECT_FALSE(Resource.GetResource()->IsLoaded());
        // Nothing the damaged file named was asked for.
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}
} // namespace
