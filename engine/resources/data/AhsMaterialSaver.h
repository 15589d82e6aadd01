// Writes material files ("ahsmaterial"): the diffuse texture's name, the UV
// rectangle, and the flags when there are any.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsMaterialSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsMaterialSaver, CResourceSaver)
public:
    // An invalid handle, or a material without a texture (which could not be
    // read back), is reported and nothing is written.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsMaterialSaverFactory = CResourceSaverFactoryOf<CAhsMaterialSaver>;
} // namespace Engine
