#include "scripting/AngelScriptLoaders.h"

#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoaderManager.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/Script.h"

namespace Scripting
{
namespace
{
template <class Factory>
void AddLoader(Engine::CResourceLoaderManager& _Loaders, const char* _szExtension)
{
    const Base::CCRCString Extension(_szExtension);
    Factory LoaderFactory(Extension);
    _Loaders.AddResourceLoaderFactory(Extension,
                                      new Engine::CResourceInfo(Engine::ResourceEncoding::Ascii, "", _szExtension, 1,
                                                                false, LoaderFactory.Create(Extension), nullptr));
}
} // namespace

Engine::CResourceHandle CAngelScriptSourceLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<Engine::CTypedScript<Engine::ScriptForm::Source>>(_strName);
}

Engine::CResourceHandle CAngelScriptObjectLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<Engine::CTypedScript<Engine::ScriptForm::Object>>(_strName);
}

void AddScriptLoaders(Engine::CResourceLoaderManager& _Loaders)
{
    AddLoader<CAngelScriptSourceLoaderFactory>(_Loaders, "zrass");
    AddLoader<CAngelScriptObjectLoaderFactory>(_Loaders, "zraso");
}

void RemoveScriptLoaders(Engine::CResourceLoaderManager& _Loaders)
{
    _Loaders.RemoveResourceLoaderFactory(Base::CCRCString("zrass"));
    _Loaders.RemoveResourceLoaderFactory(Base::CCRCString("zraso"));
}
} // namespace Scripting
