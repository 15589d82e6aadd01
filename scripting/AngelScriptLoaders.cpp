/*
 * Ties the two script text formats to the typed script resources they load into. The resource
 * manager gets both formats as one table, and each loader only decides which form of script a new
 * named resource takes, source or object.
 */
#include "scripting/AngelScriptLoaders.h"

#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/Script.h"

namespace Scripting
{
namespace
{
// Plain text without header; the type names are the extensions.
const Engine::CResourceTypeRow kScriptRows[] = {
    {"zrass", Engine::ResourceEncoding::Ascii, "", "zrass", 1, false,
     &Engine::NewLoaderFactory<CAngelScriptSourceLoaderFactory>, nullptr},
    {"zraso", Engine::ResourceEncoding::Ascii, "", "zraso", 1, false,
     &Engine::NewLoaderFactory<CAngelScriptObjectLoaderFactory>, nullptr},
};
} // namespace

Engine::CResourceHandle CAngelScriptSourceLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<Engine::CTypedScript<Engine::ScriptForm::Source>>(_strName);
}

Engine::CResourceHandle CAngelScriptObjectLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<Engine::CTypedScript<Engine::ScriptForm::Object>>(_strName);
}

// Registration and removal pass the same static table, so a row added there is covered by both
// calls.
void AddScriptLoaders(Engine::CResourceLoaderManager& _Loaders)
{
    _Loaders.Register(kScriptRows);
}

void RemoveScriptLoaders(Engine::CResourceLoaderManager& _Loaders)
{
    _Loaders.Unregister(kScriptRows);
}
} // namespace Scripting
