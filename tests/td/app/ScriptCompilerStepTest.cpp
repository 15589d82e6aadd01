// The script compiler's start-up step: a compiler that cannot start is shut
// down and freed (the sanitizer checks the memory) and a new one is tried
// the next frame; the one that starts gets the whole script API, the game
// layer's "ExitGame" included.
#include <gtest/gtest.h>

#include <memory>

#include "base/Actor.h"
#include "engine/app/InitAction.h"
#include "scripting/AngelScriptCompiler.h"
#include "td/app/InitActions.h"
#include "tests/support/GameHarness.h"

namespace
{
class CFailingOnceCompiler : public Scripting::CAngelScriptCompiler
{
public:
    explicit CFailingOnceCompiler(unsigned& _uAttempts) : m_uAttempts(_uAttempts) {}
    bool Init() override { return Scripting::CAngelScriptCompiler::Init() && ++m_uAttempts > 1; }

private:
    unsigned& m_uAttempts;
};

class CFailingOnceStep : public TD::CCreateScriptCompiler
{
public:
    mutable unsigned m_uAttempts = 0;

protected:
    std::unique_ptr<Engine::CScriptCompiler> NewScriptCompiler() const override
    {
        return std::make_unique<CFailingOnceCompiler>(m_uAttempts);
    }
};

TEST(ScriptCompilerStep, AFailedStartIsFreedAndTriedAgain)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.Start());
    Base::CActor Initializer;
    Initializer.Activate();
    auto* pStep = new CFailingOnceStep();
    pStep->SetParams(new Engine::CInitActionParams(Harness.Game().GetLogSystem()));
    Initializer.PushState(pStep);

    Initializer.Update(0.016f);
    EXPECT_EQ(Harness.Game().GetScriptCompiler(), nullptr);
    EXPECT_EQ(Initializer.GetCurrentState(), pStep);

    Initializer.Update(0.016f);
    auto* pCompiler = Base::DynamicCast<Scripting::CAngelScriptCompiler>(Harness.Game().GetScriptCompiler());
    ASSERT_NE(pCompiler, nullptr);
    EXPECT_EQ(Initializer.GetCurrentState(), nullptr);
    EXPECT_NE(pCompiler->GetASEngine()->GetGlobalFunctionByDecl("void ExitGame()"), nullptr);
    EXPECT_NE(pCompiler->GetASEngine()->GetGlobalFunctionByDecl("CGuiManager@ GetGuiManager()"), nullptr);
}
} // namespace
