/*
 * Gives each script test a fresh compiler and a way to see what its scripts did. SetUp adds the
 * loaders, creates the compiler, listens to its messages, then registers the text type and the
 * script API. A test writes and compiles projects, and the scripts append to the list behind
 * Records(). TearDown undoes this through EndCompiler, which releases the programs while the
 * compiler still exists.
 */
#include "tests/scripting/ScriptFixture.h"

#include <cstdio>
#include <string>

namespace ScriptFixture
{
namespace
{
void Record(const Base::CString& _strText)
{
    Records().push_back(_strText);
}
void RecordInt(int64_t _iValue)
{
    Records().push_back(std::to_string(_iValue));
}
void RecordFloat(float _fValue)
{
    Records().push_back(std::to_string(_fValue));
}
} // namespace

// One list serves the whole process, which is why SetUp clears it.
std::vector<std::string>& Records()
{
    static std::vector<std::string> s_Records;
    return s_Records;
}

void CScriptTest::SetUp()
{
    CDataFolderTest::SetUp();
    Scripting::AddScriptLoaders(*Manager().GetLoaderManager());
    Records().clear();
    m_pCompiler = std::make_unique<Scripting::CAngelScriptCompiler>();
    ASSERT_TRUE(m_pCompiler->Init());
    m_pCompiler->RegisterToEventMessage(&m_Messages);
    // Comes before RegisterScriptApi, because the declaration of Record names CString.
    Scripting::RegisterStringType(m_pCompiler.get());
    RegisterScriptApi();
}

void RegisterRecordFunctions(Scripting::CAngelScriptCompiler* _pCompiler)
{
    ASSERT_TRUE(Scripting::RegisterGlobalFunction(_pCompiler, "void Record(const CString&in)", &Record));
    ASSERT_TRUE(Scripting::RegisterGlobalFunction(_pCompiler, "void RecordInt(int64)", &RecordInt));
    ASSERT_TRUE(Scripting::RegisterGlobalFunction(_pCompiler, "void RecordFloat(float)", &RecordFloat));
}

void CScriptTest::RegisterScriptApi()
{
    Scripting::RegisterTrace(m_pCompiler.get());
    ASSERT_GE(Engine()->RegisterInterface("IEventHandler"), 0);
    RegisterRecordFunctions(m_pCompiler.get());
    Scripting::CAngelScriptClass<CThing> Thing(m_pCompiler.get(), "CThing");
    Thing.RegisterRefType().Method("int GetValue() const", &CThing::GetValue).Method("int GetKind() const", &CThing::GetKind);
    // The script type takes nothing over from CThing by itself: GetValue is registered again, and
    // the casts to and from the base are stated one by one. CThing is registered first, as the
    // casts name it.
    Scripting::CAngelScriptClass<CSpecialThing>(m_pCompiler.get(), "CSpecialThing")
        .RegisterRefType()
        .Method("int GetValue() const", &CSpecialThing::GetValue)
        .RegisterImplicitRefCast("CThing")
        .RegisterRefCast<CThing>("CThing");
    Scripting::CAngelScriptClass<COther>(m_pCompiler.get(), "COther").RegisterRefType();
}

void EndCompiler(std::unique_ptr<Scripting::CAngelScriptCompiler>& _pCompiler, CLines& _Messages,
                 std::vector<Engine::CProgram*>& _Programs, bool _bShowMessages)
{
    if (_bShowMessages)
    {
        for (const std::string& strLine : _Messages.m_Lines)
            std::printf("compiler: %s\n", strLine.c_str());
    }
    // Programs in the list need a live compiler; an empty list lets a null one through, as after a
    // SetUp that stopped early.
    for (Engine::CProgram* pProgram : _Programs)
        _pCompiler->ReleaseProgram(pProgram);
    _Programs.clear();
    if (_pCompiler)
        _pCompiler->UnregisterFromEventMessage(&_Messages);
    _pCompiler.reset();
}

void CScriptTest::TearDown()
{
    EndCompiler(m_pCompiler, m_Messages, m_Programs, HasFailure());
    Scripting::RemoveScriptLoaders(*Manager().GetLoaderManager());
    CDataFolderTest::TearDown();
}

// Project "P1" with source "P1.zrass" becomes Data/Scripts/P1.bhsproj with the entry "F
// Data/Scripts/P1.zrass". The sources are written before the project is loaded.
Engine::CTypedResourceHandle<Engine::CScriptProject> CScriptTest::WriteProject(
    const std::string& _strProjectName, const std::vector<std::pair<std::string, std::string>>& _Sources,
    const std::vector<std::string>& _ListedFiles)
{
    std::string strBody = "ROOT\n{\n Name " + _strProjectName + "\n Files\n {\n";
    for (const auto& Source : _Sources)
        WriteResource("Data/Scripts/" + Source.first, Source.second);
    // Without listed files the project names each source; otherwise it names just the listed ones,
    // which may differ from what was written.
    if (_ListedFiles.empty())
    {
        for (const auto& Source : _Sources)
            strBody += "  F Data/Scripts/" + Source.first + "\n";
    }
    for (const std::string& strFile : _ListedFiles)
        strBody += "  F Data/Scripts/" + strFile + "\n";
    strBody += " }\n}\n";
    const std::string strFile = "Data/Scripts/" + _strProjectName + ".bhsproj";
    WriteResource(strFile, strBody);
    return Manager().LoadResource(Base::CFileName(strFile));
}

// A source that does not compile can still give a program, so callers check IsCompiled(). The
// project name is fixed, hence a second call in one test writes over the same two files.
Scripting::CAngelScriptProgram* CScriptTest::Compile(const std::string& _strSource)
{
    Engine::CProgram* pProgram = m_pCompiler->GetProgram(WriteProject("Game", {{"Main.zrass", _strSource}}));
    if (pProgram != nullptr)
        m_Programs.push_back(pProgram);
    return Base::DynamicCast<Scripting::CAngelScriptProgram>(pProgram);
}
} // namespace ScriptFixture
