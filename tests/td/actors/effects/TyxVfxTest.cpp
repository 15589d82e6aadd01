#include "td/actors/effects/TyxVfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/resources/data/VfxData.h"
#include "tests/td/actors/ActorFixture.h"

namespace
{
class TyxVfxTest : public ActorTest::ActorFixture
{
protected:
    TyxVfxTest()
    {
        MakeMap();
        // Left unloaded: the effects never start by themselves.
        m_Data = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Spark.ahsvfx");
    }

    Engine::CTypedResourceHandle<Engine::CVfxData> m_Data;
};

struct SEffectKeyCase
{
    int32_t m_iLayer;
    float m_fY;
    uint32_t m_uKey;
};

TEST_F(TyxVfxTest, KeyPutsTheLayerAboveTheHeight)
{
    const SEffectKeyCase aCases[] = {
        // Behind every actor, just after an actor of the same height, above
        // every actor below 2047.
        {3, 99.5f, 0x61928000u},
        {4, 99.5f, 0x81928000u},
        {5, 99.5f, 0xA1928000u},
        {4, -1.5f, 0x80028000u},
        // Heights no int holds are clamped before the conversion.
        {4, std::nanf(""), 0x80028000u},
        {3, 1e30f, 0xFFFE8000u},
    };
    for (const SEffectKeyCase& Case : aCases)
    {
        TD::CTyxVfx Effect(m_pMap.get(), m_Data, Case.m_iLayer);
        Effect.SetPosition(12.0f, Case.m_fY);
        EXPECT_EQ(Effect.GetRenderKey(), Case.m_uKey) << Case.m_iLayer << " " << Case.m_fY;
    }
    // An actor at 99.5 (0x81900000) lies between the back and middle layers.
    TD::CTyxVfx Back(m_pMap.get(), m_Data, 3);
    TD::CTyxVfx Middle(m_pMap.get(), m_Data, 4);
    Back.SetPosition(0.0f, 99.5f);
    Middle.SetPosition(0.0f, 99.5f);
    EXPECT_LT(Back.GetRenderKey(), TD::CTDActor::ComputeRenderKey(99.5f));
    EXPECT_GT(Middle.GetRenderKey(), TD::CTDActor::ComputeRenderKey(99.5f));
}

TEST_F(TyxVfxTest, SetKeyStaysWhereverTheEffectMoves)
{
    TD::CTyxVfx Effect(m_pMap.get(), m_Data, 4);
    Effect.SetRenderKey(static_cast<int32_t>(0x90000000u));
    Effect.SetPosition(0.0f, 10.0f);
    EXPECT_EQ(Effect.GetRenderKey(), 0x90000000u);
    Effect.SetPosition(0.0f, 500.0f);
    EXPECT_EQ(Effect.GetRenderKey(), 0x90000000u);
}

// An effect made for the map is the map's: it goes with the map, or at once
// when ended through it. One kept elsewhere leaves the draw list when
// deleted.
TEST_F(TyxVfxTest, EffectGoesWithTheMapOrLeavesItWhenDeleted)
{
    TD::CTyxVfx* pKept = TD::CreateMapEffect(*m_pMap, m_Data, 4);
    TD::CTyxVfx* pEnded = TD::CreateMapEffect(*m_pMap, m_Data, 4);
    {
        TD::CTyxVfx Gone(m_pMap.get(), m_Data, 4);
        m_pMap->AddRenderable(&Gone);
        EXPECT_EQ(m_pMap->GetEffectCount(), 2u);
    }
    EXPECT_EQ(m_pMap->GetEffectCount(), 2u);
    EXPECT_TRUE(m_pMap->GetRenderables().empty());
    const size_t uListed = m_App.GetVfxManager()->GetVfxList().GetSize();
    m_pMap->AddRenderable(pEnded);
    m_pMap->EndEffect(pEnded);
    EXPECT_EQ(m_pMap->GetEffectCount(), 1u);
    EXPECT_TRUE(m_pMap->GetRenderables().empty());
    EXPECT_EQ(m_App.GetVfxManager()->GetVfxList().GetSize(), uListed - 1);
    EXPECT_EQ(pKept->GetMap(), m_pMap.get());
    m_pMap.reset();
    // Deleted with the map, which also took it off the effect manager.
    EXPECT_EQ(m_App.GetVfxManager()->GetVfxList().GetSize(), uListed - 2);
}

struct SMessageCase
{
    std::vector<const char*> m_Params;
    const char* m_szMessage;
};

TEST_F(TyxVfxTest, HandlerRefusesMessagesWithoutOneOrTwoParameters)
{
    // Loaders and a data folder, as when animations load.
    TestSupport::CTempDir Dir;
    Resources().SetDataFolder(Base::CDirName(Dir.GetPath() + "/"));
    ASSERT_TRUE(Resources().Init());
    Resources().SetDeferredLoading(false);
    TD::CPlayTyxVfxHandler Handler;
    EXPECT_EQ(Handler.GetName(), "PlayTyxVfx");
    EXPECT_EQ(Handler.GetTypeID(), 6);
    const char* szUsage = "Import message params should be PlayTyxVfx <VFX Relative Path><Optional Layer>";
    const SMessageCase aCases[] = {
        {{}, szUsage},
        {{"Data/Fx/Spark.ahsvfx", "Front", "extra"}, szUsage},
        {{"Data/Fx/Missing.ahsvfx"}, "Resource 'Data/Fx/Missing.ahsvfx' referenced in animation message not found"},
        {{"Data/Fx/Missing.ahsvfx", "Back"},
         "Resource 'Data/Fx/Missing.ahsvfx' referenced in animation message not found"},
    };
    for (const SMessageCase& Case : aCases)
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = TD::CPlayTyxVfxHandler::MessageType;
        for (const char* szParam : Case.m_Params)
            Message.m_ParamArray.Add(szParam);
        try
        {
            Handler.PreProcess(&Message);
            ADD_FAILURE() << Case.m_szMessage;
        }
        catch (const Base::CException& Refused)
        {
            EXPECT_EQ(Refused.GetMessage(), Case.m_szMessage);
        }
        EXPECT_FALSE(Message.m_ResourceUsed.IsValidHandle());
    }
    // A prepared message is carried out without a word.
    Engine::CAnimationMessage Prepared;
    Prepared.m_ParamArray.Add("Data/Fx/Spark.ahsvfx");
    Prepared.m_ResourceUsed = m_Data;
    m_Reports.Clear();
    Handler.Process(Prepared);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
    // Carrying out a message never prepared is reported, not fatal.
    Engine::CAnimationMessage Unprepared;
    Handler.Process(Unprepared);
    EXPECT_TRUE(m_Reports.Contains("PreProcess has not been called"));
}
} // namespace
