// The renderer's shader factory: it owns the vertex and pixel shader
// compilers, makes and destroys shaders through them, and offers the sources
// of the default vertex and pixel shaders. The renderer owns one and deletes
// it at release.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/Script.h"

namespace Engine
{
class CPixelShader;
class CShaderCompiler;
class CVertexShader;

class CShaderManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CShaderManager, Base::IUncopyable)
public:
    CShaderManager();
    // Deletes the compilers still held, the vertex compiler first.
    ~CShaderManager() override;

    virtual Base::CBuffer GetDefaultPixelShaderSource() = 0;
    virtual Base::CBuffer GetDefaultVertexShaderSource() = 0;

    // The program of that name (made from the source on first use, shared
    // afterwards) wrapped in a new shader that asked the renderer for its
    // device shader. Null when there is no compiler or no program.
    CVertexShader* CreateVertexShader(const Base::CString& _strProgramName, const CTypedResourceHandle<CScript>& _Source);
    CPixelShader* CreatePixelShader(const Base::CString& _strProgramName, const CTypedResourceHandle<CScript>& _Source);
    // Null is ignored. The shader's program loses the reference it held.
    void DestroyVertexShader(CVertexShader* _pShader);
    void DestroyPixelShader(CPixelShader* _pShader);

    // The default shaders of the stages asked for, made from the given
    // sources through the compilers and kept until their compiler goes.
    // False when a stage asked for gives no shader.
    bool CreateDefaultShaders(const CTypedResourceHandle<CScript>& _VertexSource, bool _bVertex,
                              const CTypedResourceHandle<CScript>& _PixelSource, bool _bPixel);
    CVertexShader* GetDefaultVertexShader() const { return m_pDefaultVertexShader; }
    CPixelShader* GetDefaultPixelShader() const { return m_pDefaultPixelShader; }

    // Takes ownership; a second compiler of a kind is reported, then
    // replaces the first.
    void SetVertexCompiler(CShaderCompiler* _pCompiler);
    void SetPixelCompiler(CShaderCompiler* _pCompiler);
    // Each destroys its stage's default shader first.
    void DestroyVertexCompiler();
    void DestroyPixelCompiler();
    CShaderCompiler* GetVertexCompiler() const { return m_pVSCompiler.get(); }
    CShaderCompiler* GetPixelCompiler() const { return m_pPSCompiler.get(); }

private:
    std::unique_ptr<CShaderCompiler> m_pVSCompiler;
    std::unique_ptr<CShaderCompiler> m_pPSCompiler;
    CVertexShader* m_pDefaultVertexShader = nullptr;
    CPixelShader* m_pDefaultPixelShader = nullptr;
};
} // namespace Engine
