/*
 * Ties a compiled program to the device shader made from it. Create has to succeed before Bind has
 * a device shader to set; Release gives it back and clears the pointer. The renderer is looked up
 * through the application at each use instead of being stored, so Bind and SetParameter send
 * nothing when there is none.
 */
#include "engine/render/Shader.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderParameter.h"
#include "engine/render/ShaderProgram.h"

namespace Engine
{
CShader::CShader(CShaderProgram* _pShaderProgram) : m_pProgram(_pShaderProgram)
{
    BASE_ASSERT_MSG(_pShaderProgram->IsCompiled(), "Shader program should be compiled before creating Shader");
}

CRenderer* CShader::GetRenderer()
{
    CApplication* pApplication = GetApplication();
    return pApplication != nullptr ? pApplication->GetRenderer() : nullptr;
}

bool CShader::Create()
{
    return m_pProgram != nullptr && m_pProgram->IsCompiled() && GetRenderer() != nullptr;
}

void CShader::SetParameter(const Base::CString& _strName, const float* _pfData)
{
    // FindParameter adds no reference while GetParameter adds one, so repeated calls for one name
    // do not pile up references.
    CShaderParameter* pParameter = m_pProgram->FindParameter(Base::CCRCString(_strName));
    if (pParameter == nullptr)
        pParameter = m_pProgram->GetParameter(_strName);
    if (CRenderer* pRenderer = GetRenderer())
        pRenderer->SetShaderParameter(pParameter, _pfData);
}

bool CVertexShader::Create()
{
    if (!CShader::Create())
        return false;
    // The base check has already established that a renderer and a compiled program exist. The
    // result is true even if the renderer hands back null.
    m_pShader = GetRenderer()->CreateVertexShader(m_pProgram->GetCompiledCode());
    return true;
}

void CVertexShader::Release()
{
    if (CRenderer* pRenderer = GetRenderer())
        pRenderer->DestroyVertexShader(m_pShader);
    m_pShader = nullptr;
}

void CVertexShader::Bind()
{
    if (CRenderer* pRenderer = GetRenderer())
        pRenderer->SetVertexShader(m_pShader);
}

bool CPixelShader::Create()
{
    if (!CShader::Create())
        return false;
    m_pShader = GetRenderer()->CreatePixelShader(m_pProgram->GetCompiledCode());
    return true;
}

void CPixelShader::Release()
{
    if (CRenderer* pRenderer = GetRenderer())
        pRenderer->DestroyPixelShader(m_pShader);
    m_pShader = nullptr;
}

void CPixelShader::Bind()
{
    if (CRenderer* pRenderer = GetRenderer())
        pRenderer->SetPixelShader(m_pShader);
}
} // namespace Engine
