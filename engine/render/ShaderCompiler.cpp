/*
 * Hands the pending shader text to a program and makes the programs for the two Direct3D 9 stages.
 * The CreateProgram overrides differ in the profile they pass to MakeCgProgram, which also
 * initialises the program before returning it.
 */
#include "engine/render/ShaderCompiler.h"

#include "base/Assert.h"
#include "engine/render/ShaderProgram.h"
#include "platform/cg/Cg.h"

namespace Engine
{
void CShaderCompiler::AddScriptsToProgram(CProgram* _pProgram)
{
    Base::Assert(m_PendingScripts.size() == 1, "m_FilesToCompile.GetSize() == 1", "", 0);
    CShaderProgram* pProgram = Base::DynamicCast<CShaderProgram>(_pProgram, true);
    // The emptiness test keeps begin() from being read on an empty container if the assertion
    // returns. With several texts pending, the first in the container's order is taken.
    if (pProgram == nullptr || m_PendingScripts.empty())
        return;
    pProgram->SetSource(m_PendingScripts.begin()->second);
}

namespace
{
CProgram* MakeCgProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint, int32_t _Profile)
{
    CCgShaderProgram* pProgram = new CCgShaderProgram(_strName, _strEntryPoint, _Profile);
    pProgram->Init();
    return pProgram;
}
} // namespace

CProgram* CD3D9VertexShaderCompiler::CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint)
{
    return MakeCgProgram(_strName, _strEntryPoint, Platform::Cg::Value::ProfileVs20);
}

CProgram* CD3D9PixelShaderCompiler::CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint)
{
    return MakeCgProgram(_strName, _strEntryPoint, Platform::Cg::Value::ProfilePs11);
}
} // namespace Engine
