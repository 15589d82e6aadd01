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
protected:
    // A program of its own for each text (a project already built is not
    // built again), with only its own messages kept.
    Engine::CProgram* CompileAlone(const std::string& _strSource)
    {
        m_Messages.m_Lines.clear();
        Engine::CProgram* pProgram =
            Compiler().GetProgram(WriteProject("Alone" + std::to_string(m_iAlone++), {{"Main.zrass", _strSource}}));
        if (pProgram != nullptr)
            m_Programs.push_back(pProgram);
        return pProgram;
    }
    int m_iAlone = 0;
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

// The log level a compiler line of that kind is logged at, as the log
// writes it.
std::string LevelOf(const std::string& _strLine)
{
    if (_strLine.find("): ERROR: ") != std::string::npos)
        return "[Error] ";
    if (_strLine.find("): WARNING: ") != std::string::npos)
        return "[Warning] ";
    return "[Information] ";
}

TEST_F(ScriptCompilerTest, MessagesAreLoggedWithSectionPositionAndKindAtTheirLevel)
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
        EXPECT_TRUE(Log.Contains(LevelOf(strLine) + strLine)) << strLine;
    }
    EXPECT_TRUE(bError);
    EXPECT_TRUE(bInfo);
}

TEST_F(ScriptCompilerTest, WarningsKeepTheBuildAndAreMarked)
{
    CLogLines Log;
    Scripting::CAngelScriptProgram* pProgram = Compile("void main()\n{\n    int x = 1;\n    uint y = -1;\n}\n");
    ASSERT_NE(pProgram, nullptr);
    EXPECT_TRUE(pProgram->IsCompiled());
    EXPECT_TRUE(m_Messages.Contains("Main.zrass (4, "));
    EXPECT_TRUE(m_Messages.Contains("): WARNING: "));
    EXPECT_TRUE(Log.Contains("[Warning] Main.zrass (4, "));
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
    // Assignments and "?" of one statement nest like brackets; comparisons do
    // not (an "if" is a level of its own).
    struct SCase
    {
        const char* m_szText;
        int m_iDepth;
    };
    const SCase Cases[] = {
        {"/* {{{{ */ CString s = \"((((\"; CString t = '(';", 1},
        {"a = b = c; d = 1;", 2},
        {"x = a ? b : c ? d : e;", 3},
        {"if (a == b && c <= d && e != f) {}", 2},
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

TEST_F(ScriptCompilerTest, StatementsNestedWithoutBracketsAreRefusedBeforeTheParser)
{
    // A statement that takes a statement ("if", "else", loops) is a level of
    // the engine's recursion too, braces or none: a long "else if" chain nests
    // as deep as it is long.
    struct SCase
    {
        const char* m_szText;
        int m_iDepth;
    };
    const SCase Cases[] = {
        {"void f() { if (a) if (b) while (c) x++; }", 5},
        {"void f() { if (a) x++; else if (b) x++; else if (c) x++; else x--; }", 5},
        {"void f() { if (a) { x++; } else if (b) { x++; } else { x--; } }", 4},
        {"void f() { if (a) x++; if (b) x++; for (i = 0; i < 2; i++) x++; }", 4},
        {"void f() { for (;;) for (;;) do x++; while (a); }", 4},
        {"void gift() { int iffy = elsewhere; }", 2},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(Scripting::GetNestingDepth(Case.m_szText), Case.m_iDepth) << Case.m_szText;

    // Each of these overflowed the engine's stack long before its length
    // mattered otherwise.
    const int iCount = 20000;
    std::string strIfs, strElseIfs, strLoops;
    for (int i = 0; i < iCount; ++i)
    {
        strIfs += "if (a) ";
        strElseIfs += "else if (n == " + std::to_string(i) + ") a = false; ";
        strLoops += "for (;;) ";
    }
    const std::string Sources[] = {
        "void f() { bool a = true; int b = 0; " + strIfs + "b = 1; }",
        "void f(int n) { bool a = true; if (n < 0) a = false; " + strElseIfs + "}",
        "void f() { int b = 0; " + strLoops + "b = 1; }",
    };
    for (const std::string& strSource : Sources)
    {
        Engine::CProgram* pProgram = CompileAlone(strSource);
        ASSERT_NE(pProgram, nullptr);
        EXPECT_FALSE(pProgram->IsCompiled());
        EXPECT_TRUE(m_Messages.Contains("Main.zrass (0, 0): ERROR: nesting deeper than 256 levels"));
    }

    // Statements one after the other do not nest, however many there are.
    std::string strFlat = "int f(int n) { int b = 0; ";
    for (int i = 0; i < 500; ++i)
        strFlat += "if (n == " + std::to_string(i) + ") b++; else b--; while (n > 100000) n--; ";
    strFlat += "return b; }";
    EXPECT_TRUE(CompileAlone(strFlat)->IsCompiled());
}

TEST_F(ScriptCompilerTest, AStatementOfTooManyOperatorsIsRefusedBeforeTheEngineCompilesIt)
{
    // The engine's time for one expression grows with the square of its
    // operands: 20,000 took seconds. Operators count per statement, outside
    // strings and comments.
    EXPECT_EQ(Scripting::MeasureScript("int f(int a) { return a + a * (a - 1); } // + + +").m_iLongestStatement, 3);
    EXPECT_EQ(Scripting::MeasureScript("void f() { g(1, 2) ; CString s = \"+-*/\"; b = a || c && d; }")
                  .m_iLongestStatement,
              4);
    const int iCount = Scripting::CAngelScriptCompiler::kMaxOperators + 1;
    std::string strSum = "int f(int a) { return a";
    std::string strTest = "bool f(bool a) { return a";
    for (int i = 0; i < 20 * iCount; ++i)
    {
        strSum += " + a";
        strTest += " && a";
    }
    for (const std::string& strSource : {strSum + "; }", strTest + "; }"})
    {
        Engine::CProgram* pProgram = CompileAlone(strSource);
        ASSERT_NE(pProgram, nullptr);
        EXPECT_FALSE(pProgram->IsCompiled());
        EXPECT_TRUE(m_Messages.Contains("Main.zrass (0, 0): ERROR: a statement of more than " +
                                        std::to_string(Scripting::CAngelScriptCompiler::kMaxOperators) +
                                        " operators"));
    }
    // As many in statements one after the other build.
    std::string strSteps = "int f(int a) { int b = 0; ";
    for (int i = 0; i < iCount; ++i)
        strSteps += "b = b + a; ";
    EXPECT_TRUE(CompileAlone(strSteps + "return b; }")->IsCompiled());
}

TEST_F(ScriptCompilerTest, AStatementOfTooManyCallsOrIndexesIsRefusedBeforeTheEngineCompilesIt)
{
    // A chain of calls with arguments, or of indexes, costs the engine the
    // cube of its length: 2,000 links took half a minute.
    EXPECT_EQ(Scripting::MeasureScript("void f() { g(a[1], h(2)); } // ((((").m_iMostCalls, 3);
    const int iCount = Scripting::CAngelScriptCompiler::kMaxCalls + 1;
    std::string strCalls = "class C { C@ opIndex(int i) { return this; } C@ g(int i) { return this; } }\n"
                           "void f() { C c; C@ d = c";
    std::string strIndexes = strCalls;
    for (int i = 0; i < 8 * iCount; ++i)
    {
        strCalls += ".g(0)";
        strIndexes += "[0]";
    }
    for (const std::string& strSource : {strCalls + "; }", strIndexes + "; }"})
    {
        Engine::CProgram* pProgram = CompileAlone(strSource);
        ASSERT_NE(pProgram, nullptr);
        EXPECT_FALSE(pProgram->IsCompiled());
        EXPECT_TRUE(m_Messages.Contains("Main.zrass (0, 0): ERROR: a statement of more than " +
                                        std::to_string(Scripting::CAngelScriptCompiler::kMaxCalls) +
                                        " calls or indexes"));
    }
}

TEST_F(ScriptCompilerTest, ConstantsTheEngineCannotFoldAreRefusedBeforeItSeesThem)
{
    // Each of these ends the process inside the engine (an assertion, or a
    // read through null) when it reaches the engine's compiler.
    struct SCase
    {
        const char* m_szText;
        const char* m_szWhere;
        bool m_bNull;
    };
    const SCase Cases[] = {
        {"int x = (\"a\" & 1);", "(1, 14)", false},
        {"int x = (1 | \"a\");", "(1, 12)", false},
        {"int x = 1 << 'a';", "(1, 11)", false},
        {"uint x = uint8(1) >> \"\"\"a\"\"\";", "(1, 19)", false},
        {"int x = 2;\nint y = true ^ 1;", "(2, 14)", false},
        {"int64 x = int64(1) >>> false;", "(1, 20)", false},
        {"uint64 x = uint64(1) & true;", "(1, 22)", false},
        {"int x = (1 < 2) & 1;", "(1, 17)", false},
        {"int x = (not true) | 1;", "(1, 20)", false},
        {"int x = (true and false) & 1;", "(1, 26)", false},
        {"enum E { A = 1 }\nint x = \"a\" | E::A;", "(2, 13)", false},
        {"enum E { A = \"a\" & 1 }", "(1, 18)", false},
        {"const bool b = true;\nint x = b & 1;", "(2, 11)", false},
        {"int x = 1 & b;\nconst bool b = true;", "(1, 11)", false},
        {"const bool a = true, b = false;\nint x = 1 | b;", "(2, 11)", false},
        {"namespace N { const bool b = true; }\nint x = N::b & 1;", "(2, 14)", false},
        {"typedef bool B;\nconst B b = true;\nint x = 1 | b;", "(3, 11)", false},
        {"void f()\n{\n    const auto b = 1 < 2;\n    int x = 1 | b;\n}", "(4, 15)", false},
        {"void f()\n{\n    const bool b = true;\n    if (true) { int x = b & 1; }\n}", "(4, 27)", false},
        {"int x = -null;", "(1, 9)", true},
        {"int x = ~((@null));", "(1, 9)", true},
        {"void f() { (null)++; }", "(1, 18)", true},
        {"void f() { --null; }", "(1, 12)", true},
        {"void f() { int y = null[0]; }", "(1, 24)", true},
        {"void f() { int y = null.length; }", "(1, 24)", true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szText);
        Engine::CProgram* pProgram = CompileAlone(Case.m_szText);
        ASSERT_NE(pProgram, nullptr);
        EXPECT_FALSE(pProgram->IsCompiled());
        const std::string strExpected =
            std::string("Main.zrass ") + Case.m_szWhere + ": ERROR: " +
            (Case.m_bNull ? "arithmetic, increment, index or member operator on null"
                          : "bitwise operator on a bool or text constant");
        EXPECT_TRUE(m_Messages.Contains(strExpected)) << strExpected;
    }

    // A constant declared in one file of a project counts in the others.
    auto Project = WriteProject("Split", {{"Main.zrass", "int x = 1 | kFlag;"}, {"Flags.zrass", "const bool kFlag = true;"}});
    m_Messages.m_Lines.clear();
    Engine::CProgram* pSplit = Compiler().GetProgram(Project);
    m_Programs.push_back(pSplit);
    EXPECT_FALSE(pSplit->IsCompiled());
    EXPECT_TRUE(m_Messages.Contains("Main.zrass (1, 11): ERROR: bitwise operator on a bool or text constant"));
}

TEST_F(ScriptCompilerTest, BitwiseAndNullFormsTheEngineFoldsSafelyStillBuild)
{
    const char* const Sources[] = {
        "const int kA = 1;\nconst uint kB = 2;\nenum E { C = 4 }\n"
        "int x = kA | kB | C | (1 << 3) ^ ~0 & 0xFF >> 1 >>> 2;\nconst bool kOn = (kA & 1) != 0;",
        "void f(const CString &in s, int &out n) { n = 3 & 1; }",
        "void f() { const bool flag = true; int flags = 3; int y = flags & 1; y &= 3; y <<= 1; y = y >> 1; }",
        "bool b = !(1 < 2) || true && (1 | 2) == 3;\nint x = -(1 + 2) * 5 & 0x7F;\nuint y = ~uint(3);",
        "class Foo {}\nvoid g() { Foo@ f = null; if (f is null) {} @f = null; }",
        "int f(int a) { return a & 0xF0 | a >> 4; }\nint x = f(3) ^ f(4) << 1;",
        "// int x = \"a\" & 1; -null\nCString s = \"a & true\";\n/* 1 | true */",
        // A bool constant's name counts only in its own block; parameters
        // are never folded.
        "void f() { const bool v = true; }\nint g(int v) { return v & 1; }\n"
        "void h(const bool value) {}\nint k(int value) { return value | 2; }",
    };
    for (const char* szSource : Sources)
    {
        SCOPED_TRACE(szSource);
        Engine::CProgram* pProgram = CompileAlone(szSource);
        ASSERT_NE(pProgram, nullptr);
        EXPECT_TRUE(pProgram->IsCompiled());
        for (const std::string& strLine : m_Messages.m_Lines)
            ADD_FAILURE() << strLine;
    }
}

TEST_F(ScriptCompilerTest, RunawayRecursionIsAScriptExceptionNotACrash)
{
    Scripting::CAngelScriptProgram* pProgram = Compile("int f(int n) { return f(n + 1) + 1; }\nvoid main() { f(0); }\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    TestSupport::CFatalThrows Fatal;
    CLogLines Log;
    EXPECT_TRUE(ScriptFixture::FailsAlone([&] { pProgram->Execute({}); }));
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

// Programs are kept by the name a project declares. A second project file
// declaring a name in use (a level's project named like the game's) would be
// handed the other file's program, already built: its own scripts never
// compiled, and whoever lets it go would drop what belongs to the other. It
// is refused and told; the file that made the program still gets it, also
// loaded again.
TEST_F(ScriptCompilerTest, AProjectDeclaringTheNameOfAnotherFilesProgramIsRefused)
{
    auto Game = WriteProject("Game", {{"Main.zrass", "void main() { Record(\"game\"); }"}});
    Engine::CProgram* pGame = Compiler().GetProgram(Game);
    ASSERT_NE(pGame, nullptr);
    m_Programs.push_back(pGame);

    WriteResource("Data/Scripts/Field.zrass", "void main() { Record(\"field\"); }");
    WriteResource("Data/Scripts/Levels/Field.bhsproj",
                  "ROOT\n{\n Name Game\n Files\n {\n  F Data/Scripts/Field.zrass\n }\n}\n");
    const Engine::CTypedResourceHandle<Engine::CScriptProject> Field =
        Manager().LoadResource(Base::CFileName("Data/Scripts/Levels/Field.bhsproj"));
    ASSERT_NE(Field.Get(), nullptr);
    CLogLines Log;
    Engine::CProgram* pField = Compiler().GetProgram(Field);
    if (pField != nullptr)
        m_Programs.push_back(pField);
    EXPECT_EQ(pField, nullptr);
    EXPECT_TRUE(Log.Contains("Data/Scripts/Levels/Field.bhsproj"));
    EXPECT_EQ(Compiler().GetProgramCount(), 1u);

    // The game's own file, loaded again, still finds its program.
    Game.Release();
    const Engine::CTypedResourceHandle<Engine::CScriptProject> Again =
        Manager().LoadResource(Base::CFileName("Data/Scripts/Game.bhsproj"));
    Engine::CProgram* pAgain = Compiler().GetProgram(Again);
    ASSERT_NE(pAgain, nullptr);
    m_Programs.push_back(pAgain);
    EXPECT_TRUE(pAgain->Execute({}));
    EXPECT_EQ(Records(), std::vector<std::string>{"game"});
}
} // namespace
