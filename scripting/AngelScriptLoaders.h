// Loaders of the two AngelScript file kinds, both plain text without the
// engine's file header: "zrass" holds a script source, "zraso" a compiled
// script object. The game registers them at start-up and removes them at
// release.
#pragma once

#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/data/ScriptLoader.h"

namespace Engine
{
class CResourceLoaderManager;
}

namespace Scripting
{
class CAngelScriptSourceLoader : public Engine::CScriptLoader
{
    BASE_DECLARE_TYPE(CAngelScriptSourceLoader, Engine::CScriptLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
};

class CAngelScriptObjectLoader : public Engine::CScriptLoader
{
    BASE_DECLARE_TYPE(CAngelScriptObjectLoader, Engine::CScriptLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
};

using CAngelScriptSourceLoaderFactory = Engine::CResourceLoaderFactoryOf<CAngelScriptSourceLoader>;
using CAngelScriptObjectLoaderFactory = Engine::CResourceLoaderFactoryOf<CAngelScriptObjectLoader>;

// "zrass" and "zraso" as text files without header (format family empty,
// type names as the extensions, version 1).
void AddScriptLoaders(Engine::CResourceLoaderManager& _Loaders);
void RemoveScriptLoaders(Engine::CResourceLoaderManager& _Loaders);
} // namespace Scripting
