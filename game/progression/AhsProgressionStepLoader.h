// The reader of a progression step's common keys, the base of the loaders
// of every step file: "NameIdentifier", "DescriptionIdentifier",
// "StepFileName", "Preview" and the embedded "AdditionnalTexts".
#pragma once

#include "engine/resources/ResourceLoader.h"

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
    // Each key only when present. Embedded texts join the localizer's only
    // while it holds texts.
    virtual void ReadStepData(const Engine::CTypedResourceHandle<CProgressionStepData>& _Step,
                              Base::CStreamReader& _Reader, const Engine::CAhsNode& _Root);
};
} // namespace Game
