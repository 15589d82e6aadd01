/*
 * Runs a behaviour written in AngelScript inside a real Barney actor and checks, step by step, how
 * many cogs lie on the field. The fixture compiles the script, gives the program to a level and
 * builds the map on that level, so the actor can find its state class by name. The script reads
 * the field back through a registered free function, which reaches the map by a global pointer;
 * that pointer is set last and cleared before the map is destroyed.
 */
#include "td/actors/objects/BarneyScriptApi.h"

#include <gtest/gtest.h>

#include <string>

#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/StringType.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Gear.h"
#include "td/level/Level.h"
#include "tests/td/actors/objects/ObjectFixture.h"

namespace
{
TD::CMap* g_pMap = nullptr;

uint32_t CogCount()
{
    return g_pMap != nullptr ? g_pMap->GetCogCount() : 0;
}

// Barney's behaviour as a level script writes it: a cog every generation
// delay while the field holds fewer than his limit.
const char g_szScript[] = R"(
float g_fWaited = 0.0f;
class BarneyWork
{
    CBarney@ m_Barney;
    void Init(CBarney@ _Barney) { @m_Barney = _Barney; m_Barney.SetDefaultStateName("Renamed"); }
    void Enter() {}
    void Update(float _fDeltaTime)
    {
        g_fWaited += _fDeltaTime;
        if (m_Barney.DoesGenerateCogs() && g_fWaited >= m_Barney.GetGenerationDelay() &&
            CogCount() < m_Barney.GetMinGearLimit())
        {
            g_fWaited = 0.0f;
            m_Barney.GenerateCog();
        }
    }
    void Exit() {}
    void Release() { @m_Barney = null; }
}
// Only the name of a class of the script is taken as a state name.
class Renamed
{
}
)";

class BarneyScriptTest : public ObjectTest::ObjectFixture
{
protected:
    BarneyScriptTest() : m_Level(nullptr)
    {
        m_Compiler.Init();
        Scripting::RegisterStringType(&m_Compiler);
        AngelScript::asIScriptEngine* pEngine = m_Compiler.GetASEngine();
        m_bRegistered = TD::RegisterBarneyScriptType(pEngine);
        // Must come before Build: the script calls CogCount, and an undeclared function would not
        // compile.
        pEngine->RegisterGlobalFunction("uint CogCount()", AngelScript::asFUNCTION(CogCount),
                                        AngelScript::asCALL_CDECL);
        m_pProgram = new Scripting::CAngelScriptProgram("Level", "main", pEngine);
        m_pProgram->Init();
        // The minus one leaves out the string's closing zero, which is not script text.
        m_pProgram->GetModule()->AddScriptSection("Level.zrass", g_szScript, sizeof(g_szScript) - 1);
        m_pProgram->Build();
        m_Level.SetCurrentProgram(m_pProgram);
        m_pMap = std::make_unique<TD::CMap>(MakeMapData("Data/Test.ahsmap", 4, 5), &m_Level);
        m_pMap->Activate();
        g_pMap = m_pMap.get();
    }
    ~BarneyScriptTest() override
    {
        // Teardown runs against the order of construction: the program was made from the
        // compiler's engine, so the compiler shuts down last.
        g_pMap = nullptr;
        m_pMap.reset();
        m_pProgram->Shutdown();
        delete m_pProgram;
        m_Compiler.Shutdown();
    }

    Scripting::CAngelScriptCompiler m_Compiler;
    Scripting::CAngelScriptProgram* m_pProgram = nullptr;
    TD::CLevel m_Level;
    bool m_bRegistered = false;
};

TEST_F(BarneyScriptTest, HisScriptStateThrowsACogEveryDelayWhileTheFieldHoldsFewerThanTheLimit)
{
    ASSERT_TRUE(m_bRegistered);
    ASSERT_TRUE(m_pProgram->IsCompiled());
    auto Cog = MakeTemplate<TD::CGearTemplate>("Data/Cog.ahsgeartemplate", "Gear");
    TD::CGearParams Params;
    Params.m_fLifeTime = 100.0f;
    Cog->SetParams(Params);
    auto Template = MakeTemplate<TD::CBarneyTemplate>("Data/Barney.ahsbarneytemplate", "Barney");
    Template->SetGenerationDelay(1.0f);
    Template->SetCogLimit(3);
    Template->SetGearTemplate(Cog);
    std::unique_ptr<TD::CBarney> pBarneyOwned = m_Manager.CreateActor<TD::CBarney>(Template);
    TD::CBarney* pBarney = pBarneyOwned.get();
    pBarney->Activate();
    m_pMap->AddChildActor(std::move(pBarneyOwned));
    pBarney->SetMap(m_pMap.get());
    // Names the script class; its Init then sets "Renamed", which the check after Start reads
    // back.
    pBarney->SetDefaultStateName("BarneyWork");
    pBarney->Start();
    EXPECT_EQ(pBarney->GetDefaultStateName(), "Renamed");

    // Four steps of 0.25 make the delay of 1.0 exactly, so cogs come at steps 4, 8 and 12. From
    // then on 3 < 3 fails, and a life time of 100 outlasts the 5 seconds run here.
    const uint32_t aCogs[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    for (uint32_t uCogs : aCogs)
    {
        Step(0.25f);
        EXPECT_EQ(m_pMap->GetCogCount(), uCogs);
    }
}
} // namespace
