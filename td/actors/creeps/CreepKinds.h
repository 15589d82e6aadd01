// The creep kinds that only differ by their type: templates name them and
// code and scripts test for them.
#pragma once

#include "td/actors/creeps/Creep.h"

namespace TD
{
#define TD_PLAIN_CREEP(_Class)                                                                     \
    class _Class : public CCreep                                                                   \
    {                                                                                              \
        BASE_DECLARE_TYPE(_Class, CCreep)                                                          \
    public:                                                                                        \
        using CCreep::CCreep;                                                                      \
    };
TD_PLAIN_CREEP(CGrunt)
TD_PLAIN_CREEP(CMook)
TD_PLAIN_CREEP(CSkeleton)
TD_PLAIN_CREEP(CZombie)
TD_PLAIN_CREEP(CBlueNinja)
#undef TD_PLAIN_CREEP
} // namespace TD
