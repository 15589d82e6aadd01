// Numbers that are no numbers in the engine's data files: each authored
// fixture with one number damaged is refused by its loader, naming the key
// and the file, before the file asks for anything it names. Texts without a
// number still read as 0, as the C library reads them (each type's own
// tests).
#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "base/FileName.h"
#include "engine/animation/AnimationMessageHandlers.h"
#include "engine/render/ZRFont.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/SoundMixData.h"
#include "tests/engine/resources/ManagedDataFixtures.h"
#include "tests/support/TestSupport.h"

namespace
{
class DataNumbersTest : public ManagedDataFixtures::CManagedDataTest
{
protected:
    void SetUp() override
    {
        CManagedDataTest::SetUp();
        // The animation fixture's messages load the sound they name.
        Engine::AddEngineMessageHandlers(m_App.m_Player);
    }

    // The fixture with its first _szFind replaced by _szReplace.
    static std::string Damaged(const char* _szFixture, const char* _szFind, const char* _szReplace)
    {
        std::string strBody = ResourceDataFixtures::ReadFixture(_szFixture);
        const size_t Found = strBody.find(_szFind);
        EXPECT_NE(Found, std::string::npos) << _szFind;
        if (Found != std::string::npos)
            strBody.replace(Found, std::string(_szFind).size(), _szReplace);
        return strBody;
    }
};

TEST_F(DataNumbersTest, EveryEngineLoaderRefusesANumberThatIsNoNumber)
{
    const struct
    {
        const char* m_szFixture;
        const char* m_szExtension;
        const char* m_szFind;
        const char* m_szReplace;
        const char* m_szKey;
    } kCases[] = {
        // A length that is no number, or below 0, leaves a track that never
        // ends; key times that are no number hold back every later key.
        {"Cow.animation.ahs", "ahsanimation", "Length 1", "Length nan", "Length"},
        {"Cow.animation.ahs", "ahsanimation", "Length 1", "Length -1", "Length"},
        {"Cow.animation.ahs", "ahsanimation", "Time 0.5", "Time -NaN", "Time"},
        {"Cow.animation.ahs", "ahsanimation", "0 0 0 0 1 0 5 6", "0 0 0 0 1 0 inf 6", "Transformation"},
        {"Cow.animation.ahs", "ahsanimation", "Color 1 0.5 0.25 1", "Color 1 0.5 1e999 1", "Color"},
        // The sound of the message before is not asked for either.
        {"Cow.animation.ahs", "ahsanimation", "Time 0.75", "Time infinity", "Time"},
        {"Cow.skin.ahs", "ahsskin", "0 0 0;0 0 1;0 0;", "nan 0 0;0 0 1;0 0;", "Vertices"},
        {"Cow.skin.ahs", "ahsskin", "16 0 0;0 0 1;", "16 0 0;0 -inf 1;", "Vertices"},
        {"Cow.skin.ahs", "ahsskin", ";1 1;", ";1 0x1p0;", "Vertices"},
        {"Cow.skin.ahs", "ahsskin", "4278190335;0.5", "4278190335;NAN", "Vertices"},
        {"Cow.skin.ahs", "ahsskin", ";2147483648;", ";-4294967296;", "Vertices"},
        {"Cow.skin.ahs", "ahsskin", "Indices 0,1,2", "Indices 0,1e0,2", "Indices"},
        {"Cow.skin.ahs", "ahsskin", "0 -8 0 1", "0 nan 0 1", "Body/Head"},
        {"Cow.compositecontroller.ahs", "ahscompositecontroller", "0 -8 0 1", "0 -8 0 1e39", "Body/Head"},
        // "-1" would be 4294967295 samples, which every trail reserves at once.
        {"Spark.trail.ahs", "ahstrail", "MaxSampleCount 10", "MaxSampleCount -1", "MaxSampleCount"},
        {"Spark.trail.ahs", "ahstrail", "MaxSampleCount 10", "MaxSampleCount 4097", "MaxSampleCount"},
        {"Spark.trail.ahs", "ahstrail", "SampleLifeTime 0.5", "SampleLifeTime nan", "SampleLifeTime"},
        {"Spark.trail.ahs", "ahstrail", "SampleSize 8 8", "SampleSize 8 -inf", "SampleSize"},
        {"Level.soundmixdata.ahs", "ahssoundmixdata", "Volume 0.5", "Volume nan", "Volume"},
        {"Level.soundmixdata.ahs", "ahssoundmixdata", "MaxPitchRatio 1.25", "MaxPitchRatio 1e999", "MaxPitchRatio"},
        // An exponent or a hexadecimal number would read as 1 and 0.
        {"Level.soundmixdata.ahs", "ahssoundmixdata", "Priority 2", "Priority 1e3", "Priority"},
        {"Level.soundmixdata.ahs", "ahssoundmixdata", "MaxInstance 3", "MaxInstance 0x3", "MaxInstance"},
        {"Tower.2dcollision.ahs", "ahs2dcollision", "Radius 4", "Radius nan", "Radius"},
        {"Tower.2dcollision.ahs", "ahs2dcollision", "Center 3 3", "Center 3 inf", "Center"},
        {"Tower.2dcollision.ahs", "ahs2dcollision", "Max 8 9", "Max 8 4e38", "Max"},
        {"Cow.material.ahs", "ahsmaterial", "UV 0 0 1 0.5", "UV 0 0 nan 0.5", "UV"},
        {"Small.font.ahs", "ahsfont", "Size 300", "Material Data/Fonts/Small.ahsmaterial\n\tSize 0x10", "Size"},
        {"Small.font.ahs", "ahsfont", "Glyph 200", "Material Data/Fonts/Small.ahsmaterial\n\tGlyph 1e2", "Glyph"},
        {"Small.font.ahs", "ahsfont", "RectMin 16 0",
         "Material Data/Fonts/Small.ahsmaterial\n\tRectMin 16 4294967296", "RectMin"},
        {"Intro.rtc.ahs", "ahsrtc", "Position 10 20", "Position nan 20", "Position"},
        {"Intro.rtc.ahs", "ahsrtc", "Size 100 50", "Size 100 inf", "Size"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(std::string(Case.m_szFixture) + ": " + Case.m_szReplace);
        TestSupport::CAssertionRecorder Reports;
        const std::string strName = std::string("Data/Bad.") + Case.m_szExtension;
        Engine::CResourceHandle Resource = Create(Case.m_szExtension, strName);
        try
        {
            LoadInto(Resource, Case.m_szExtension, Damaged(Case.m_szFixture, Case.m_szFind, Case.m_szReplace));
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Exception)
        {
            const std::string strMessage = Exception.GetMessage();
            EXPECT_NE(strMessage.find(std::string("\"") + Case.m_szKey + "\" needs"), std::string::npos)
                << strMessage;
            EXPECT_TRUE(strMessage.ends_with(Base::CFileName(strName).GetFileName())) << strMessage;
        }
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}

TEST_F(DataNumbersTest, TheEdgesOfWhatAKeyTakesStillLoad)
{
    const struct
    {
        const char* m_szFixture;
        const char* m_szExtension;
        const char* m_szFind;
        const char* m_szReplace;
    } kCases[] = {
        {"Cow.animation.ahs", "ahsanimation", "Length 1", "Length 0"},
        {"Spark.trail.ahs", "ahstrail", "MaxSampleCount 10", "MaxSampleCount 4096"},
        {"Level.soundmixdata.ahs", "ahssoundmixdata", "Volume 0.5", "Volume 3.4e38"},
        {"Cow.skin.ahs", "ahsskin", ";2147483648;", ";4294967295;"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szReplace);
        TestSupport::CAssertionRecorder Reports;
        const Engine::CResourceHandle Resource = LoadBody(
            Case.m_szExtension, std::string("Data/Edge.") + Case.m_szExtension,
            Damaged(Case.m_szFixture, Case.m_szFind, Case.m_szReplace));
        EXPECT_TRUE(Resource.IsValidHandle());
        EXPECT_EQ(Reports.GetCount(), 0u);
    }
}
// A minus sign where a colour or a count has none is read as the C library
// reads it, counting down from 2^32 ("-1" is all bits set: white, or as
// many as there are), as files written for that reading rely on. Where
// that value is past what the key takes, the file is refused (above).
TEST_F(DataNumbersTest, AMinusSignIsReadAsTheCLibraryReadsIt)
{
    TestSupport::CAssertionRecorder Reports;
    const Engine::CTypedResourceHandle<Engine::CSkinData> Skin(
        LoadBody("ahsskin", "Data/Minus.ahsskin", Damaged("Cow.skin.ahs", ";2147483648;", ";-1;")));
    ASSERT_TRUE(Skin.IsValidHandle());
    ASSERT_EQ(Skin->GetVertices().GetSize(), 4u);
    EXPECT_EQ(Skin->GetVertices()[3].m_uColor, 0xFFFFFFFFu);

    std::string strMix = Damaged("Level.soundmixdata.ahs", "Priority 2", "Priority -1");
    strMix.replace(strMix.find("MaxInstance 3"), 13, "MaxInstance -2");
    const Engine::CTypedResourceHandle<Engine::CSoundMixData> Mix(
        LoadBody("ahssoundmixdata", "Data/Minus.ahssoundmixdata", strMix));
    ASSERT_TRUE(Mix.IsValidHandle());
    const Engine::CSoundMixInfo& Info =
        Mix->GetSoundMix(Base::CFileName::FromString("Sounds/b.wav").GetFullFileName());
    EXPECT_EQ(Info.m_uPriority, 0xFFFFFFFFu);
    EXPECT_EQ(Info.m_uMaxInstance, 0xFFFFFFFEu);

    // A glyph's corner read so lies past its other corner, which refuses the
    // font: only its size is read through the sign here.
    std::string strFont = Damaged("Small.font.ahs", "Size 300", "Size -1");
    const Engine::CTypedResourceHandle<Engine::CZRFont> Font(LoadBody("ahsfont", "Data/Minus.ahsfont", strFont));
    ASSERT_TRUE(Font.IsValidHandle());
    EXPECT_EQ(Font->GetSize(), 255u);
    // Character 200 comes first, its key a signed byte.
    ASSERT_GE(Font->GetCharCount(), 1u);
    EXPECT_EQ(Font->GetChar(0).m_uChar, 200u);
    EXPECT_EQ(Reports.GetCount(), 0u);
}
} // namespace
