/*
 * Compiles a shader text through the Cg runtime and keeps a map of the parameters asked for, keyed
 * by the checksum of their names. Build and MarkBuilt both end in Compile, which throws away the
 * previous result before making a new one. GetParameter fills the map through CreateParameter, and
 * ReleaseParameter or Shutdown empties it. Parameter pointers held by callers therefore end with a
 * rebuild as well as with the program.
 */
#include "engine/render/ShaderProgram.h"

#include <string>

#include "base/Assert.h"
#include "engine/render/CgShaderManager.h"
#include "engine/render/ShaderParameter.h"
#include "platform/cg/Cg.h"

namespace Engine
{
namespace Cg = Platform::Cg;

CShaderProgram::~CShaderProgram()
{
    // A destructor reaches no further derived override, and the qualified call says so. For a
    // CCgShaderProgram this is a second shutdown, which finds the map already empty.
    CShaderProgram::Shutdown();
}

void CShaderProgram::Shutdown()
{
    for (auto& Entry : m_Parameters)
        delete Entry.second;
    m_Parameters.clear();
}

bool CShaderProgram::Execute(const Base::CArray<CScriptParameter>& /*_Parameters*/, bool /*_bKeepReturn*/,
                             bool /*_bKeepReturnObject*/)
{
    Base::AssertMsg(false, "0",
                    "Cannot execute a shader program, it should be handled by the CShader class wich would pass it "
                    "to the render",
                    "", 0);
    return false;
}

CShaderParameter* CShaderProgram::FindParameter(const Base::CCRCString& _Name) const
{
    auto oIter = m_Parameters.find(_Name);
    return oIter != m_Parameters.end() ? oIter->second : nullptr;
}

CShaderParameter* CShaderProgram::GetParameter(const Base::CString& _strName)
{
    const Base::CCRCString Name(_strName);
    CShaderParameter* pParameter = FindParameter(Name);
    if (pParameter == nullptr)
    {
        pParameter = CreateParameter(_strName);
        if (pParameter == nullptr)
            return nullptr;
        // Later requests for the name share this object, and each call, the first included, adds
        // one reference.
        m_Parameters[Name] = pParameter;
    }
    pParameter->AddRef();
    return pParameter;
}

void CShaderProgram::ReleaseParameter(CShaderParameter* _pParameter)
{
    if (_pParameter == nullptr)
        return;
    // A parameter does not know its name, so the map is searched by pointer. A pointer the map
    // does not hold is just compared, not dereferenced, and ends in the report below.
    for (auto oIter = m_Parameters.begin(); oIter != m_Parameters.end(); ++oIter)
    {
        if (oIter->second != _pParameter)
            continue;
        _pParameter->RemoveRef();
        if (!_pParameter->IsStillUsed())
        {
            // Forgotten with its last user, so nothing finds it afterwards.
            m_Parameters.erase(oIter);
            delete _pParameter;
        }
        return;
    }
    BASE_ASSERT_MSG(false, "Parameter released by a program that does not hold it");
}

CCgShaderProgram::CCgShaderProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint,
                                   int32_t _Profile)
    : CShaderProgram(_strName, _strEntryPoint), m_Profile(_Profile)
{
}

CCgShaderProgram::~CCgShaderProgram()
{
    CCgShaderProgram::Shutdown();
}

void CCgShaderProgram::Shutdown()
{
    // Parameters go first because they hold handles into the runtime program destroyed next.
    CShaderProgram::Shutdown();
    DestroyCgProgram();
}

void CCgShaderProgram::DestroyCgProgram()
{
    if (m_Program == nullptr)
        return;
    Cg::DestroyProgram(m_Program);
    m_Program = nullptr;
    m_bCompiled = false;
    m_strCompiledCode.clear();
}

bool CCgShaderProgram::Build()
{
    return Compile(Cg::Value::Source, m_Source.Get());
}

bool CCgShaderProgram::MarkBuilt(const CTypedResourceHandle<CScript>& _Object)
{
    return Compile(Cg::Value::Object, _Object.Get());
}

bool CCgShaderProgram::Compile(int32_t _Kind, const CScript* _pScript)
{
    // A rebuilt program's parameters pointed into the old runtime program.
    CShaderProgram::Shutdown();
    DestroyCgProgram();
    // Checked after the old program is gone, so a rebuild without a text leaves nothing compiled
    // instead of keeping stale code.
    if (_pScript == nullptr)
    {
        BASE_ASSERT_MSG(_pScript, "Shader program built without a shader text");
        return false;
    }
    // Shader texts carry no compiler arguments, so the list stays absent.
    m_Program = Cg::CreateProgram(CCgShaderManager::GetCurrentContext(), _Kind, _pScript->GetContent().c_str(),
                                  m_Profile, GetEntryPoint().c_str(), nullptr);
    CheckCgError("Compiling " + GetName());
    if (m_Program == nullptr)
        return false;
    m_strCompiledCode = Cg::GetProgramString(m_Program, Cg::Value::CompiledProgram);
    // A runtime program can exist without being compiled, so the runtime's own answer, not the
    // pointer, decides the result.
    m_bCompiled = Cg::IsProgramCompiled(m_Program);
    return m_bCompiled;
}

CShaderParameter* CCgShaderProgram::CreateParameter(const Base::CString& _strName)
{
    Cg::CParameter* pParameter = m_Program != nullptr ? Cg::GetNamedParameter(m_Program, _strName.c_str()) : nullptr;
    // GetParameter stores the result, so a missing name is reported when first asked for and then
    // found, with a null handle and register 0, until it is released.
    if (pParameter == nullptr)
    {
        const Base::CString strMessage = "Parameter " + _strName + " not found in shader " + GetName();
        Base::AssertMsg(false, "parameter", strMessage.c_str(), "", 0);
    }
    CheckCgError("Getting parameter");
    const int32_t RegisterIndex = pParameter != nullptr ? Cg::GetParameterResourceIndex(pParameter) : 0;
    return new CCgShaderParameter(pParameter, RegisterIndex);
}
} // namespace Engine
