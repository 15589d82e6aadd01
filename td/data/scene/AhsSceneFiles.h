// The "ahsbarn" and "ahsship" files: one format, "Rtc" and "Size", read into
// the scene data of each kind and written back.
#pragma once

#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "td/data/scene/SceneData.h"

namespace TD
{
// Scene must have the m_Rtc and m_Size members that Load fills and be a type CreateNamedResource
// can make; CBarnData and CShipData inherit both members from CSceneData.
template <class Scene>
class CAhsSceneLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsSceneLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Fills a resource of type Scene; a handle that holds none is left alone and nothing is read
    // from the stream.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

template <class Scene>
class CAhsSceneSaver : public Engine::CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsSceneSaver, Engine::CResourceSaver)
public:
    // Writes both keys even when their values are unset, and refuses a handle without a Scene.
    void Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsBarnLoader = CAhsSceneLoader<CBarnData>;
using CAhsShipLoader = CAhsSceneLoader<CShipData>;
using CAhsBarnSaver = CAhsSceneSaver<CBarnData>;
using CAhsShipSaver = CAhsSceneSaver<CShipData>;
using CAhsBarnLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsBarnLoader>;
using CAhsShipLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsShipLoader>;
using CAhsBarnSaverFactory = Engine::CResourceSaverFactoryOf<CAhsBarnSaver>;
using CAhsShipSaverFactory = Engine::CResourceSaverFactoryOf<CAhsShipSaver>;

// Keeps includers from instantiating the members, whose bodies are defined in the source file.
extern template class CAhsSceneLoader<CBarnData>;
extern template class CAhsSceneLoader<CShipData>;
extern template class CAhsSceneSaver<CBarnData>;
extern template class CAhsSceneSaver<CShipData>;
} // namespace TD
