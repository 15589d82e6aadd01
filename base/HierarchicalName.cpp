/*
 * Keeps a hierarchy path as one string and takes it apart again by level. Each way of building a
 * name ends with "/" as its one separator, so counting and picking levels need to look for nothing
 * else. The validity test feeds assertions only: a part that fails it is still joined in.
 */
#include "base/HierarchicalName.h"

#include "base/Assert.h"

namespace Base
{
CHierarchicalName::CHierarchicalName(const CString& _strName)
{
    Append(_strName);
}

bool CHierarchicalName::IsValidHierarchicalName(const CString& _strName)
{
    if (_strName.empty())
        return false;
    // One character is always a valid part, even a separator.
    if (_strName.size() == 1)
        return true;
    const auto IsSeparator = [](char _c) { return _c == '/' || _c == '\\'; };
    if (IsSeparator(_strName.front()))
        return false;
    if (IsSeparator(_strName.back()))
        return false;
    return _strName.find("//") == CString::npos && _strName.find("\\\\") == CString::npos;
}

CHierarchicalName CHierarchicalName::FromParts(const std::vector<CString>& _Parts)
{
    CHierarchicalName Name;
    // Prepend keeps an empty part only once some part after it gave text.
    size_t End = _Parts.size();
    // Empty parts at the end are reported but add no level. For {"", "A", ""} End stops at 2 and
    // the result is "/A": the last part is gone, the first stays as an empty level.
    while (End > 0 && _Parts[End - 1].empty())
    {
        BASE_ASSERT(IsValidHierarchicalName(_Parts[End - 1]));
        --End;
    }
    // One separator is counted for each part, one more than is used, so the string does not grow
    // again while it is joined.
    size_t Length = 0;
    for (size_t i = 0; i < End; ++i)
        Length += _Parts[i].size() + 1;
    Name.m_strName.reserve(Length);
    for (size_t i = End; i-- > 0;)
    {
        // Reported in the order Prepend reports them.
        BASE_ASSERT(IsValidHierarchicalName(_Parts[i]));
    }
    for (size_t i = 0; i < End; ++i)
    {
        if (i != 0)
            Name.m_strName += '/';
        Name.m_strName += _Parts[i];
    }
    Name.NormaliseSeparators();
    return Name;
}

void CHierarchicalName::Append(const CString& _strName)
{
    BASE_ASSERT(IsValidHierarchicalName(_strName));
    if (!m_strName.empty())
        m_strName += '/';
    m_strName += _strName;
    NormaliseSeparators();
}

void CHierarchicalName::Prepend(const CString& _strName)
{
    BASE_ASSERT(IsValidHierarchicalName(_strName));
    m_strName = m_strName.empty() ? _strName : _strName + "/" + m_strName;
    NormaliseSeparators();
}

void CHierarchicalName::Prepend(const CHierarchicalName& _Name)
{
    Assert(!_Name.m_strName.empty(), "!_name.m_strName.IsEmpty()", "", 0);
    // Needs no normalising: both strings were normalised when they were built.
    m_strName = m_strName.empty() ? _Name.m_strName : _Name.m_strName + "/" + m_strName;
}

uint32_t CHierarchicalName::GetComponentCount() const
{
    if (m_strName.empty())
        return 0;
    uint32_t uCount = 1;
    for (char c : m_strName)
        uCount += c == '/' ? 1 : 0;
    return uCount;
}

CString CHierarchicalName::GetComponent(uint32_t _uIndex) const
{
    // Start steps past one "/" for each level skipped. In "Root/Spine/Arm", index 1 moves Start to
    // 5, the next "/" is at 10, and "Spine" is returned.
    size_t Start = 0;
    for (uint32_t i = 0; i < _uIndex; ++i)
    {
        const size_t Found = m_strName.find('/', Start);
        if (Found == CString::npos)
            return CString();
        Start = Found + 1;
    }
    const size_t End = m_strName.find('/', Start);
    return CString(m_strName.substr(Start, End == CString::npos ? CString::npos : End - Start));
}

void CHierarchicalName::NormaliseSeparators()
{
    for (char& c : m_strName)
        if (c == '\\')
            c = '/';
}
} // namespace Base
