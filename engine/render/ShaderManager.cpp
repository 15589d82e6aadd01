/*
 * Creates and destroys shaders by pairing each with a program obtained from its stage's compiler.
 * Both stages share one creation template and one destruction helper, which gives the program back
 * to the compiler. For that reason a stage's compiler has to outlive its shaders, and the default
 * ones are destroyed before it. Other shaders are not tracked here, so their users hand them back.
 */
#include "engine/render/ShaderManager.h"

#include "base/Assert.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderCompiler.h"
#include "engine/render/ShaderProgram.h"

namespace Engine
{
namespace
{
template <class TShader>
TShader* CreateShader(CShaderCompiler* _pCompiler, const Base::CString& _strProgramName,
                      const CTypedResourceHandle<CScript>& _Source)
{
    if (_pCompiler == nullptr)
    {
        BASE_ASSERT_MSG(_pCompiler, "No shader compiler for this stage");
        return nullptr;
    }
    CProgram* pProgram = _pCompiler->GetProgram(_strProgramName, _Source);
    if (pProgram == nullptr)
        return nullptr;
    CShaderProgram* pShaderProgram = Base::DynamicCast<CShaderProgram>(pProgram, true);
    // A program that did not compile is reported by the shader, which then
    // has no device shader: binding it leaves the fixed pipeline.
    TShader* pShader = new TShader(pShaderProgram);
    // The result is dropped, so callers get a shader even when Create failed; null means no
    // compiler or no program.
    pShader->Create();
    return pShader;
}

void DestroyShader(CShaderCompiler* _pCompiler, CShader* _pShader)
{
    if (_pShader == nullptr)
        return;
    // Reads the program pointer while the shader still exists. The later Release uses just the
    // device shader, so the program may already be gone by then.
    if (_pCompiler != nullptr)
        _pCompiler->ReleaseProgram(_pShader->GetProgram());
    _pShader->Release();
    delete _pShader;
}

void SetCompiler(std::unique_ptr<CShaderCompiler>& _pMember, CShaderCompiler* _pCompiler, const char* _szExpression)
{
    Base::Assert(!_pMember, _szExpression, "", 0);
    _pMember.reset(_pCompiler);
}
} // namespace

// Defined here because the header only forward declares CShaderCompiler, and unique_ptr needs the
// full type to delete it.
CShaderManager::CShaderManager() = default;

CShaderManager::~CShaderManager()
{
    DestroyVertexCompiler();
    DestroyPixelCompiler();
}

CVertexShader* CShaderManager::CreateVertexShader(const Base::CString& _strProgramName,
                                                  const CTypedResourceHandle<CScript>& _Source)
{
    return CreateShader<CVertexShader>(m_pVSCompiler.get(), _strProgramName, _Source);
}

CPixelShader* CShaderManager::CreatePixelShader(const Base::CString& _strProgramName,
                                                const CTypedResourceHandle<CScript>& _Source)
{
    return CreateShader<CPixelShader>(m_pPSCompiler.get(), _strProgramName, _Source);
}

void CShaderManager::DestroyVertexShader(CVertexShader* _pShader)
{
    DestroyShader(m_pVSCompiler.get(), _pShader);
}

void CShaderManager::DestroyPixelShader(CPixelShader* _pShader)
{
    DestroyShader(m_pPSCompiler.get(), _pShader);
}

void CShaderManager::SetVertexCompiler(CShaderCompiler* _pCompiler)
{
    SetCompiler(m_pVSCompiler, _pCompiler, "!m_pVSCompiler");
}

void CShaderManager::SetPixelCompiler(CShaderCompiler* _pCompiler)
{
    SetCompiler(m_pPSCompiler, _pCompiler, "!m_pPSCompiler");
}

bool CShaderManager::CreateDefaultShaders(const CTypedResourceHandle<CScript>& _VertexSource, bool _bVertex,
                                          const CTypedResourceHandle<CScript>& _PixelSource, bool _bPixel)
{
    // A default already made is kept and the new source ignored; a failed one stays null and is
    // tried again on the next call.
    if (_bVertex && m_pDefaultVertexShader == nullptr)
        m_pDefaultVertexShader = CreateVertexShader("DefaultVertexShader", _VertexSource);
    if (_bPixel && m_pDefaultPixelShader == nullptr)
        m_pDefaultPixelShader = CreatePixelShader("DefaultPixelShader", _PixelSource);
    // A stage not asked for counts as success: with vertex true and pixel false, the vertex shader
    // alone decides.
    return (!_bVertex || m_pDefaultVertexShader != nullptr) && (!_bPixel || m_pDefaultPixelShader != nullptr);
}

void CShaderManager::DestroyVertexCompiler()
{
    // Needs the compiler still in place, or DestroyShader would skip ReleaseProgram. Clearing the
    // pointer afterwards lets a repeated call, such as the destructor's, pass null.
    DestroyVertexShader(m_pDefaultVertexShader);
    m_pDefaultVertexShader = nullptr;
    m_pVSCompiler.reset();
}

void CShaderManager::DestroyPixelCompiler()
{
    DestroyPixelShader(m_pDefaultPixelShader);
    m_pDefaultPixelShader = nullptr;
    m_pPSCompiler.reset();
}
} // namespace Engine
