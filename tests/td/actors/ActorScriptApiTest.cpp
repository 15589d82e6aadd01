#include "td/actors/ActorScriptApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ExecuteContext.h"
#include "scripting/StringType.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/ScenePreview.h"
#include "td/player/tools/PlayerSkill.h"
#include "tests/td/actors/ActorFixture.h"

namespace
{
// Scripts hold the field's actors, the map, the level and its barn and ship
// through cells, whatever layer each sits in; the other actors (the player's
// tools) stay plain pointers.
static_assert(Scripting::ScriptHandled<TD::CTDActor> && Scripting::ScriptHandled<ActorTest::CPlainActor>);
static_assert(Scripting::ScriptHandled<TD::CMap> && Scripting::ScriptHandled<TD::CLevel>);
static_assert(Scripting::ScriptHandled<TD::CBarn> && Scripting::ScriptHandled<TD::CShip>);
static_assert(!Scripting::ScriptHandled<TD::CPlayerSkill> && !Scripting::ScriptHandled<Base::CActor>);

std::vector<std::string> g_Records;

void Record(const Base::CString& _strText)
{
    g_Records.push_back(_strText);
}

// A level script that keeps the actor its state's "Init" received.
const char g_szScript[] = R"(
CTDActor@ g_Actor;
class Walk
{
    void Init(CTDActor@ _Actor) { @g_Actor = _Actor; Record("Init"); }
    void Enter() { Record("Enter"); }
    void Update(float _fDeltaTime) { g_Actor.SetAnimation("Walk"); Record(_fDeltaTime > 0.2f ? "Update" : "short"); }
    void Exit() { Record("Exit"); }
    void Release() { Record("Release"); }
}
void Use() { g_Actor.SetAnimation("Run"); Record("used"); }
void Drop() { @g_Actor = null; }
)";

class ActorScriptApiTest : public ActorTest::ActorFixture
{
protected:
    ActorScriptApiTest() : m_Level(nullptr)
    {
        g_Records.clear();
        m_Compiler.Init();
        Scripting::RegisterStringType(&m_Compiler);
        AngelScript::asIScriptEngine* pEngine = m_Compiler.GetASEngine();
        m_bRegistered = TD::RegisterActorScriptType(pEngine, "CTDActor");
        pEngine->RegisterGlobalFunction("void Record(const CString&in)", AngelScript::asFUNCTION(Record),
                                        AngelScript::asCALL_CDECL);
        m_pProgram = new Scripting::CAngelScriptProgram("Level", "main", pEngine);
        m_pProgram->Init();
        m_pProgram->GetModule()->AddScriptSection("Level.zrass", g_szScript, sizeof(g_szScript) - 1);
        m_pProgram->Build();
        m_Level.SetCurrentProgram(m_pProgram);
        m_pMap = std::make_unique<TD::CMap>(MakeMapData("Data/Test.ahsmap", 4, 4), &m_Level);
        m_pMap->Activate();
    }
    ~ActorScriptApiTest() override
    {
        m_pMap.reset();
        m_pProgram->Shutdown();
        delete m_pProgram;
        m_Compiler.Shutdown();
    }
    bool Call(const char* _szFunction)
    {
        // A state's script object may have been the entry (and be gone):
        // another global function first, so the name is taken anew.
        m_pProgram->SetEntryPoint("Drop");
        m_pProgram->SetEntryPoint(_szFunction);
        return m_pProgram->Execute({});
    }

    // What stopped the call, which must fail alone: its owner is told, the
    // program goes on.
    std::string FailureOf(const char* _szFunction)
    {
        std::string strWhat;
        const Scripting::ScriptFailureListener Previous = Scripting::SetScriptFailureListener(
            [&strWhat](const Scripting::SScriptFailure& _Failure) { strWhat += _Failure.m_strWhat; });
        const bool bFinished = Call(_szFunction);
        Scripting::SetScriptFailureListener(Previous);
        EXPECT_FALSE(bFinished) << _szFunction;
        return strWhat;
    }

    Scripting::CAngelScriptCompiler m_Compiler;
    Scripting::CAngelScriptProgram* m_pProgram = nullptr;
    TD::CLevel m_Level;
    bool m_bRegistered = false;
};

using Strings = std::vector<std::string>;

TEST_F(ActorScriptApiTest, ScriptStateReceivesTheActorAndAStaleHandleIsAScriptException)
{
    ASSERT_TRUE(m_bRegistered);
    ASSERT_TRUE(m_pProgram->IsCompiled());
    const size_t uCells = Scripting::CScriptHandle::GetCount();
    auto Template = MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain");
    ActorTest::CPlainActor* pActor = m_pMap->AddChildActor(MakePlainActor(Template));
    pActor->SetMap(m_pMap.get());
    const Base::CHandle<Base::CActor> Handle(pActor);

    pActor->ChangeState("Walk");
    m_pMap->Update(0.25f);
    EXPECT_EQ(g_Records, (Strings{"Init", "Enter", "Update"}));
    EXPECT_EQ(pActor->GetAnimationName(), "Walk");
    g_Records.clear();
    EXPECT_TRUE(Call("Use"));
    EXPECT_EQ(g_Records, Strings{"used"});
    EXPECT_EQ(pActor->GetAnimationName(), "Run");

    // Waiting for deletion, the actor is gone for scripts already.
    g_Records.clear();
    pActor->Destroy();
    EXPECT_EQ(g_Records, (Strings{"Exit", "Release"}));
    EXPECT_NE(FailureOf("Use").find("The actor was destroyed"), std::string::npos);
    EXPECT_EQ(pActor->GetAnimationName(), "Run");
    // Deleted, the handle stays stale.
    m_pMap->Update(0.25f);
    EXPECT_FALSE(Handle.IsAlive());
    EXPECT_NE(FailureOf("Use").find("The actor was destroyed"), std::string::npos);
    EXPECT_TRUE(Call("Drop"));
    EXPECT_EQ(Scripting::CScriptHandle::GetCount(), uCells);
}
} // namespace
