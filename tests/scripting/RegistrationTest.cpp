/*
 * Checks what scripts may do with program types, enumerations, variables and functions once these
 * are registered with an AngelScript compiler. Most tests register something on the fixture's
 * compiler, pass a small source to Builds and look at whether it compiles; some then run the
 * program left at the back of m_Programs and compare Records() with the expected lines.
 * Registration comes before the build, since a source can name only what the engine knows by then.
 * A refused registration spoils later builds on that compiler, so the refusals sit in a test of
 * their own.
 */
#include <gtest/gtest.h>

#include "base/String.h"
#include "scripting/AngelScriptClass.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::CSpecialThing;
using ScriptFixture::CThing;
using ScriptFixture::Records;

namespace
{
// Holds nothing but floats, as asOBJ_APP_CLASS_ALLFLOATS tells the engine; a member of another
// type would make that flag wrong.
struct CColour
{
    float r = 0, g = 0, b = 0, a = 0;
};

int g_iCounter = 5;

int Twice(int _iValue)
{
    return _iValue * 2;
}

class ScriptRegistrationTest : public ScriptFixture::CScriptTest
{
protected:
    // Compiles a project of one source and tells whether it compiled. The program goes into
    // m_Programs even when it did not, so that TearDown releases it and the caller can reach it as
    // m_Programs.back().
    bool Builds(const std::string& _strSource)
    {
        // Counts across all tests of the process, giving P1, P2 and so on, so that several builds
        // in one test do not share a project file.
        static int s_iProject = 0;
        const std::string strName = "P" + std::to_string(++s_iProject);
        Engine::CProgram* pProgram = Compiler().GetProgram(WriteProject(strName, {{strName + ".zrass", _strSource}}));
        m_Programs.push_back(pProgram);
        return pProgram->IsCompiled();
    }
};

TEST_F(ScriptRegistrationTest, ValueTypesAreConstructibleReferenceTypesOnlyBorrowed)
{
    Scripting::CAngelScriptClass<CColour>(&Compiler(), "CColor")
        .RegisterValueType(true, AngelScript::asOBJ_APP_CLASS_ALLFLOATS)
        .RegisterProperty("float r", offsetof(CColour, r))
        .RegisterProperty("float a", offsetof(CColour, a));
    // d is a copy of c with a changed, so c.r keeps its default 0 and d.a reads 1; std::to_string
    // writes both with six decimals.
    EXPECT_TRUE(Builds("void main() { CColor c; CColor d(c); d.a = 1; RecordFloat(c.r); RecordFloat(d.a); "
                       "CString s; CString t(\"copy\"); s = t; Record(s); }"));
    m_Programs.back()->Execute({});
    EXPECT_EQ(Records(), (std::vector<std::string>{"0.000000", "1.000000", "copy"}));
    EXPECT_TRUE(Builds("void f(CThing@ t) { CThing@ u = t; }"));
    EXPECT_FALSE(Builds("void f() { CThing t; }"));
    EXPECT_FALSE(Builds("void f() { CThing@ t = CThing(); }"));
}

TEST_F(ScriptRegistrationTest, HandleCasts)
{
    struct SCase
    {
        const char* m_szCode;
        bool m_bBuilds;
    };
    const SCase Cases[] = {
        {"void f(CSpecialThing@ s) { CThing@ t = s; }", true},        // to the base, implicitly
        {"void f(const CSpecialThing@ s) { const CThing@ t = s; }", true},
        {"void f(CThing@ t) { CSpecialThing@ s = t; }", false},       // to a derived class, never implicitly
        {"void f(CThing@ t) { CSpecialThing@ s = cast<CSpecialThing>(t); }", true},
        {"void f(CSpecialThing@ s) { COther@ o = s; }", false},       // unrelated
        {"void f(CThing@ t) { COther@ o = cast<COther>(t); }", false},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(Builds(Case.m_szCode), Case.m_bBuilds) << Case.m_szCode;
}

TEST_F(ScriptRegistrationTest, ExplicitCastChecksTheObjectsClass)
{
    ASSERT_TRUE(Builds("void f(CThing@ t) { CSpecialThing@ s = cast<CSpecialThing>(t); RecordInt(s is null ? 0 : s.GetValue()); "
                       "CThing@ back = s; RecordInt(back is null ? 0 : back.GetKind()); }"));
    Engine::CProgram* pProgram = m_Programs.back();
    pProgram->SetEntryPoint("f");
    CThing Plain(3);
    CSpecialThing Special(4);
    // The casts give both elements one type and pass the address as the CThing that f declares.
    // Plain makes the script's cast null, hence "0", "0"; Special gives its value 4, then kind 2
    // through the virtual call on the base handle.
    for (CThing* pThing : {static_cast<CThing*>(&Plain), static_cast<CThing*>(&Special)})
    {
        Engine::CScriptParameter Parameter;
        Parameter.m_uFlags = Engine::ScriptParameterKind::Pointer;
        Parameter.m_pPointer = pThing;
        EXPECT_TRUE(pProgram->Execute({Parameter}));
    }
    EXPECT_EQ(Records(), (std::vector<std::string>{"0", "0", "4", "2"}));
}

TEST_F(ScriptRegistrationTest, EnumerationsAndGlobals)
{
    Scripting::CAngelScriptEnum(&Compiler(), "Speed").AddValue("Slow", 1).AddValue("Fast", 9);
    EXPECT_TRUE(Scripting::RegisterGlobalProperty(&Compiler(), "int Counter", &g_iCounter));
    EXPECT_TRUE(Scripting::RegisterGlobalFunction(&Compiler(), "int Twice(int)", &Twice));
    // Counter is read before it is written: Twice(5) records 10, and the 11 shows only in the
    // variable afterwards.
    ASSERT_TRUE(Builds("void main() { Speed s = Fast; RecordInt(s); RecordInt(Twice(Counter)); Counter = 11; }"));
    EXPECT_TRUE(m_Programs.back()->Execute({}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"9", "10"}));
    // Scripts write the program's own variable.
    EXPECT_EQ(g_iCounter, 11);
    // The variable outlives the test, so a repeated run in the same process would otherwise start
    // from 11.
    g_iCounter = 5;
}

TEST_F(ScriptRegistrationTest, RefusedRegistrationsAreReportedAndTheRestGoesOn)
{
    TestSupport::CAssertionRecorder Reports;
    Scripting::CAngelScriptClass<CThing> Thing(&Compiler(), "CThing");
    // CUnknown was never registered, so the engine cannot resolve the return type.
    EXPECT_FALSE(Thing.RegisterMethod("CUnknown@ GetUnknown() const", &CThing::GetValue));
    EXPECT_TRUE(Reports.Contains("b"));
    EXPECT_TRUE(Thing.RegisterMethod("int GetValueAgain() const", &CThing::GetValue));
    // The engine logs the refusal through the compiler, and from then on
    // (AngelScript's rule) it refuses to build anything.
    EXPECT_TRUE(m_Messages.Contains("'CUnknown@ GetUnknown() const'"));
    EXPECT_FALSE(Builds("void f(CThing@ t) { RecordInt(t.GetValueAgain()); }"));
    EXPECT_TRUE(m_Messages.Contains("ERROR: Invalid configuration"));

    Reports.Clear();
    EXPECT_FALSE(Scripting::RegisterGlobalProperty(&Compiler(), "int Nothing", nullptr));
    EXPECT_TRUE(Reports.Contains("_pProperty"));
    EXPECT_EQ(Reports.GetCount(), 2u);
    Reports.Clear();
    // The second Slow is refused for its name, although its value differs; the enumeration and the
    // first value add no report.
    Scripting::CAngelScriptEnum(&Compiler(), "Speed").AddValue("Slow", 1).AddValue("Slow", 2);
    EXPECT_EQ(Reports.GetCount(), 1u);
}

TEST_F(ScriptRegistrationTest, ClassesStayWithTheirFirstCompiler)
{
    Scripting::CAngelScriptCompiler Second;
    ASSERT_TRUE(Second.Init());
    TestSupport::CAssertionRecorder Reports;
    // The fixture already bound CThing to its own compiler, so this is reported and the static
    // binding stays as it was.
    Scripting::CAngelScriptClass<CThing> Thing(&Second, "CThing");
    EXPECT_TRUE(Reports.Contains("ScriptCompiler()->GetASEngine() == _pCompiler->GetASEngine()"));
    EXPECT_EQ(Scripting::CAngelScriptClass<CThing>::ScriptCompiler(), &Compiler());
    EXPECT_STREQ(Scripting::CAngelScriptClass<CThing>::GetScriptName(), "CThing");
}

class CShaderCompiler : public Engine::CScriptCompiler
{
protected:
    Engine::CProgram* CreateProgram(const Base::CString&, const Base::CString&) override { return nullptr; }
};

TEST_F(ScriptRegistrationTest, OnlyAnAngelScriptCompilerGetsTheScriptApi)
{
    EXPECT_EQ(Scripting::CheckScriptCompiler(&Compiler()), &Compiler());
    CShaderCompiler Other;
    TestSupport::CAssertionRecorder Reports;
    // Lets the fatal error surface as an exception that EXPECT_THROW can catch.
    TestSupport::CFatalThrows Fatal;
    EXPECT_THROW(Scripting::CheckScriptCompiler(&Other), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Only angelscript is supported atm"));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}
} // namespace
