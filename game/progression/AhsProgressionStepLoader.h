// The loaders of progression files: "ahsprogression" (the list of step
// files) and "ahsprogressionstep" (one step's common keys). The level-info
// loader reuses the step loader's reading of the common keys.
#pragma once

#include <span>

#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CAhsNode;
} // namespace Engine

namespace Game
{
class CProgressionStepData;

class CAhsProgressionStepLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsProgressionStepLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;

    // "NameIdentifier", "DescriptionIdentifier", "StepFileName", "Preview"
    // and the embedded "AdditionnalTexts", each only when present. Embedded
    // texts join the localizer's only while it holds texts.
    virtual void ReadStepData(const Engine::CTypedResourceHandle<CProgressionStepData>& _Step,
                              Base::CStreamReader& _Reader, const Engine::CAhsNode& _Root);
};

class CAhsProgressionDataLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsProgressionDataLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    // Reads only into data that holds no step yet: a second load of the same
    // file adds nothing. Every child of the first "Steps" node names a step
    // file, requested at once.
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CAhsProgressionStepLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsProgressionStepLoader>;
using CAhsProgressionDataLoaderFactory = Engine::CResourceLoaderFactoryOf<CAhsProgressionDataLoader>;

// "ahsprogression" and "ahsprogressionstep" (ahs text with header, loaders
// only), for the loader registry's Register and Unregister.
std::span<const Engine::CResourceTypeRow> GetProgressionLoaderTypes();
} // namespace Game
