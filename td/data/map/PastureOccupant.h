// What stands on a pasture (a cow, or a decoy that looks like one), as the
// map's data knows it: only who it is. The actors that creeps take derive
// from it through their objective interface.
#pragma once

namespace TD
{
class IPastureOccupant
{
protected:
    IPastureOccupant() = default;
    ~IPastureOccupant() = default;
};
} // namespace TD
