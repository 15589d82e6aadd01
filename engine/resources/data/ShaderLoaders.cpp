/*
 * Each loader only creates the script, and its template arguments fix the shader kind (0 pixel, 1
 * vertex) and the form, source or object. The Load inherited from CScriptLoader fills in the
 * content later through a CScript handle, so the created type has to be reachable as a CScript.
 */
#include "engine/resources/data/ShaderLoaders.h"

#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/Script.h"

namespace Engine
{
CResourceHandle CPixelShaderSourceLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CShaderScript<0, ScriptForm::Source>>(_strName);
}

CResourceHandle CPixelShaderObjectLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CShaderScript<0, ScriptForm::Object>>(_strName);
}

CResourceHandle CVertexShaderSourceLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CShaderScript<1, ScriptForm::Source>>(_strName);
}

CResourceHandle CVertexShaderObjectLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CShaderScript<1, ScriptForm::Object>>(_strName);
}
} // namespace Engine
