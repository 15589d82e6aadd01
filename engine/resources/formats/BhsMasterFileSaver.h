// Writes the master file's table as a bhs tree: the chunk "CRCS" always, the
// chunk "NMES" only when every entry has its name.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CBhsMasterFileSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CBhsMasterFileSaver, CResourceSaver)
public:
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CBhsMasterFileSaverFactory = CResourceSaverFactoryOf<CBhsMasterFileSaver>;
} // namespace Engine
