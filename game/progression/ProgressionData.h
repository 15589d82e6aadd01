// A progression file as loaded: the step files it lists, in file order. The
// story line and the level categories build their steps from it once it has
// loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "game/progression/ProgressionStepData.h"

namespace Game
{
class CProgressionData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CProgressionData, Engine::IResource)
public:
    using CStepHandle = Engine::CTypedResourceHandle<CProgressionStepData>;

    void AddStep(const CStepHandle& _Step) { m_Steps.push_back(_Step); }
    uint32_t GetStepCount() const { return uint32_t(m_Steps.size()); }
    const std::vector<CStepHandle>& GetSteps() const { return m_Steps; }

private:
    std::vector<CStepHandle> m_Steps;
};
} // namespace Game
