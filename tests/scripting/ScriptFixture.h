// The script tests' world: a data folder with the script loaders, an
// AngelScript compiler with the text type, and a few program classes and
// record functions that scripts call so tests can see what they did.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Logger.h"
#include "base/TypeInfo.h"
#include "engine/resources/data/ScriptProject.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptLoaders.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ExecuteContext.h"
#include "scripting/StringType.h"
#include "tests/engine/resources/ResourceDataFixtures.h"

namespace ScriptFixture
{
// Runs _Call, in which a script call must fail alone: told to the failure
// listener, never ending the program. *_pTold, when given, gets what was told.
template <class F>
testing::AssertionResult FailsAlone(F _Call, std::vector<Scripting::SScriptFailure>* _pTold = nullptr)
{
    size_t uFailures = 0;
    const Scripting::ScriptFailureListener Previous = Scripting::SetScriptFailureListener(
        [&uFailures, _pTold](const Scripting::SScriptFailure& _Failure)
        {
            ++uFailures;
            if (_pTold != nullptr)
                _pTold->push_back(_Failure);
        });
    bool bThrew = false;
    try
    {
        _Call();
    }
    catch (...)
    {
        bThrew = true;
    }
    Scripting::SetScriptFailureListener(Previous);
    if (bThrew)
        return testing::AssertionFailure() << "the call threw";
    if (uFailures == 0)
        return testing::AssertionFailure() << "no script call failed";
    return testing::AssertionSuccess();
}

// Every line given to it while it lives.
class CLines : public Base::CEventSubscriber<void(const Base::CString&)>
{
public:
    void Call(const Base::CString& _strLine) override { m_Lines.push_back(_strLine); }
    bool Contains(const std::string& _strText) const
    {
        for (const std::string& strLine : m_Lines)
        {
            if (strLine.find(_strText) != std::string::npos)
                return true;
        }
        return false;
    }
    size_t Count(const std::string& _strText) const
    {
        size_t Count = 0;
        for (const std::string& strLine : m_Lines)
            Count += strLine.find(_strText) != std::string::npos ? 1 : 0;
        return Count;
    }
    std::vector<std::string> m_Lines;
};

class CLogLines : public CLines
{
public:
    CLogLines() { Base::CLogger::GetInstance().AddListener(this); }
    ~CLogLines() override { Base::CLogger::GetInstance().RemoveListener(this); }
    CLogLines(const CLogLines&) = delete;
    CLogLines& operator=(const CLogLines&) = delete;
};

// Program-owned objects scripts borrow.
class CThing
{
    BASE_DECLARE_ROOT_TYPE(CThing)
public:
    explicit CThing(int _iValue = 0) : m_iValue(_iValue) {}
    virtual ~CThing() = default;
    int GetValue() const { return m_iValue; }
    virtual int GetKind() const { return 1; }
    int m_iValue;
};

class CSpecialThing : public CThing
{
    BASE_DECLARE_TYPE(CSpecialThing, CThing)
public:
    using CThing::CThing;
    int GetKind() const override { return 2; }
};

class COther
{
public:
    int m_iUnused = 0;
};

// What scripts recorded through Record, RecordInt and RecordFloat.
std::vector<std::string>& Records();
// "Record", "RecordInt" and "RecordFloat".
void RegisterRecordFunctions(Scripting::CAngelScriptCompiler* _pCompiler);

// Releases the programs and the compiler, after printing what the compiler
// said when asked (a failed test).
void EndCompiler(std::unique_ptr<Scripting::CAngelScriptCompiler>& _pCompiler, CLines& _Messages,
                 std::vector<Engine::CProgram*>& _Programs, bool _bShowMessages);

class CScriptTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // What scripts may use besides the text type: by default "Trace", the
    // record functions and the test's program classes.
    virtual void RegisterScriptApi();

    Scripting::CAngelScriptCompiler& Compiler() { return *m_pCompiler; }
    AngelScript::asIScriptEngine* Engine() { return m_pCompiler->GetASEngine(); }

    // The program of project "Game" whose only source is Data/Scripts/Main.zrass.
    Scripting::CAngelScriptProgram* Compile(const std::string& _strSource);
    // The project file and its sources (name, text), loaded.
    Engine::CTypedResourceHandle<Engine::CScriptProject> WriteProject(
        const std::string& _strProjectName, const std::vector<std::pair<std::string, std::string>>& _Sources,
        const std::vector<std::string>& _ListedFiles = {});
    void Release(Engine::CProgram* _pProgram) { m_pCompiler->ReleaseProgram(_pProgram); }

    std::unique_ptr<Scripting::CAngelScriptCompiler> m_pCompiler;
    CLines m_Messages;
    std::vector<Engine::CProgram*> m_Programs;
};
} // namespace ScriptFixture
