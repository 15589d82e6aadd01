// Writes a sound mix as one "Sound" node per entry in name order, every
// value written out.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsSoundMixDataSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsSoundMixDataSaver, CResourceSaver)
public:
    // An invalid handle is reported and nothing is written.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsSoundMixDataSaverFactory = CResourceSaverFactoryOf<CAhsSoundMixDataSaver>;
} // namespace Engine
