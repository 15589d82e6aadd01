/*
 * Keeps one table of names and bit values and serves tile flags from it in two forms: shared flag
 * objects and text. The accessors and the lookup by name return references into a single array
 * built from the table, while the two text functions walk the table itself. Writing a value out
 * and reading it back keeps each bit that has a row in the table.
 */
#include "td/data/map/TileFlag.h"

#include <array>

#include "base/Assert.h"

namespace TD
{
namespace
{
struct SNamedFlag
{
    const char* m_szName;
    uint32_t m_uValue;
};

// The order in which names are compared and written.
constexpr std::array<SNamedFlag, 16> kFlags = {{
    {"None", 0},
    {"Buildable", 1},
    {"Path", 2},
    {"MainEntrance", 4},
    {"GrabPoint", 8},
    {"Pasture", 16},
    {"CowSpawn", 32},
    {"SecondaryEntrance", 64},
    {"Haystack", 128},
    {"Rock", 256},
    {"Mushrooms", 512},
    {"GrownMushrooms", 1024},
    {"PortalDummy", 2048},
    {"RJStartDummy", 4096},
    {"RJEndDummy", 8192},
    {"Tower", 16384},
}};

// The array is built on the first call, so a flag can be asked for even during static
// initialisation elsewhere. The index is not checked and must be below 16.
const CTileFlag& Named(size_t _Index)
{
    static const std::array<CTileFlag, 16> s_Flags = [] {
        std::array<CTileFlag, 16> Flags;
        for (size_t i = 0; i < kFlags.size(); ++i)
            Flags[i] = CTileFlag(kFlags[i].m_uValue, Base::CCRCString(kFlags[i].m_szName));
        return Flags;
    }();
    return s_Flags[_Index];
}
} // namespace

// These numbers are positions in kFlags, so a row inserted or moved there shifts the accessors
// after it.
const CTileFlag& CTileFlag::None() { return Named(0); }
const CTileFlag& CTileFlag::Buildable() { return Named(1); }
const CTileFlag& CTileFlag::Path() { return Named(2); }
const CTileFlag& CTileFlag::MainEntrance() { return Named(3); }
const CTileFlag& CTileFlag::GrabPoint() { return Named(4); }
const CTileFlag& CTileFlag::Pasture() { return Named(5); }
const CTileFlag& CTileFlag::CowSpawn() { return Named(6); }
const CTileFlag& CTileFlag::SecondaryEntrance() { return Named(7); }
const CTileFlag& CTileFlag::Haystack() { return Named(8); }
const CTileFlag& CTileFlag::Rock() { return Named(9); }
const CTileFlag& CTileFlag::Mushrooms() { return Named(10); }
const CTileFlag& CTileFlag::GrownMushrooms() { return Named(11); }
const CTileFlag& CTileFlag::PortalDummy() { return Named(12); }
const CTileFlag& CTileFlag::RJStartDummy() { return Named(13); }
const CTileFlag& CTileFlag::RJEndDummy() { return Named(14); }
const CTileFlag& CTileFlag::Tower() { return Named(15); }

const CTileFlag& TileFlagFromName(const Base::CCRCString& _Name)
{
    for (size_t i = 0; i < kFlags.size(); ++i)
        if (Named(i).GetName() == _Name)
            return Named(i);
    Base::AssertMsg(false, "0", "Unkown Tile flag", "", 0);
    return CTileFlag::None();
}

Base::CString TileFlagsToString(uint32_t _uValue)
{
    Base::CString strText;
    // Starts past None, whose zero mask would pass the test below for every value. For example, 6
    // gives "Path|MainEntrance" and 0 gives an empty text.
    for (size_t i = 1; i < kFlags.size(); ++i)
    {
        if ((_uValue & kFlags[i].m_uValue) != kFlags[i].m_uValue)
            continue;
        if (!strText.empty())
            strText += '|';
        strText += kFlags[i].m_szName;
    }
    return strText;
}

CTileFlag TileFlagsFromString(const Base::CString& _strText)
{
    uint32_t uValue = 0;
    size_t Start = 0;
    // With "Path|Rock", Start goes 0, 5, 10 and the loop ends past size 9, with 2 | 256 = 258. An
    // empty text makes one pass with an empty piece, which matches no name.
    while (Start <= _strText.size())
    {
        size_t Bar = _strText.find('|', Start);
        if (Bar == Base::CString::npos)
            Bar = _strText.size();
        const std::string_view Piece(_strText.data() + Start, Bar - Start);
        for (const SNamedFlag& Flag : kFlags)
            if (Piece == Flag.m_szName)
                uValue |= Flag.m_uValue;
        Start = Bar + 1;
    }
    return CTileFlag(uValue, Base::CCRCString());
}
} // namespace TD
