// Loaders of shader files, which have no header: "pssource" and "vssource"
// hold source text, "psobject" and "vsobject" compiled programs. Each keeps
// the file's bytes as the content of a script of its form.
#pragma once

#include "engine/resources/data/ScriptLoader.h"

namespace Engine
{
class CPixelShaderSourceLoader : public CScriptLoader
{
    BASE_DECLARE_TYPE(CPixelShaderSourceLoader, CScriptLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
};

class CPixelShaderObjectLoader : public CScriptLoader
{
    BASE_DECLARE_TYPE(CPixelShaderObjectLoader, CScriptLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
};

class CVertexShaderSourceLoader : public CScriptLoader
{
    BASE_DECLARE_TYPE(CVertexShaderSourceLoader, CScriptLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
};

class CVertexShaderObjectLoader : public CScriptLoader
{
    BASE_DECLARE_TYPE(CVertexShaderObjectLoader, CScriptLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
};

using CPixelShaderSourceLoaderFactory = CResourceLoaderFactoryOf<CPixelShaderSourceLoader>;
using CPixelShaderObjectLoaderFactory = CResourceLoaderFactoryOf<CPixelShaderObjectLoader>;
using CVertexShaderSourceLoaderFactory = CResourceLoaderFactoryOf<CVertexShaderSourceLoader>;
using CVertexShaderObjectLoaderFactory = CResourceLoaderFactoryOf<CVertexShaderObjectLoader>;
} // namespace Engine
