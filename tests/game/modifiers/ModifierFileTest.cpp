/*
 * Tests the modifier file type in both directions through the resource manager. Text bodies are
 * loaded, flattened into one line by Describe and compared with the expected fields, so a single
 * string comparison covers the whole object. Saving is checked twice, first as the bytes written
 * to a stream and then by loading a saved file again under a new name. The remaining tests cover
 * the type's registration, data for which no factory is found, and input that must be refused.
 */
#include "game/modifiers/AhsModifierLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Exception.h"
#include "engine/resources/ResourceInfo.h"
#include "game/modifiers/ModifierData.h"
#include "game/modifiers/ModifierFactory.h"
#include "tests/game/params/GameDataFixture.h"
#include "tests/support/TestSupport.h"

using Engine::CTypedResourceHandle;
using Game::CModifierData;

namespace
{
class ModifierFileTest : public GameDataFixture::CGameDataTest
{
protected:
    CTypedResourceHandle<CModifierData> Load(const std::string& _strBody,
                                             const std::string& _strName = "Data/Modifiers/Test.ahsmodifier")
    {
        return LoadBody<CModifierData>(_strName, _strBody);
    }
};

// Every field, in the saver's order, as one text.
std::string Describe(const CModifierData& _Data)
{
    // Numbers are compared as printed text, so precision beyond what ConvertToString prints goes
    // unnoticed: 0.1234567 and 0.123457 look the same here.
    return "Duration=" + Base::ConvertToString(_Data.GetDuration()) +
           " Modifier=" + Base::ConvertToString(_Data.GetModifier()) +
           " Permanent=" + Base::ConvertToString(_Data.IsPermanent()) +
           " Benefic=" + Base::ConvertToString(_Data.IsBenefic()) +
           " Absolute=" + Base::ConvertToString(_Data.IsAbsolute()) +
           " OnBaseStat=" + Base::ConvertToString(_Data.IsOnBaseStat()) + " Type=" + _Data.GetModifierType() +
           " Subtype=" + Base::ConvertToString(_Data.GetSubtype());
}
} // namespace

TEST_F(ModifierFileTest, TypeIsAhsTextWithHeaderBothWays)
{
    // The casts give both pointers one type, which the braced list needs, and let the loader and
    // saver registries pass through the same checks.
    for (Engine::CResourceTypeRegistry* pRegistry :
         {static_cast<Engine::CResourceTypeRegistry*>(Manager().GetLoaderManager()),
          static_cast<Engine::CResourceTypeRegistry*>(Manager().GetSaverManager())})
    {
        const Engine::CResourceInfo* pInfo = pRegistry->FindInfo(Base::CCRCString("ahsmodifier"));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_TRUE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_strFormat, "ahs");
        EXPECT_EQ(pInfo->m_strType, "modifier");
    }
}

TEST_F(ModifierFileTest, KeysAreFoundAnywhereAndTheFirstInDepthFirstOrderWins)
{
    // Absent keys show the defaults, among them Duration -1 and OnBaseStat true. A flag key that
    // is present with any tested text but "true", in whatever case, gives false, so "OnBaseStat
    // no" overrides its default. In the nested case Effect is entered before its later siblings:
    // Duration 3 beats 9, and SpeedBuff, two levels down, beats SpeedDebuff.
    const struct
    {
        const char* m_szWhat;
        const char* m_szBody;
        const char* m_szFields;
    } kCases[] = {
        {"no keys", "ROOT\n{\n}\n",
         "Duration=-1 Modifier=0 Permanent=false Benefic=false Absolute=false OnBaseStat=true Type= Subtype=0"},
        {"every key",
         "ROOT\n{\nType LifeDot\nSubtype 2\nDuration 2.5\nModifier 10\nPermanent TRUE\nBenefic true\n"
         "Absolute True\nOnBaseStat false\n}\n",
         "Duration=2.5 Modifier=10 Permanent=true Benefic=true Absolute=true OnBaseStat=false Type=LifeDot Subtype=2"},
        {"flags other than true read false",
         "ROOT\n{\nPermanent yes\nBenefic 1\nAbsolute\nOnBaseStat no\n}\n",
         "Duration=-1 Modifier=0 Permanent=false Benefic=false Absolute=false OnBaseStat=false Type= Subtype=0"},
        {"nested keys, first in depth-first order",
         "ROOT\n{\nEffect\n{\nDuration 3\nInner\n{\nType SpeedBuff\n}\n}\nType SpeedDebuff\nDuration 9\n"
         "Subtype 1\n}\n",
         "Duration=3 Modifier=0 Permanent=false Benefic=false Absolute=false OnBaseStat=true Type=SpeedBuff Subtype=1"},
        // A negative subtype, which the core's unsigned conversion would
        // wrap, refuses the file (GameDataNumbersTest).
        {"numbers as the core reads them", "ROOT\n{\nDuration abc\nModifier 0.5x\nSubtype 3z\n}\n",
         "Duration=0 Modifier=0.5 Permanent=false Benefic=false Absolute=false OnBaseStat=true Type= "
         "Subtype=3"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        // The index comes from the element's address, so the loop must bind by reference; a copy
        // would break the subtraction. It gives each case its own file name, 0 to 4.
        CTypedResourceHandle<CModifierData> Data =
            Load(Case.m_szBody, std::string("Data/Modifiers/") + std::to_string(&Case - kCases) + ".ahsmodifier");
        ASSERT_NE(Data.Get(), nullptr);
        EXPECT_TRUE(Data->IsLoaded());
        EXPECT_EQ(Describe(*Data), Case.m_szFields);
    }
}

TEST_F(ModifierFileTest, AFileWithoutKeysHasNoFactory)
{
    CTypedResourceHandle<CModifierData> Data = Load("ROOT\n{\n}\n");
    // Recording starts after the load, so the report found below can only come from the factory
    // lookup.
    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(Game::CModifierFactoryManager::GetInstance().CreateModifier(Data), nullptr);
    EXPECT_TRUE(Reports.Contains("Modifier Factory not found"));
}

TEST_F(ModifierFileTest, SavedFilesReadBackEqual)
{
    // Values at the edges of the format: the largest 32-bit unsigned number, seven decimals where
    // six are written, and a small negative exponent. OnBaseStat is false because its default is
    // true, so losing the key would show.
    CTypedResourceHandle<CModifierData> Data = Load(
        "ROOT\n{\nType SpeedDebuff\nSubtype 4294967295\nDuration 0.1234567\nModifier -1e-7\nPermanent true\n"
        "Benefic false\nAbsolute true\nOnBaseStat false\n}\n");
    std::string strBody;
    {
        Base::CBuffer Body;
        Base::CStreamWriter Writer(&Body);
        Manager().SaveResourceToStream(Data, Writer, Base::CCRCString("ahsmodifier"));
        // The size is passed along, so the copy does not depend on a terminating zero.
        strBody.assign(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    }
    // Searched for rather than compared whole, as the type has a header besides this body. Type
    // and Subtype come last although the source listed them first, and the exponent has three
    // digits.
    EXPECT_NE(strBody.find("ROOT \r\n{\r\n\tDuration 0.123457\r\n\tModifier -1e-007\r\n\tPermanent true\r\n"
                           "\tBenefic false\r\n\tAbsolute true\r\n\tOnBaseStat false\r\n\tType SpeedDebuff\r\n"
                           "\tSubtype 4294967295\r\n}\r\n"),
              std::string::npos)
        << strBody;

    // Through the manager's file saving (a new file replaces the old one only
    // once complete), then loaded again under another name.
    const Base::CFileName Saved("Data/Modifiers/Saved.ahsmodifier");
    Manager().SaveResource(Data, Saved);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Join("Modifiers/Saved.ahsmodifier")));
    CTypedResourceHandle<CModifierData> Again = Manager().LoadResource(Saved);
    ASSERT_NE(Again.Get(), nullptr);
    // A different object proves that the fields below were read from the saved file and not handed
    // back from the original.
    ASSERT_NE(Again.Get(), Data.Get());
    EXPECT_EQ(Describe(*Again),
              "Duration=0.123457 Modifier=-1e-007 Permanent=true Benefic=false Absolute=true OnBaseStat=false "
              "Type=SpeedDebuff Subtype=4294967295");
    EXPECT_FLOAT_EQ(Again->GetDuration(), 0.123457f);
}

TEST_F(ModifierFileTest, DamagedFilesAreRefusedAndAnInvalidHandleIsNotSaved)
{
    // Both bodies leave ROOT unclosed; in the second, the only closing brace belongs to Effect.
    for (const char* szBody : {"ROOT\n{\nType LifeDot\n", "ROOT\n{\nEffect\n{\n}\n"})
    {
        SCOPED_TRACE(szBody);
        EXPECT_THROW(Load(szBody, "Data/Modifiers/Damaged.ahsmodifier"), Base::CException);
    }
    TestSupport::CAssertionRecorder Reports;
    Base::CBuffer Body;
    {
        // The writer's scope ends before the size is checked, so anything written as it is
        // destroyed would count too.
        Base::CStreamWriter Writer(&Body);
        // The invalid handle is both reported and thrown on, and the buffer must stay empty.
        EXPECT_THROW(Manager().SaveResourceToStream(Engine::CResourceHandle(), Writer, Base::CCRCString("ahsmodifier")),
                     Base::CFileException);
    }
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));
    EXPECT_EQ(Body.GetSize(), 0u);
}
