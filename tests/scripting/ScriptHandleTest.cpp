// Script handles to objects that die while scripts hold them: the checked
// wrapper any layer binds its handled classes with (the game's actors), and
// the one list of script API steps.
#include "scripting/ScriptHandle.h"

#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "base/Actor.h"
#include "scripting/ScriptApi.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::Records;
using Strings = std::vector<std::string>;

namespace
{
class CWalker : public Base::CActor
{
    BASE_DECLARE_TYPE(CWalker, Base::CActor)
public:
    void Step() { ++m_iSteps; }
    int GetSteps() const { return m_iSteps; }

private:
    int m_iSteps = 0;
};

} // namespace

// Walkers are held through cells, as the game's actors will be; the
// engine's own actors (players, managers) stay plain pointers.
template <> struct Scripting::SScriptLiveness<Base::CActor>
{
    template <class T> static constexpr bool bCovers = std::is_base_of_v<CWalker, T>;
    static bool IsUsable(const Base::CActor* /*_pActor*/) { return true; }
    static const char* GoneMessage() { return "The actor was destroyed"; }
};

namespace
{
CWalker* g_pWalker = nullptr;

struct SGetWalker
{
    CWalker* operator()() const { return g_pWalker; }
};

// Actors bound as the game layer binds its own: a handled class, every
// method through the checked wrapper.
class ScriptHandleTest : public ScriptFixture::CScriptTest
{
protected:
    void RegisterScriptApi() override
    {
        CScriptTest::RegisterScriptApi();
        Scripting::CAngelScriptClass<CWalker>(m_pCompiler.get(), "CWalker").RegisterRefType();
        using namespace AngelScript;
        ASSERT_GE(Engine()->RegisterObjectMethod(
                      "CWalker", "void Step()",
                      asFunctionPtr(Scripting::CheckedMethod<CWalker, &CWalker::Step>()),
                      asCALL_CDECL_OBJFIRST),
                  0);
        ASSERT_GE(Engine()->RegisterObjectMethod(
                      "CWalker", "int GetSteps() const",
                      asFunctionPtr(Scripting::CheckedMethod<CWalker, &CWalker::GetSteps>()),
                      asCALL_CDECL_OBJFIRST),
                  0);
        ASSERT_TRUE(
            Scripting::RegisterGlobalFunction(m_pCompiler.get(), "CWalker@ GetWalker()",
                                              Scripting::CheckedFunction<SGetWalker, false>()));
    }
    bool Call(Scripting::CAngelScriptProgram* _pProgram, const char* _szFunction)
    {
        Records().clear();
        _pProgram->SetEntryPoint(_szFunction);
        return _pProgram->Execute({});
    }
};

TEST_F(ScriptHandleTest, AStaleActorHandleIsAScriptExceptionAfterANewActorTakesTheAddress)
{
    const size_t uCells = Scripting::CScriptHandle::GetCount();
    // One slot of storage for every walker, as a pool allocator gives it.
    alignas(CWalker) unsigned char Storage[sizeof(CWalker)];
    g_pWalker = new (Storage) CWalker();
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CWalker@ g_Walker;
void Keep() { @g_Walker = GetWalker(); g_Walker.Step(); RecordInt(g_Walker.GetSteps()); }
void Use() { g_Walker.Step(); Record("after"); }
void Compare() { RecordInt(g_Walker is GetWalker() ? 1 : 0); }
void Drop() { @g_Walker = null; }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    EXPECT_TRUE(Call(pProgram, "Keep"));
    EXPECT_EQ(Records(), Strings{"1"});
    EXPECT_TRUE(Call(pProgram, "Compare"));
    EXPECT_EQ(Records(), Strings{"1"});

    g_pWalker->~CWalker();
    g_pWalker = new (Storage) CWalker();
    {
        TestSupport::CFatalThrows Fatal;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "Use"); }));
        EXPECT_EQ(Records(), Strings{});
    }
    EXPECT_EQ(g_pWalker->GetSteps(), 0);
    // The new walker has a handle of its own.
    EXPECT_TRUE(Call(pProgram, "Compare"));
    EXPECT_EQ(Records(), Strings{"0"});

    // Scripts that let go of their handles leave no cell behind.
    EXPECT_TRUE(Call(pProgram, "Drop"));
    EXPECT_EQ(Scripting::CScriptHandle::GetCount(), uCells);
    g_pWalker->~CWalker();
    g_pWalker = nullptr;
}

TEST(ScriptApiStepsTest, AStepGoesBeforeTheNamedOneAndBadInsertionsAreReported)
{
    const auto Names = [](const std::vector<Scripting::SScriptApiStep>& _Steps)
    {
        Strings Result;
        for (const Scripting::SScriptApiStep& Step : _Steps)
            Result.emplace_back(Step.m_szName);
        return Result;
    };
    std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
    EXPECT_EQ(Names(Steps), (Strings{"Text", "Engine", "Gui", "Sound"}));
    const Scripting::SScriptApiStep Game{"Game", [](Engine::CScriptCompiler*) {}};
    TestSupport::CAssertionRecorder Assertions;
    EXPECT_TRUE(Scripting::InsertScriptApiStep(Steps, "Sound", Game));
    EXPECT_EQ(Assertions.GetCount(), 0u);
    EXPECT_EQ(Names(Steps), (Strings{"Text", "Engine", "Gui", "Game", "Sound"}));
    // Twice, or before a step nobody listed: reported, the list unchanged.
    EXPECT_FALSE(Scripting::InsertScriptApiStep(Steps, "Sound", Game));
    EXPECT_FALSE(Scripting::InsertScriptApiStep(Steps, "Missing", {"Other", Game.m_pRegister}));
    EXPECT_EQ(Assertions.GetCount(), 2u);
    EXPECT_EQ(Names(Steps), (Strings{"Text", "Engine", "Gui", "Game", "Sound"}));
}
} // namespace
