// Shader compilers: script compilers whose programs are shader programs made
// from exactly one shader text each. The vertex and pixel kinds are told
// apart by type; the runtime-specific ones pick the profile.
#pragma once

#include "engine/resources/data/ScriptCompiler.h"

namespace Engine
{
class CShaderCompiler : public CScriptCompiler
{
    BASE_DECLARE_TYPE(CShaderCompiler, CScriptCompiler)
protected:
    // The one pending text becomes the program's source.
    void AddScriptsToProgram(CProgram* _pProgram) override;
};

class CVertexShaderCompiler : public CShaderCompiler
{
    BASE_DECLARE_TYPE(CVertexShaderCompiler, CShaderCompiler)
};

class CPixelShaderCompiler : public CShaderCompiler
{
    BASE_DECLARE_TYPE(CPixelShaderCompiler, CShaderCompiler)
};

// A compiler of the stage TBase names whose programs run on the
// shader-language runtime.
template <class TBase> class CCgShaderCompiler : public TBase
{
    BASE_DECLARE_TYPE(CCgShaderCompiler, TBase)
};

// Vertex programs for the Direct3D 9 vertex profile 2.0.
class CD3D9VertexShaderCompiler : public CCgShaderCompiler<CVertexShaderCompiler>
{
    BASE_DECLARE_TYPE(CD3D9VertexShaderCompiler, CCgShaderCompiler<CVertexShaderCompiler>)
protected:
    CProgram* CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint) override;
};

// Pixel programs for the Direct3D 9 pixel profile 1.1.
class CD3D9PixelShaderCompiler : public CCgShaderCompiler<CPixelShaderCompiler>
{
    BASE_DECLARE_TYPE(CD3D9PixelShaderCompiler, CCgShaderCompiler<CPixelShaderCompiler>)
protected:
    CProgram* CreateProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint) override;
};
} // namespace Engine
