/*
 * Checks the text forms of sound types, the table of sound mixes kept by file name, and the
 * loading and saving of that table. A name missing from the table gives a default record, and an
 * entry in a file likewise falls back to the defaults for the values it leaves out. An unknown
 * type is reported and read as FX, so it does not stop a load. Saving writes every value of every
 * entry in the table's order, which the exact text comparisons rely on.
 */
#include "engine/resources/data/SoundMixData.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Exception.h"
#include "engine/resources/data/AhsSoundMixDataLoader.h"
#include "engine/resources/data/AhsSoundMixDataSaver.h"
#include "engine/sound/SoundType.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CSoundMixData;
using Engine::CSoundMixInfo;
using Engine::CTypedResourceHandle;
namespace SoundType = Engine::SoundType;

namespace
{
class SoundMixDataTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    CTypedResourceHandle<CSoundMixData> Load(const std::string& _strBody, const char* _szName = "Data/Level.ahssoundmixdata")
    {
        return LoadBody("ahssoundmixdata", _szName, _strBody);
    }
};

std::vector<std::string> NamesOf(const CSoundMixData& _Data)
{
    std::vector<std::string> Names;
    // The names are taken in the table's own order, so the expected lists below check the sorting
    // too.
    for (const auto& Entry : _Data.GetSoundMixes())
        Names.push_back(Entry.first);
    return Names;
}
} // namespace

TEST(SoundTypeTest, TextFormsConvertBothWays)
{
    const struct
    {
        SoundType::Type m_Type;
        const char* m_szText;
    } kCases[] = {
        {SoundType::FX, "FX"},
        {SoundType::Music, "Music"},
        {SoundType::Jingle, "Jingle"},
        {SoundType::Voice, "Voice"},
    };
    TestSupport::CAssertionRecorder Reports;
    for (const auto& Case : kCases)
    {
        // The expected number is the row's position in the table, from FX as 0 to Voice as 3, so
        // rows must stay in the order of the enum's values. Case has to be a reference for this: a
        // copy would have an unrelated address.
        EXPECT_EQ(static_cast<int>(Case.m_Type), static_cast<int>(&Case - kCases));
        EXPECT_EQ(Engine::ConvertToString(Case.m_Type), Case.m_szText);
        EXPECT_EQ(Engine::ConvertToSoundType(Case.m_szText), Case.m_Type);
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}

TEST(SoundTypeTest, UnknownTextsAndValuesAreReportedAndGiveFX)
{
    // The match is exact, so a different case or a blank at either end already makes the text
    // unknown.
    for (const char* szText : {"music", "MUSIC", " Voice", "", "Jingle "})
    {
        // A recorder for each round, so that a report caused by an earlier text cannot satisfy the
        // check.
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Engine::ConvertToSoundType(szText), SoundType::FX) << szText;
        EXPECT_TRUE(Reports.Contains(std::string(szText) + " is an unkown SoundType.")) << szText;
    }
    TestSupport::CAssertionRecorder Reports;
    // The value 7 lies past Voice, which is 3.
    EXPECT_EQ(Engine::ConvertToString(static_cast<SoundType::Type>(7)), "FX");
    EXPECT_TRUE(Reports.Contains("Unhandled sound Type"));
}

TEST(SoundMixDataEntriesTest, NewRecordAndMissingNamesGiveTheDefaults)
{
    // The fields are volume, lowest and highest pitch ratio, priority, greatest number of
    // instances, and type.
    const CSoundMixInfo Expected{1.0f, 1.0f, 1.0f, 5, 5, SoundType::FX};
    EXPECT_EQ(CSoundMixInfo(), Expected);
    CSoundMixData Data;
    EXPECT_EQ(Data.GetSoundMix("Nothing.wav"), Expected);
    CSoundMixInfo Loud;
    Loud.m_fVolume = 2.0f;
    Data.SetSoundMix("A.wav", Loud);
    // Setting the same name again replaces the record: the table keeps one entry, and the volume
    // of 2 is gone.
    Data.SetSoundMix("A.wav", Expected);
    EXPECT_EQ(Data.GetSoundMixes().size(), 1u);
    // A.wav now equals the defaults in value, so comparing values could not show whether a name
    // was found. The next check therefore compares addresses, as missing names share one default
    // record.
    EXPECT_EQ(Data.GetSoundMix("A.wav"), Expected);
    // Names are compared byte by byte.
    EXPECT_EQ(&Data.GetSoundMix("a.wav"), &Data.GetSoundMix("Nothing.wav"));
}

TEST_F(SoundMixDataTest, FixtureLoadsEveryChildAsOneSoundKeyedByItsFullFileName)
{
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CSoundMixData> Data = Load(ResourceDataFixtures::ReadFixture("Level.soundmixdata.ahs"));
    ASSERT_NE(Data.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
    // Capital letters sort before small ones byte by byte, so A.wav precedes a.wav and both are
    // kept as separate sounds.
    EXPECT_EQ(NamesOf(*Data), (std::vector<std::string>{"Sounds\\A.wav", "Sounds\\a.wav", "Sounds\\b.wav"}));
    EXPECT_EQ(Data->GetSoundMix("Sounds\\b.wav"), (CSoundMixInfo{0.5f, 0.9f, 1.25f, 2, 3, SoundType::Music}));
    EXPECT_EQ(Data->GetSoundMix("Sounds\\A.wav"), (CSoundMixInfo{1.0f, 1.0f, 1.0f, 5, 5, SoundType::Voice}));
    // The entry node's own name does not matter.
    EXPECT_EQ(Data->GetSoundMix("Sounds\\a.wav").m_Type, SoundType::Jingle);
}

TEST_F(SoundMixDataTest, SavedFixtureReadsBackEqualInNameOrder)
{
    CTypedResourceHandle<CSoundMixData> First = Load(ResourceDataFixtures::ReadFixture("Level.soundmixdata.ahs"));
    CTypedResourceHandle<CSoundMixData> Second =
        LoadFile("ahssoundmixdata", "Data/Copy.ahssoundmixdata", SaveFile("ahssoundmixdata", First));
    ASSERT_NE(Second.Get(), nullptr);
    EXPECT_EQ(Second->GetSoundMixes(), First->GetSoundMixes());

    // Builds one saved entry as the saver lays it out, with tabs and CRLF line ends, so that the
    // expected text stays readable.
    auto Entry = [](const char* _szName, const char* _szValues, const char* _szType) {
        return std::string("\tSound ") + _szName + "\r\n\t{\r\n" + _szValues + "\t\tType " + _szType + "\r\n\t}\r\n";
    };
    // Values equal to the defaults are written out as well, so a saved file does not depend on
    // what the defaults are.
    const char* szDefaults = "\t\tVolume 1\r\n\t\tMinPitchRatio 1\r\n\t\tMaxPitchRatio 1\r\n"
                             "\t\tPriority 5\r\n\t\tMaxInstance 5\r\n";
    const std::string strBody = SaveBody("ahssoundmixdata", First);
    EXPECT_EQ(strBody, "ROOT \r\n{\r\n" + Entry("Sounds\\A.wav", szDefaults, "Voice") +
                           Entry("Sounds\\a.wav", szDefaults, "Jingle") +
                           Entry("Sounds\\b.wav",
                                 "\t\tVolume 0.5\r\n\t\tMinPitchRatio 0.9\r\n\t\tMaxPitchRatio 1.25\r\n"
                                 "\t\tPriority 2\r\n\t\tMaxInstance 3\r\n",
                                 "Music") +
                           "}\r\n");
    // Saving the reloaded copy gives the same text, so nothing drifts over repeated saves.
    EXPECT_EQ(SaveBody("ahssoundmixdata", Second), strBody);
}

TEST_F(SoundMixDataTest, EdgeBodies)
{
    {
        CTypedResourceHandle<CSoundMixData> Data = Load("ROOT\n{\n}\n", "Empty");
        EXPECT_TRUE(Data->GetSoundMixes().empty());
        // An empty table still writes the root and its braces, which is a body that loads again.
        EXPECT_EQ(SaveBody("ahssoundmixdata", Data), "ROOT \r\n{\r\n}\r\n");
    }
    {
        // The later entry of one name replaces the earlier one as a whole.
        CTypedResourceHandle<CSoundMixData> Data =
            Load("ROOT\n{\nSound x.wav\n{\nVolume 0.25\nType Music\n}\nSound x.wav\n{\nPriority 9\n}\n}\n", "Twice");
        // The second entry gives just a priority, so volume and type go back to 1 and FX and do
        // not keep 0.25 and Music from the first.
        EXPECT_EQ(Data->GetSoundMix("x.wav"), (CSoundMixInfo{1.0f, 1.0f, 1.0f, 9, 5, SoundType::FX}));
    }
    {
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<CSoundMixData> Data = Load("ROOT\n{\nSound y.wav\n{\nType MUSIC\n}\n}\n", "Upper");
        EXPECT_EQ(Data->GetSoundMix("y.wav").m_Type, SoundType::FX);
        EXPECT_TRUE(Reports.Contains("MUSIC is an unkown SoundType."));
    }
    // A body cut inside a block is refused (DamagedBodyTest).
}

TEST_F(SoundMixDataTest, SavingAnInvalidHandleIsReportedAndRefused)
{
    TestSupport::CAssertionRecorder Reports;
    // The invalid handle is reported first and then refused with an exception, so a caller cannot
    // take the result for an empty file.
    EXPECT_THROW(SaveBody("ahssoundmixdata", Engine::CResourceHandle()), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));
}
