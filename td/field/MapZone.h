// An area effect on the map (acid left by a trap...): the map updates its
// zones after its actors and deletes them; a zone may remove itself from
// inside its own update.
#pragma once

#include "base/TypeInfo.h"

namespace TD
{
class IMapZone
{
    BASE_DECLARE_ROOT_TYPE(IMapZone)
public:
    IMapZone() = default;
    virtual ~IMapZone() = default;
    IMapZone(const IMapZone&) = delete;
    IMapZone& operator=(const IMapZone&) = delete;

    // The map does not look at the answer.
    virtual bool Update(float _fDeltaTime) = 0;
};
} // namespace TD
