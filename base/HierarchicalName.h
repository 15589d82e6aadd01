// The path of an element in a hierarchy: the names of its levels from the
// root, joined by "/" (skeleton joints are named Root/Spine/Arm). Back
// slashes in the parts given are turned into "/".
#pragma once

#include <cstdint>
#include <vector>

#include "base/String.h"

namespace Base
{
class CHierarchicalName
{
public:
    CHierarchicalName() = default;
    explicit CHierarchicalName(const CString& _strName);
    static CHierarchicalName FromString(const CString& _strName) { return CHierarchicalName(_strName); }

    const CString& GetName() const { return m_strName; }
    bool IsEmpty() const { return m_strName.empty(); }

    // A part is not empty, does not start or end with a separator and holds
    // no doubled separator; a single character is always accepted.
    static bool IsValidHierarchicalName(const CString& _strName);

    // The name Prepend gives when handed the parts one after the other from
    // the last (each invalid part reported, leading empty ones dropped),
    // built in one pass: a name of many levels costs its length, not its
    // length times its levels.
    static CHierarchicalName FromParts(const std::vector<CString>& _Parts);

    // An invalid part is reported and still added.
    void Append(const CString& _strName);
    void Prepend(const CString& _strName);
    void Prepend(const CHierarchicalName& _Name);

    uint32_t GetComponentCount() const;
    // The empty text past the last level.
    CString GetComponent(uint32_t _uIndex) const;

    bool operator==(const CHierarchicalName& _Other) const { return m_strName == _Other.m_strName; }
    bool operator!=(const CHierarchicalName& _Other) const { return !(*this == _Other); }

private:
    void NormaliseSeparators();

    CString m_strName;
};
} // namespace Base
