// The resource of a creation-instruction file ("ahszrcci"): the window types
// a look defines. A style holds the set that belongs to it, which keeps the
// set's instructions registered while the style lives.
#pragma once

#include "engine/resources/Resource.h"

namespace GUI
{
class CComponentCreationInstructionSet : public Engine::IResource
{
    BASE_DECLARE_TYPE(CComponentCreationInstructionSet, Engine::IResource)
public:
    CComponentCreationInstructionSet() = default;
    ~CComponentCreationInstructionSet() override = default;
};
} // namespace GUI
