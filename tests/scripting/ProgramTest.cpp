/*
 * Compiles small scripts and checks how a program runs functions and object methods, reports
 * missing ones, lists its classes and carries on after a script exception. A test picks what to
 * run with SetEntryPoint or SetEntryMethod, then Execute runs it with an array of parameters; the
 * choice holds for later calls until it is changed. Scripts leave a trace through the Record
 * functions, and Records() gives those lines back in call order. Host-side trouble is read from
 * the assertion recorder and the log.
 */
#include <gtest/gtest.h>

#include "base/Array.h"
#include "base/AssertReport.h"
#include "engine/resources/data/ScriptParameter.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ExecuteContext.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/TestSupport.h"

using Engine::CScriptParameter;
using ScriptFixture::CLogLines;
using ScriptFixture::Records;
namespace Kind = Engine::ScriptParameterKind;

namespace
{
class ScriptProgramTest : public ScriptFixture::CScriptTest
{
protected:
    // Stores the address, not the value, so whatever _pValue points at must outlive the call to
    // Execute; that is why the tests pass named locals. The size is in bytes, such as 8 for an
    // int64.
    static CScriptParameter Value(uint32_t _uFlags, const void* _pValue, uint32_t _uSize)
    {
        CScriptParameter Parameter;
        Parameter.m_uFlags = _uFlags;
        Parameter.m_uSize = _uSize;
        Parameter.m_pValue = _pValue;
        return Parameter;
    }
};

// Shared by several tests, which depend on its details: the order and types of the class fields
// decide the property lists and indices expected below. The Record functions are not defined here
// but supplied by the host.
const char* const kScript = R"(
void main() { Record("main"); }
void Kinds(float f, int8 b, int16 w, int d, int64 q, bool z, uint8 u)
{
    RecordFloat(f); RecordInt(b); RecordInt(w); RecordInt(d); RecordInt(q); RecordInt(z ? 1 : 0); RecordInt(u);
}
void Objects(CThing@ thing, const CString&in text)
{
    RecordInt(thing.GetValue()); Record(text);
}
class Base { int hits; float speed; }
class Actor : Base
{
    CString name; int64 big; double exact; CThing@ target; Actor@ other;
    void Update(float dt) { hits++; RecordFloat(dt); RecordInt(hits); }
}
)";

TEST_F(ScriptProgramTest, EntryPointTakesEveryArgumentKind)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(kScript);
    ASSERT_TRUE(pProgram->IsCompiled());
    // No entry point has been set yet, so this runs "main", the default, and gives the first
    // record.
    EXPECT_TRUE(pProgram->Execute({}));
    // The parameters below must follow the order of the script function's arguments: f, b, w, d,
    // q, z, u.
    pProgram->SetEntryPoint("Kinds");
    const float f = 2.5f;
    const int8_t b = -3;
    const int16_t w = -300;
    // Too large for 16 bits: a setter of the wrong width would pass on 4464 instead.
    const int32_t d = 70000;
    // Above the 32-bit range, so a value cut to its low half would be recorded as 705032704.
    const int64_t q = 5000000000LL;
    const bool z = true;
    // Above the int8 maximum of 127. It goes through the Int8 kind, yet the script must see 200
    // and not -56, because its own argument is a uint8.
    const uint8_t u = 200;
    // Extra bits of the builders (fundamental, unsigned) do not change the setter.
    const Base::CArray<CScriptParameter> Parameters{
        Value(Kind::Float | Kind::Fundamental, &f, 4), Value(Kind::Int8, &b, 1), Value(Kind::Int16, &w, 2),
        Value(Kind::Int32, &d, 4), Value(Kind::Int64, &q, 8), Value(Kind::Boolean | Kind::Fundamental, &z, 1),
        Value(Kind::Int8 | Kind::Fundamental | Kind::Unsigned, &u, 1)};
    EXPECT_TRUE(pProgram->Execute(Parameters));
    EXPECT_EQ(Records(), (std::vector<std::string>{"main", "2.500000", "-3", "-300", "70000", "5000000000", "1", "200"}));
}

TEST_F(ScriptProgramTest, ObjectsGoByPointerAndValuesByAddress)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(kScript);
    pProgram->SetEntryPoint("Objects");
    ScriptFixture::CThing Thing(42);
    const Base::CString strText = "by address";
    CScriptParameter Pointer;
    // The pointer flag decides how this is passed: the object's address comes from m_pPointer, and
    // the Int32 kind and size of 4 beside it must not cut it down.
    Pointer.m_uFlags = Kind::Pointer | Kind::Int32;
    Pointer.m_uSize = 4;
    Pointer.m_pPointer = &Thing;
    // Despite its name, IsPointer() gives back the pointer itself rather than a yes or no.
    EXPECT_EQ(Pointer.IsPointer(), &Thing);
    // Here m_pValue is the address of the string object, which the script receives as its const
    // CString&in argument.
    const Base::CArray<CScriptParameter> Parameters{Pointer, Value(Kind::ByAddress | Kind::Reference | Kind::Int32,
                                                                  &strText, sizeof(strText))};
    EXPECT_TRUE(pProgram->Execute(Parameters));
    EXPECT_EQ(Records(), (std::vector<std::string>{"42", "by address"}));
}

TEST_F(ScriptProgramTest, EntryMethodRunsOnTheObjectUntilAnEntryPointIsSetAgain)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(kScript);
    Scripting::CBaseScriptObject* pActor = pProgram->CreateObject("Actor");
    ASSERT_NE(pActor, nullptr);
    // Binds both the object and the method, so the two calls below need no further setup and work
    // on the same state: hits goes from 0 to 1 to 2.
    pProgram->SetEntryMethod(pActor, "Update");
    const float dt = 0.25f;
    const Base::CArray<CScriptParameter> Parameters{Value(Kind::Float | Kind::Fundamental, &dt, 4)};
    EXPECT_TRUE(pProgram->Execute(Parameters));
    EXPECT_TRUE(pProgram->Execute(Parameters));
    // Property 0 is "hits", because the fields of the base class come before those of Actor.
    EXPECT_EQ(*static_cast<int*>(pActor->GetPropertyAddress(0)), 2);
    // A copy has the state of the original and goes on by itself.
    Scripting::CBaseScriptObject* pCopy = pProgram->CloneObject(pActor);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(*static_cast<int*>(pCopy->GetPropertyAddress(0)), 2);
    // Naming a function also lets go of the object: "main" then runs without one and without
    // parameters.
    pProgram->SetEntryPoint("main");
    EXPECT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"0.250000", "1", "0.250000", "2", "main"}));
    pProgram->DestroyObject(pCopy);
    pProgram->DestroyObject(pActor);
    // An Actor can hold a handle to another Actor, so such objects may form cycles that reference
    // counting cannot free; AngelScript leaves those to its garbage collector.
    pProgram->GarbageCollect();
}

TEST_F(ScriptProgramTest, MissingEntryPointsAndClassesAreReportedNeverRun)
{
    TestSupport::CAssertionRecorder Reports;
    Scripting::CAngelScriptProgram* pProgram = Compile("void Other() { Record(\"other\"); }");
    ASSERT_TRUE(pProgram->IsCompiled());
    // Without "main" the build says nothing; the first change does.
    EXPECT_LT(pProgram->GetFunctionID(), 0);
    EXPECT_EQ(Reports.GetCount(), 0u);
    pProgram->SetEntryPoint("Nope");
    EXPECT_TRUE(Reports.Contains("Entry point 'Nope' not found in Game\nIt may be due to compilation errors"));
    CLogLines Log;
    // With no entry function the call fails and logs a call stack. The script's one function,
    // Other, must not run in its place, which the empty records prove.
    EXPECT_FALSE(pProgram->Execute({}));
    EXPECT_TRUE(Log.Contains("Call Stack"));
    EXPECT_TRUE(Records().empty());

    // The same name again is no change: nothing is looked up or reported.
    Reports.Clear();
    pProgram->SetEntryPoint("Nope");
    EXPECT_EQ(Reports.GetCount(), 0u);

    EXPECT_EQ(pProgram->CreateObject("Missing"), nullptr);
    EXPECT_TRUE(Reports.Contains("Unknown class 'Missing' in Game"));
    // CString is a known type, but one the engine registered and not a class of the script, so it
    // is refused with a message of its own.
    EXPECT_EQ(pProgram->CreateObject("CString"), nullptr);
    EXPECT_TRUE(Reports.Contains("trying to create an instance of a engine class"));
    // Null is reported under the name of the parameter and otherwise ignored.
    pProgram->DestroyObject(nullptr);
    EXPECT_TRUE(Reports.Contains("_pScriptObject"));
}

TEST_F(ScriptProgramTest, MissingMethodIsReportedAndTheCallFails)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(kScript);
    Scripting::CBaseScriptObject* pActor = pProgram->CreateObject("Actor");
    TestSupport::CAssertionRecorder Reports;
    pProgram->SetEntryMethod(pActor, "Jump");
    EXPECT_TRUE(Reports.Contains("Entry point 'Jump' not found in Game"));
    // The object is valid, but the failed lookup leaves nothing to call, so Execute must fail
    // rather than run an earlier entry such as "main".
    EXPECT_FALSE(pProgram->Execute({}));
    pProgram->DestroyObject(pActor);
}

// A scripted state calls its class's methods every frame: one the class
// lacks is told once for the class, not at every call, and each call fails.
TEST_F(ScriptProgramTest, AMissingMethodCalledEveryFrameIsToldOnce)
{
    Scripting::CAngelScriptProgram* pProgram = Compile("class Quiet { void Init() {} }\nclass Still { }\n");
    Scripting::CBaseScriptObject* pFirst = pProgram->CreateObject("Quiet");
    Scripting::CBaseScriptObject* pSecond = pProgram->CreateObject("Quiet");
    Scripting::CBaseScriptObject* pStill = pProgram->CreateObject("Still");
    TestSupport::CAssertionRecorder Reports;
    CLogLines Log;
    for (int iFrame = 0; iFrame < 50; ++iFrame)
    {
        for (Scripting::CBaseScriptObject* pObject : {pFirst, pSecond})
        {
            // Two objects of one class take turns, so the entry changes at each call. That makes
            // 100 failed lookups and 100 failed calls, and shows that the reports are counted by
            // class and not by object.
            pProgram->SetEntryMethod(pObject, "Update");
            EXPECT_FALSE(pProgram->Execute({}));
        }
    }
    EXPECT_EQ(Reports.GetCount(), 2u); // the lookup and the call, once
    EXPECT_EQ(Log.Count("Call Stack"), 1u);
    // Another method, or the same one of another class, is told in its turn.
    pProgram->SetEntryMethod(pFirst, "Exit");
    pProgram->SetEntryMethod(pStill, "Update");
    // The earlier two plus one for Exit on Quiet and one for Update on Still. Execute has not been
    // called for these, so only the lookups add to the count.
    EXPECT_EQ(Reports.GetCount(), 4u);
    EXPECT_TRUE(Reports.Contains("Entry point 'Exit' not found in Game"));
    // A method that is there still runs.
    pProgram->SetEntryMethod(pFirst, "Init");
    EXPECT_TRUE(pProgram->Execute({}));
    for (Scripting::CBaseScriptObject* pObject : {pFirst, pSecond, pStill})
        pProgram->DestroyObject(pObject);
}

TEST_F(ScriptProgramTest, ClassesAndTheirPropertiesFromBaseToClass)
{
    Scripting::CAngelScriptProgram* pProgram = Compile(kScript);
    // Stops the test if the count is wrong, since the next line reads classes 0 and 1.
    ASSERT_EQ(pProgram->GetClassCount(), 2u);
    std::vector<std::string> Names{pProgram->GetClassName(0), pProgram->GetClassName(1)};
    // Sorted because the test does not rely on the order in which the classes are listed.
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"Actor", "Base"}));
    Base::CArray<uint32_t> Kinds;
    Base::CArray<Base::CString> PropertyNames;
    pProgram->GetClassProperties("Actor", &Kinds, &PropertyNames);
    EXPECT_EQ(PropertyNames, (Base::CArray<Base::CString>{"hits", "speed", "name", "big", "exact", "target", "other"}));
    // One kind for each name above: int gives 8 and int64 gives 16, float and double share 1, and
    // strings, object handles and script class handles are all 64.
    EXPECT_EQ(Kinds, (Base::CArray<uint32_t>{8, 1, 64, 16, 1, 64, 64}));
    // Unknown classes leave the arrays alone.
    pProgram->GetClassProperties("Nobody", &Kinds, &PropertyNames);
    // Still the seven entries of Actor from the call before.
    EXPECT_EQ(Kinds.GetSize(), 7u);
}

// Scripts are data: an exception ends that call alone, reported with the
// file, the line and the call stack, and whoever owns the script is told.
TEST_F(ScriptProgramTest, AScriptExceptionEndsThatCallAloneReportedWithItsPlace)
{
    Scripting::CAngelScriptProgram* pProgram =
        Compile("int Divide(int n)\n{\n    return 10 / n;\n}\nvoid main()\n{\n    Divide(0);\n}\n");
    ASSERT_TRUE(pProgram->IsCompiled());
    {
        TestSupport::CFatalThrows Fatal;
        TestSupport::CAssertionRecorder Reports;
        CLogLines Log;
        std::vector<Scripting::SScriptFailure> Told;
        // Setting a listener returns the one before it, which has to be put back. The lambda
        // refers to the local Told, so it must not stay installed beyond this block.
        const Scripting::ScriptFailureListener Previous = Scripting::SetScriptFailureListener(
            [&Told](const Scripting::SScriptFailure& _Failure) { Told.push_back(_Failure); });
        EXPECT_FALSE(pProgram->Execute({}));
        // Restored before the first ASSERT, which leaves the function when it fails and would
        // otherwise leave a listener pointing at a dead vector.
        Scripting::SetScriptFailureListener(Previous);
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].m_strFile, "Main.zrass");
        // Lines count from 1 in the text compiled above: the division stands on the third, and the
        // call in main on the seventh, as the call stack shows.
        EXPECT_EQ(Told[0].m_iLine, 3);
        EXPECT_EQ(Told[0].m_strWhat, "Divide by zero");
        EXPECT_EQ(Told[0].m_strModule, pProgram->GetName());
        EXPECT_TRUE(Log.Contains("An exception occurred in the script\nDivide by zero"));
        EXPECT_TRUE(Log.Contains("file: Main.zrass"));
        EXPECT_TRUE(Log.Contains("line: 3"));
        EXPECT_TRUE(Log.Contains("desc: Divide by zero"));
        EXPECT_TRUE(Log.Contains("Call Stack"));
        EXPECT_TRUE(Log.Contains("Main.zrass(3) : int Divide(int)"));
        EXPECT_TRUE(Log.Contains("Main.zrass(7) : void main()"));
        // A fault in the script goes to the log and the listener; it must not show up as an
        // assertion of the host.
        EXPECT_TRUE(Reports.GetReports().empty());
    }
    // The context went back to the pool and serves the next call.
    pProgram->SetEntryPoint("Divide");
    const int32_t iTwo = 2;
    // The function that failed with 0 is now run directly with 2, on the same program and without
    // compiling again.
    EXPECT_TRUE(pProgram->Execute({Value(Kind::Int32, &iTwo, 4)}));
}

} // namespace
