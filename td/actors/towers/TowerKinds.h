// The tower kinds that only differ by their type: templates name them and
// code and scripts test for them.
#pragma once

#include "td/actors/towers/Tower.h"

namespace TD
{
class CCannon : public CTower
{
    BASE_DECLARE_TYPE(CCannon, CTower)
public:
    using CTower::CTower;
};

class CCannonPlus : public CTower
{
    BASE_DECLARE_TYPE(CCannonPlus, CTower)
public:
    using CTower::CTower;
};
} // namespace TD
