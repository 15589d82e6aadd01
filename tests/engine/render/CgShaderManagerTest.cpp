/*
 * Exercises the shader manager's Cg context through compiles that succeed, compiles that are
 * refused and one that is forced to fail. Each test creates a manager, compiles in its context and
 * asks CheckCgError for the outcome: true when no error is waiting, false for an error the program
 * survives, and a fatal report for a compiler error. Asking also clears a survivable error, so a
 * refused compile has to be followed by a check before the next outcome is judged.
 */
#include "engine/render/CgShaderManager.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Buffer.h"
#include "platform/cg/Cg.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace Cg = Platform::Cg;

std::string Text(const Base::CBuffer& _Buffer)
{
    return std::string(reinterpret_cast<const char*>(_Buffer.GetData()), _Buffer.GetSize());
}

// The two default sources compile, for their own stage only, into programs
// with the parameter the renderer feeds; comments and spacing do not matter.
TEST(CgShaderManager, DefaultSourcesCompileWithTheirNamedParameter)
{
    // Recording has to start before the manager exists, because creating it writes the line looked
    // for below.
    TestSupport::CLogRecorder Log;
    Engine::CCgShaderManager Manager;
    EXPECT_TRUE(Log.Contains("Creating Context"));
    struct CCase
    {
        std::string m_strText;
        int32_t m_Profile;
        int32_t m_OtherProfile;
        const char* m_szParameter;
    };
    const CCase Cases[] = {
        {Text(Manager.GetDefaultPixelShaderSource()), Cg::Value::ProfilePs11, Cg::Value::ProfileVs20, "decal"},
        {Text(Manager.GetDefaultVertexShaderSource()), Cg::Value::ProfileVs20, Cg::Value::ProfilePs11,
         "ModelProjMatrix"},
    };
    // The exact lengths catch a changed source as well as a terminator counted in the buffer's
    // size.
    EXPECT_EQ(Cases[0].m_strText.size(), 211u);
    EXPECT_EQ(Cases[1].m_strText.size(), 323u);
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szParameter);
        for (const std::string& strText : {Case.m_strText, "/* same */ " + Case.m_strText + "\n// end\n"})
        {
            // No entry point is named here, and the default sources must still compile; the other
            // calls name one.
            Cg::CProgram* pProgram = Cg::CreateProgram(Manager.GetContext(), Cg::Value::Source, strText.c_str(),
                                                       Case.m_Profile, nullptr, nullptr);
            EXPECT_TRUE(Engine::CheckCgError("Compiling default"));
            ASSERT_NE(pProgram, nullptr);
            EXPECT_TRUE(Cg::IsProgramCompiled(pProgram));
            const std::string strCompiled = Cg::GetProgramString(pProgram, Cg::Value::CompiledProgram);
            EXPECT_FALSE(strCompiled.empty());
            Cg::CParameter* pParameter = Cg::GetNamedParameter(pProgram, Case.m_szParameter);
            ASSERT_NE(pParameter, nullptr);
            EXPECT_EQ(Cg::GetParameterResourceIndex(pParameter), 0);
            EXPECT_EQ(Cg::GetNamedParameter(pProgram, "Missing"), nullptr);

            // The compiled text is accepted back as an object.
            Cg::CProgram* pObject = Cg::CreateProgram(Manager.GetContext(), Cg::Value::Object,
                                                      strCompiled.c_str(), Case.m_Profile, "main", nullptr);
            EXPECT_NE(pObject, nullptr);
            Cg::DestroyProgram(pObject);
            Cg::DestroyProgram(pProgram);
        }
        // The other stage's profile refuses it.
        EXPECT_EQ(Cg::CreateProgram(Manager.GetContext(), Cg::Value::Source, Case.m_strText.c_str(),
                                    Case.m_OtherProfile, "main", nullptr),
                  nullptr);
        // Takes the refusal's error away as well, so the next case's first check does not see it.
        EXPECT_FALSE(Engine::CheckCgError("Compiling for the other stage"));
    }
}

// Any other text, or another entry point, is an error the program survives:
// CheckCgError logs it and answers false.
TEST(CgShaderManager, OtherTextsAreNonFatalErrors)
{
    TestSupport::CLogRecorder Log;
    Engine::CCgShaderManager Manager;
    const std::string strPixel = Text(Manager.GetDefaultPixelShaderSource());
    struct CCase
    {
        const char* m_szName;
        std::string m_strText;
        const char* m_szEntry;
    };
    // The truncated row loses the last three characters, while the other entry row keeps the good
    // text and changes only the entry name, so text and entry are tested separately.
    const CCase Cases[] = {
        {"empty", "", "main"},
        {"other shader", "float4 main() : COLOR { return 1; }", "main"},
        {"truncated", strPixel.substr(0, strPixel.size() - 3), "main"},
        {"other entry", strPixel, "shade"},
    };
    for (const CCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        EXPECT_EQ(Cg::CreateProgram(Manager.GetContext(), Cg::Value::Source, Case.m_strText.c_str(),
                                    Cg::Value::ProfilePs11, Case.m_szEntry, nullptr),
                  nullptr);
        // The case name goes into the message, which is how the log check after the loop finds the
        // other shader row.
        EXPECT_FALSE(Engine::CheckCgError("Compiling " + Base::CString(Case.m_szName)));
        // The error is read once.
        EXPECT_TRUE(Engine::CheckCgError("Again"));
    }
    EXPECT_TRUE(Log.Contains("Compiling other shader"));
}

// A compiler error ends the program with the compiler's listing.
TEST(CgShaderManager, CompilerErrorIsFatalWithTheListing)
{
    // Turns the fatal end into a CFatalThrown exception, so it must be alive when CheckCgError
    // runs.
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Reports;
    Engine::CCgShaderManager Manager;
    // Arms the failure for the next compile, so no other compile may come between this and
    // CreateProgram. The text x alone would give just a survivable error, as in the test above.
    Cg::FailNextCompile("(3) : error C0000: syntax error");
    EXPECT_EQ(Cg::CreateProgram(Manager.GetContext(), Cg::Value::Source, "x", Cg::Value::ProfilePs11, "main",
                                nullptr),
              nullptr);
    try
    {
        Engine::CheckCgError("Compiling broken");
        ADD_FAILURE() << "a compiler error must be fatal";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        // The failed condition, the caller's text and the compiler's listing are searched for
        // separately, so a failure shows which piece is missing.
        EXPECT_NE(Thrown.m_strReport.find("error != CG_COMPILER_ERROR"), std::string::npos) << Thrown.m_strReport;
        EXPECT_NE(Thrown.m_strReport.find("Compiling broken\nError:"), std::string::npos) << Thrown.m_strReport;
        EXPECT_NE(Thrown.m_strReport.find("Compiler Output:(3) : error C0000: syntax error"), std::string::npos)
            << Thrown.m_strReport;
    }
}
} // namespace
