// The bits a tile of the field carries (path, pasture, entrances, the
// objects the level puts there...) and their text form in data files: names
// joined with "|". Sixteen named flags exist; None has no bit.
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "base/String.h"
#include "base/TypeInfo.h"

namespace TD
{
class CTileFlag
{
    BASE_DECLARE_ROOT_TYPE(CTileFlag)
public:
    CTileFlag() = default;
    CTileFlag(uint32_t _uValue, const Base::CCRCString& _Name) : m_uValue(_uValue), m_Name(_Name) {}
    virtual ~CTileFlag() = default;

    uint32_t GetValue() const { return m_uValue; }
    uint32_t& GetValue() { return m_uValue; }
    const Base::CCRCString& GetName() const { return m_Name; }

    static const CTileFlag& None();
    static const CTileFlag& Buildable();
    static const CTileFlag& Path();
    static const CTileFlag& MainEntrance();
    static const CTileFlag& GrabPoint();
    static const CTileFlag& Pasture();
    static const CTileFlag& CowSpawn();
    static const CTileFlag& SecondaryEntrance();
    static const CTileFlag& Haystack();
    static const CTileFlag& Rock();
    static const CTileFlag& Mushrooms();
    static const CTileFlag& GrownMushrooms();
    static const CTileFlag& PortalDummy();
    static const CTileFlag& RJStartDummy();
    static const CTileFlag& RJEndDummy();
    static const CTileFlag& Tower();

private:
    uint32_t m_uValue = 0;
    Base::CCRCString m_Name;
};

// The named flag; an unknown name is reported and gives None.
const CTileFlag& TileFlagFromName(const Base::CCRCString& _Name);
// Every named flag whose bits are all set, None never, joined with "|".
Base::CString TileFlagsToString(uint32_t _uValue);
// The union of the pieces between "|" that match a name exactly (letter
// case included, no trimming); other pieces are ignored.
CTileFlag TileFlagsFromString(const Base::CString& _strText);
} // namespace TD
