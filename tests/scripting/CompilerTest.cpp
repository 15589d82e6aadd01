#include <gtest/gtest.h>

#include <string>

#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptProgram.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::CLogLines;
using ScriptFixture::Records;

namespace
{
class ScriptCompilerTest : public ScriptFixture::CScriptTest
{
};

TEST_F(ScriptCompilerTest, SameProjectTwiceIsOneProgramFreedByTheLastRelease)
{
    CLogLines Log;
    auto Project = WriteProject("Game", {{"Main.zrass", "void main() { Record(\"ran\"); }"}});
    Engine::CProgram* pFirst = Compiler().GetProgram(Project);
    Engine::CProgram* pSecond = Compiler().GetProgram(Project);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_TRUE(pFirst->IsCompiled());
    EXPECT_EQ(Log.Count("Compiling Game"), 1u);
    // The program carries the project's declared name, not its file's.
    EXPECT_EQ(pFirst->GetName(), "Game");
    EXPECT_EQ(pFirst->GetEntryPoint(), "main");
    EXPECT_EQ(Compiler().GetProgramCount(), 1u);
    Compiler().ReleaseProgram(pFirst);
    EXPECT_EQ(Compiler().GetProgramCount(), 1u);
    EXPECT_TRUE(pSecond->Execute({}));
    EXPECT_EQ(Records(), std::vector<std::string>{"ran"});
    Compiler().ReleaseProgram(pSecond);
    EXPECT_EQ(Compiler().GetProgramCount(), 0u);
    Compiler().ReleaseProgram(nullptr);
}

TEST_F(ScriptCompilerTest, ProjectSourcesBecomeSectionsAndAFileListedTwiceIsAddedOnce)
{
    auto Project = WriteProject("Two",
                                {{"Main.zrass", "void main() { Helper(); }"}, {"Helper.zrass", "void Helper() { Record(\"helped\"); }"}},
                                {"Main.zrass", "Helper.zrass", "Main.zrass"});
    ASSERT_EQ(Project->GetFileCount(), 3u);
    Engine::CProgram* pProgram = Compiler().GetProgram(Project);
    m_Programs.push_back(pProgram);
    // Added twice, "main" would be defined twice and the build would fail.
    ASSERT_TRUE(pProgram->IsCompiled());
    EXPECT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(Records(), std::vector<std::string>{"helped"});
    // Nothing stays pending for the next program.
    EXPECT_TRUE(Compiler().AddScript(Project->GetFile(0)));
    EXPECT_FALSE(Compiler().AddScript(Project->GetFile(0)));
}

TEST_F(ScriptCompilerTest, MessagesAreLoggedWithSectionPositionAndKind)
{
    CLogLines Log;
    Scripting::CAngelScriptProgram* pProgram = Compile("void main()\n{\n    int x = ;\n}\n");
    ASSERT_NE(pProgram, nullptr);
    EXPECT_FALSE(pProgram->IsCompiled());
    // The program is kept although its build failed.
    EXPECT_EQ(Compiler().GetProgramCount(), 1u);
    bool bError = false;
    bool bInfo = false;
    for (const std::string& strLine : m_Messages.m_Lines)
    {
        // "Main.zrass (row, column): KIND: text"
        bError = bError || (strLine.rfind("Main.zrass (3, ", 0) == 0 && strLine.find("): ERROR: ") != std::string::npos);
        bInfo = bInfo || (strLine.rfind("Main.zrass (", 0) == 0 && strLine.find("): INFO: ") != std::string::npos);
        EXPECT_TRUE(Log.Contains(strLine)) << strLine;
    }
    EXPECT_TRUE(bError);
    EXPECT_TRUE(bInfo);
}

TEST_F(ScriptCompilerTest, WarningsKeepTheBuildAndAreMarked)
{
    Scripting::CAngelScriptProgram* pProgram = Compile("void main()\n{\n    int x = 1;\n    uint y = -1;\n}\n");
    ASSERT_NE(pProgram, nullptr);
    EXPECT_TRUE(pProgram->IsCompiled());
    EXPECT_TRUE(m_Messages.Contains("Main.zrass (4, "));
    EXPECT_TRUE(m_Messages.Contains("): WARNING: "));
}

TEST_F(ScriptCompilerTest, EmptyAndBadSourcesGiveAFailedOrEmptyProgramNeverACrash)
{
    TestSupport::CAssertionRecorder Reports;
    // An empty file builds an empty module: no entry point, nothing to run.
    Scripting::CAngelScriptProgram* pEmpty = Compile("");
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_LT(pEmpty->GetFunctionID(), 0);
    CLogLines Log;
    EXPECT_FALSE(pEmpty->Execute({}));
    EXPECT_TRUE(Log.Contains("Call Stack"));
    EXPECT_TRUE(Reports.Contains("m_MethodID >= 0 && m_pObject"));
}

TEST_F(ScriptCompilerTest, NestingBeyondTheLimitIsRefusedBeforeTheParser)
{
    EXPECT_EQ(Scripting::GetNestingDepth("void f() { int a = ((1)); } // ((((((("), 4);
    // Assignments and "?" of one statement nest like brackets; comparisons do not.
    struct SCase
    {
        const char* m_szText;
        int m_iDepth;
    };
    const SCase Cases[] = {
        {"/* {{{{ */ CString s = \"((((\"; CString t = '(';", 1},
        {"a = b = c; d = 1;", 2},
        {"x = a ? b : c ? d : e;", 3},
        {"if (a == b && c <= d && e != f) {}", 1},
        {"void f() { a = (b = c); }", 4},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(Scripting::GetNestingDepth(Case.m_szText), Case.m_iDepth) << Case.m_szText;
    const int iDeep = Scripting::CAngelScriptCompiler::kMaxNesting + 1;
    const std::string strSource = "int f() { return " + std::string(iDeep, '(') + "1" + std::string(iDeep, ')') + "; }";
    Scripting::CAngelScriptProgram* pProgram = Compile(strSource);
    ASSERT_NE(pProgram, nullptr);
    EXPECT_FALSE(pProgram->IsCompiled());
    EXPECT_TRUE(m_Messages.Contains("Main.zrass (0, 0): ERROR: nesting deeper than 256 levels"));
}

TEST_F(ScriptCompilerTest, RunawayRecursionIsAScriptExceptionNotACrash)
{
    Scripting::CAngelScriptProgram* pProgram = Compile("int f(int n) { return f(n + 1) + 1; }\nvoid main() { f(0); }\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    TestSupport::CFatalThrows Fatal;
    CLogLines Log;
    EXPECT_THROW(pProgram->Execute({}), TestSupport::CFatalThrown);
    EXPECT_TRUE(Log.Contains("desc: Stack overflow"));
}

TEST_F(ScriptCompilerTest, CompiledObjectIsHandedOverWithoutBuild)
{
    WriteResource("Data/Scripts/Precompiled.zraso", "bytes");
    Engine::CTypedResourceHandle<Engine::CScript> Object = Manager().LoadResource(Base::CFileName("Data/Scripts/Precompiled.zraso"));
    ASSERT_NE(Object.Get(), nullptr);
    CLogLines Log;
    Engine::CProgram* pProgram = Compiler().GetProgram("Object", Object);
    m_Programs.push_back(pProgram);
    EXPECT_TRUE(pProgram->IsCompiled());
    EXPECT_FALSE(Log.Contains("Compiling"));
}
} // namespace
