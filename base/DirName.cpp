/*
 * Turns directory texts into one backslash form, checks them, and joins or classifies the result.
 * Text given to the constructor passes through Normalise and then IsValidPath, and is stored only
 * when both steps leave a valid path. The other methods rely on that stored form, above all on the
 * closing backslash.
 */
#include "base/DirName.h"

#include "base/Assert.h"

namespace Base
{
namespace
{
void ReportInvalidDir(const CString& _strText)
{
    const CString strMessage = "\"" + _strText + "\" is an invalid dir name";
    AssertMsg(false, "IsValid()", strMessage.c_str(), "", 0);
}
} // namespace

CDirName::CDirName(const CString& _strPath)
{
    CString strNormalised = Normalise(_strPath);
    if (IsValidPath(strNormalised))
        m_strPath = std::move(strNormalised);
    else
        ReportInvalidDir(_strPath);
}

CString CDirName::Normalise(const CString& _strPath)
{
    CString strPath(_strPath);
    for (char& c : strPath)
    {
        if (c == '/')
            c = '\\';
    }
    // Empty text stays empty: a lone backslash would turn "here" into a rooted path, which
    // IsRelative counts as absolute.
    if (!strPath.empty() && strPath.back() != '\\')
        strPath += '\\';
    return strPath;
}

bool CDirName::IsValidPath(const CString& _strPath)
{
    if (_strPath.empty())
        return true;
    // Callers normalise first: "data" fails here, "data\" passes.
    if (_strPath.back() != '\\')
        return false;
    if (_strPath.find_first_of("?%*|\"<>") != CString::npos)
        return false;
    // A drive letter and its colon may only open the path.
    if (_strPath.find(':', 2) != CString::npos)
        return false;
    // A leading dot passes only as "..\", so "..\data\" is accepted while ".\" and ".cache\" are
    // refused.
    if (_strPath[0] == '.' && _strPath.compare(0, 3, "..\\") != 0)
        return false;
    return true;
}

bool CDirName::IsNetwork() const
{
    return m_strPath.compare(0, 2, "\\\\") == 0;
}

bool CDirName::IsRelative() const
{
    if (m_strPath.empty())
        return true;
    // A path rooted at a backslash is absolute here: it is the root of a drive
    // on one platform and of the file system on the other.
    return !(m_strPath.size() > 1 && m_strPath[1] == ':') && !IsNetwork() && m_strPath[0] != '\\';
}

CDirName CDirName::operator+(const CDirName& _dirName) const
{
    if (!_dirName.IsRelative() || _dirName.IsNetwork())
    {
        AssertMsg(false, "_dirName.IsRelative() && !_dirName.IsNetwork()",
                  "cannot add a network or absolute path", "", 0);
        return *this;
    }
    if (!_dirName.IsValid())
    {
        Assert(false, "_dirName.IsValid()", "", 0);
        return *this;
    }
    const CString strJoined = m_strPath + _dirName.m_strPath;
    // Checked before constructing, because the constructor would answer a bad path with an empty
    // name instead of this directory.
    if (!IsValidPath(Normalise(strJoined)))
    {
        ReportInvalidDir(strJoined);
        return *this;
    }
    return CDirName(strJoined);
}

void CDirName::GetParts(CArray<CString>& _Parts) const
{
    m_strPath.Split("\\", _Parts);
}

void CDirName::Append(const CArray<CString>& _Parts)
{
    for (const CString& strPart : _Parts)
    {
        // With "a\" held, the parts "b" and "c" give "a\b\c\".
        m_strPath += strPart;
        m_strPath += '\\';
    }
}
} // namespace Base
