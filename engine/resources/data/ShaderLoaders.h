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

#define ENGINE_SHADER_LOADER_FACTORY(_Loader)                                                      \
    class _Loader##Factory : public CResourceLoaderFactory                                         \
    {                                                                                              \
        BASE_DECLARE_TYPE(_Loader##Factory, CResourceLoaderFactory)                                \
    public:                                                                                        \
        using CResourceLoaderFactory::CResourceLoaderFactory;                                      \
        CResourceLoader* Create(const Base::CCRCString& /*_Extension*/) override                   \
        {                                                                                          \
            return new _Loader();                                                                  \
        }                                                                                          \
        void Destroy(CResourceLoader* _pLoader) override { delete _pLoader; }                      \
    };

ENGINE_SHADER_LOADER_FACTORY(CPixelShaderSourceLoader)
ENGINE_SHADER_LOADER_FACTORY(CPixelShaderObjectLoader)
ENGINE_SHADER_LOADER_FACTORY(CVertexShaderSourceLoader)
ENGINE_SHADER_LOADER_FACTORY(CVertexShaderObjectLoader)
#undef ENGINE_SHADER_LOADER_FACTORY
} // namespace Engine
