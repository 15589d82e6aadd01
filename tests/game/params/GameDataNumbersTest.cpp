// Numbers that are no numbers in the game layer's data files: a modifier or a
// parameter that reads as no finite number, a hexadecimal one or one past its
// type refuses the file, naming the key and the file, and the data keeps
// nothing of it. Words still read as 0 (GameParamsTest, ModifierFileTest).
#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "game/modifiers/ModifierData.h"
#include "game/params/GameParamsData.h"
#include "tests/game/params/GameDataFixture.h"
#include "tests/support/TestSupport.h"

namespace
{
class GameDataNumbersTest : public GameDataFixture::CGameDataTest
{
};

TEST_F(GameDataNumbersTest, ANumberThatIsNoNumberRefusesTheFile)
{
    const struct
    {
        const char* m_szFile;
        const char* m_szBody;
        const char* m_szKey;
    } kCases[] = {
        // A life dot that is no number makes its target's life none: it never
        // crosses 0, and the alien never dies.
        {"Data/Modifiers/Bad.ahsmodifier", "Type LifeDot\nDuration 2\nModifier nan\nAbsolute true", "Modifier"},
        // "1e999" reads as an infinity.
        {"Data/Modifiers/Bad.ahsmodifier", "Type SpeedDebuff\nModifier -1e999", "Modifier"},
        {"Data/Modifiers/Bad.ahsmodifier", "Type SpeedBuff\nDuration inf\nModifier 0.5", "Duration"},
        // Past 32 bits, which strtoul would make all bits set.
        {"Data/Modifiers/Bad.ahsmodifier", "Type LifeDot\nSubtype -4294967296\nModifier 1", "Subtype"},
        {"Data/Modifiers/Bad.ahsmodifier", "Type LifeDot\nSubtype 0x2\nModifier 1", "Subtype"},
        {"Data/Bad.ahsgameparams", "Speed 2\nDamageCap NaN\nRadius 3", "DamageCap"},
        {"Data/Bad.ahsgameparams", "Speed 0x1p4", "Speed"},
        {"Data/Bad.ahsgameparams", "Radius 1e39", "Radius"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szBody);
        TestSupport::CAssertionRecorder Reports;
        WriteResource(Case.m_szFile, std::string("ROOT\n{\n") + Case.m_szBody + "\n}\n");
        const Base::CFileName FileName(Case.m_szFile);
        // Held, so that what the refused load left in the data can be seen.
        const Engine::CResourceHandle Refused =
            Manager().GetLoaderManager()->FindInfo(FileName)->m_pLoader->CreateResource(FileName.GetFullFileName());
        try
        {
            Manager().LoadResource(FileName);
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Exception)
        {
            const std::string strMessage = Exception.GetMessage();
            EXPECT_NE(strMessage.find(std::string("\"") + Case.m_szKey + "\" needs"), std::string::npos)
                << strMessage;
            EXPECT_TRUE(strMessage.ends_with(FileName.GetFileName())) << strMessage;
        }
        ASSERT_NE(Refused.GetResource(), nullptr);
        if (const auto* pParams = Base::DynamicCast<const Game::CGameParamsData>(Refused.GetResource()))
        {
            EXPECT_FALSE(pParams->IsLoaded());
            EXPECT_EQ(pParams->GetCount(), 0u);
        }
        if (const auto* pModifier = Base::DynamicCast<const Game::CModifierData>(Refused.GetResource()))
        {
            EXPECT_FALSE(pModifier->IsLoaded());
            EXPECT_EQ(pModifier->GetModifierType(), "");
        }
    }
}
} // namespace
