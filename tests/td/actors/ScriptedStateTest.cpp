/*
 * Checks which script methods a state change, a push, a pop and an update call on an actor, and in
 * which order. A recording program stands in for the script engine: SetEntryMethod stores an
 * object and a method, and Execute then writes the pair down as text. The fixture hangs that
 * program on a level, the level on a map and the map on a plain actor, so a state started on the
 * actor ends up calling the recorder. Each test drives the actor, then compares the calls taken
 * since the last look.
 */
#include "td/actors/ScriptedState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/AngelScriptProgram.h"
#include "scripting/ScriptHandle.h"
#include "td/level/Level.h"
#include "tests/td/actors/ActorFixture.h"

using ActorTest::CPlainActor;

namespace
{
// A program whose objects only write down what is called on them:
// "<object>.<method>" with the frame time of Update and the actor of Init.
class CRecordingProgram : public Scripting::CBaseScriptProgram
{
public:
    class CObject : public Scripting::CBaseScriptObject
    {
    public:
        explicit CObject(std::string _strName) : m_strName(std::move(_strName)) {}
        void* GetPropertyAddress(unsigned /*_uIndex*/) override { return nullptr; }
        std::string m_strName;
    };

    // Marked compiled from the start, as running a state on a program that is not compiled gets
    // reported.
    CRecordingProgram() : Scripting::CBaseScriptProgram("Recording", "main") { m_bCompiled = true; }

    bool MarkBuilt(const Engine::CTypedResourceHandle<Engine::CScript>& /*_Object*/) override { return true; }
    bool Build() override { return true; }
    bool Execute(const Base::CArray<Engine::CScriptParameter>& _Parameters, bool /*_bKeepReturn*/,
                 bool /*_bKeepReturnObject*/) override
    {
        // Uses the object and method of the latest SetEntryMethod, which must have come first with
        // an object that is not null: "Walk" and "Update" give "Walk.Update".
        std::string strCall = m_pEntryObject->m_strName + "." + m_strEntryMethod;
        for (size_t i = 0; i < _Parameters.GetSize(); ++i)
        {
            const Engine::CScriptParameter& Parameter = _Parameters[i];
            if (Parameter.m_uFlags & Engine::ScriptParameterKind::Pointer)
            {
                // The actor arrives as its script handle.
                auto* pHandle = static_cast<Scripting::CScriptHandle*>(Parameter.m_pPointer);
                // Kept so that a test can compare it with its own actor; a null handle leaves null
                // here.
                m_pActorSeen = pHandle != nullptr ? pHandle->Get<Base::CActor>() : nullptr;
                strCall += "(actor)";
            }
            else if (Parameter.m_uFlags & Engine::ScriptParameterKind::Float)
            {
                // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
                // "(" + std::string in an optimised build.
                strCall += '(';
                // std::to_string writes six decimals, so a frame time of 0.25 becomes "0.250000"
                // in the expected calls.
                strCall += std::to_string(*static_cast<const float*>(Parameter.m_pValue));
                strCall += ')';
            }
        }
        m_Calls.push_back(strCall);
        return true;
    }
    Scripting::CBaseScriptObject* CreateObject(const Base::CString& _strClassName) override
    {
        // Raised here and lowered in DestroyObject, so the count shows whether a state's object
        // was released, apart from the "Release" call itself.
        ++m_iLiveObjects;
        return new CObject(_strClassName);
    }
    // Makes an object of any class asked for.
    bool HasClass(const Base::CString& /*_strClassName*/) const override { return true; }
    Scripting::CBaseScriptObject* CloneObject(Scripting::CBaseScriptObject* /*_pObject*/) override { return nullptr; }
    void DestroyObject(Scripting::CBaseScriptObject* _pObject) override
    {
        --m_iLiveObjects;
        delete _pObject;
    }
    void GarbageCollect() override {}
    void SetEntryMethod(Scripting::CBaseScriptObject* _pObject, const Base::CString& _strMethod) override
    {
        m_pEntryObject = static_cast<CObject*>(_pObject);
        m_strEntryMethod = _strMethod;
    }
    unsigned GetClassCount() const override { return 0; }
    Base::CString GetClassName(unsigned /*_index*/) const override { return Base::CString(); }
    void GetClassProperties(const Base::CString& /*_strClassName*/, Base::CArray<uint32_t>* /*_pTypes*/,
                            Base::CArray<Base::CString>* /*_pNames*/) const override
    {
    }

    std::vector<std::string> TakeCalls()
    {
        // Swapping with an empty list hands over the calls and clears the log, so each check sees
        // only what came after the one before.
        std::vector<std::string> Calls;
        Calls.swap(m_Calls);
        return Calls;
    }

    std::vector<std::string> m_Calls;
    Base::CActor* m_pActorSeen = nullptr;
    int m_iLiveObjects = 0;

private:
    CObject* m_pEntryObject = nullptr;
    std::string m_strEntryMethod;
};

class ScriptedStateTest : public ActorTest::ActorFixture
{
protected:
    ScriptedStateTest() : m_Level(nullptr)
    {
        m_Level.SetCurrentProgram(&m_Program);
        m_pMap = std::make_unique<TD::CMap>(MakeMapData("Data/Test.ahsmap", 4, 4), &m_Level);
        m_pActor = MakePlainActor(MakeTemplate<TD::CTDActorTemplate>("Data/Plain.ahstemplate", "Plain"));
        m_pActor->SetMap(m_pMap.get());
    }
    // The actor goes first, while the map, level and program still exist: its end runs "Exit" and
    // "Release" on the program.
    ~ScriptedStateTest() override { m_pActor.reset(); }

    CRecordingProgram m_Program;
    TD::CLevel m_Level;
    std::unique_ptr<CPlainActor> m_pActor;
};

using Calls = std::vector<std::string>;

TEST_F(ScriptedStateTest, ChangedStatesCallTheirScriptInOrder)
{
    m_pActor->ChangeState("Walk");
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Walk.Init(actor)", "Walk.Enter"}));
    EXPECT_EQ(m_Program.m_pActorSeen, m_pActor.get());

    m_pActor->Update(0.25f);
    m_pActor->Update(0.5f);
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Walk.Update(0.250000)", "Walk.Update(0.500000)"}));

    // The old state is left before the new one starts, and released at the
    // next update.
    m_pActor->ChangeState("Run");
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Walk.Exit", "Run.Init(actor)", "Run.Enter"}));
    // Walk has had its "Exit" but not its "Release", so its object still lives beside Run's.
    EXPECT_EQ(m_Program.m_iLiveObjects, 2);
    m_pActor->Update(0.125f);
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Walk.Release", "Run.Update(0.125000)"}));
    EXPECT_EQ(m_Program.m_iLiveObjects, 1);

    // The actor's end pops its state: "Exit", then "Release".
    m_pActor.reset();
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Run.Exit", "Run.Release"}));
    EXPECT_EQ(m_Program.m_iLiveObjects, 0);
    // The script let go of the actor's handle.
    EXPECT_EQ(Scripting::CScriptHandle::GetCount(), 0u);
}

TEST_F(ScriptedStateTest, PushedStateSuspendsTheOneBelowWithoutLeavingIt)
{
    m_pActor->ChangeState("Idle");
    m_pActor->PushState("Dance");
    // There is no "Idle.Exit" between the two: a push leaves the lower state entered.
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Idle.Init(actor)", "Idle.Enter", "Dance.Init(actor)", "Dance.Enter"}));
    m_pActor->Update(0.25f);
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Dance.Update(0.250000)"}));

    // Popping enters the lower one again.
    m_pActor->PopState();
    m_pActor->Update(0.5f);
    // Idle gets "Enter" but no second "Init", as its object was kept below Dance. Dance is
    // released before Idle's update runs.
    EXPECT_EQ(m_Program.TakeCalls(), (Calls{"Dance.Exit", "Idle.Enter", "Dance.Release", "Idle.Update(0.500000)"}));
}

TEST_F(ScriptedStateTest, ClassThatTheProgramLacksRunsNothing)
{
    // A program whose object could not be made: the state stays, silent.
    class CEmptyProgram : public CRecordingProgram
    {
    public:
        Scripting::CBaseScriptObject* CreateObject(const Base::CString& /*_strClassName*/) override { return nullptr; }
    } Empty;
    m_Level.SetCurrentProgram(&Empty);
    m_pActor->ChangeState("Missing");
    m_pActor->Update(0.25f);
    m_pActor->PopState();
    // Empty is a local and ends before the fixture's actor does, so the popped state has to be let
    // go of here.
    m_pActor->Update(0.25f);
    EXPECT_TRUE(Empty.TakeCalls().empty());
    EXPECT_EQ(m_pActor->GetStateCount(), 0u);
}

TEST_F(ScriptedStateTest, ProgramNotBuiltIsReportedAndTheStateGoesOn)
{
    class CUnbuiltProgram : public CRecordingProgram
    {
    public:
        // Runs after the base constructor, which set the flag to true.
        CUnbuiltProgram() { m_bCompiled = false; }
    } Unbuilt;
    m_Level.SetCurrentProgram(&Unbuilt);
    m_pActor->ChangeState("Walk");
    // The report carries the text of the failed condition; the calls checked next show that the
    // state ran regardless.
    EXPECT_TRUE(m_Reports.Contains("m_pProgram->IsCompiled()"));
    EXPECT_EQ(Unbuilt.TakeCalls(), (Calls{"Walk.Init(actor)", "Walk.Enter"}));
    m_pActor->PopAllStates();
    // An update of no length is enough to release the popped state while Unbuilt, a local, still
    // exists.
    m_pActor->Update(0.0f);
}
} // namespace
