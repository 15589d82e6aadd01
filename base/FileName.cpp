/*
 * Turns a path text into a directory, a name and an extension, and joins them again on demand. Set
 * does the parsing that the constructor and Combine rely on: it works on local copies, stops at
 * the first part that breaks a rule, and writes the members only at the end. IsValid repeats the
 * same rules on the stored parts, since SetExtension can change one of them later.
 */
#include "base/FileName.h"

#include "base/Assert.h"

namespace Base
{
namespace
{
void ReportInvalid(const CString& _strText, const char* _szWhat)
{
    const CString strMessage = "\"" + _strText + "\"" + _szWhat;
    AssertMsg(false, "IsValid()", strMessage.c_str(), "", 0);
}

bool IsValidName(const CString& _strName)
{
    // A dot counts as forbidden because Set has already cut the extension off: "a.b.png" leaves
    // the name "a.b" and is refused. An empty name passes, so callers test for that themselves.
    return _strName.find_first_of("?%*|\"<>.\\/:") == CString::npos;
}
} // namespace

CFileName::CFileName(const CString& _strFullPath)
{
    Set(_strFullPath);
}

bool CFileName::Set(const CString& _strFullPath)
{
    if (_strFullPath.empty())
    {
        *this = CFileName();
        return true;
    }
    CString strPath(_strFullPath);
    for (char& c : strPath)
    {
        if (c == '/')
            c = '\\';
    }
    const size_t LastSeparator = strPath.rfind('\\');
    // The directory keeps its last separator, so a file at the root keeps its
    // root and doubled separators survive a second split.
    const CString strDir = LastSeparator == CString::npos ? CString() : strPath.GetSubString(0, LastSeparator + 1);
    // The extension comes from the file part only: a dot in a directory is no extension.
    const CString strFile = LastSeparator == CString::npos ? strPath : strPath.GetSubString(LastSeparator + 1);
    const size_t Dot = strFile.rfind('.');
    const CString strExtension = Dot == CString::npos ? CString() : strFile.GetSubString(Dot + 1);
    // With a trailing dot the extension is empty and the name keeps its dot, so "tree." is refused
    // below and does not quietly become "tree".
    const CString strName = strExtension.empty() ? strFile : strFile.GetSubString(0, Dot);

    if (!CDirName::IsValidPath(CDirName::Normalise(strDir)))
    {
        ReportInvalid(strDir.GetSubString(0, strDir.size() - 1), " is an invalid dir name");
        return false;
    }
    if (!CExtension::IsValidText(strExtension))
    {
        ReportInvalid(strExtension, " is an invalid extension");
        return false;
    }
    // ".png" passes with an empty name, while "Data\", which ends in a separator, leaves both
    // parts empty and is refused.
    if (!IsValidName(strName) || (strName.empty() && strExtension.empty()))
    {
        ReportInvalid(_strFullPath, " is an invalid file name");
        return false;
    }
    m_dirName = CDirName(strDir);
    m_Extension = strExtension;
    m_strName = strName;
    return true;
}

CFileName CFileName::Combine(const CDirName& _dirName, const CFileName& _fileName)
{
    BASE_ASSERT(_dirName.IsValid());
    BASE_ASSERT(_fileName.IsValid());
    BASE_ASSERT(_fileName.GetSubDirectory().IsRelative());
    // The joined text is split afresh, so a folder inside the file name moves into the directory:
    // "Data\" with "Gfx\tree.png" gives "Data\Gfx\" and "tree.png".
    return CFileName(_dirName.GetPath() + _fileName.GetFullFileName());
}

const CFileName& CFileName::GetEmpty()
{
    static const CFileName s_Empty;
    return s_Empty;
}

CString CFileName::GetFileName() const
{
    if (m_Extension.GetText().empty())
        return m_strName;
    return m_strName + "." + m_Extension.GetText();
}

CString CFileName::GetFullFileName() const
{
    return m_dirName.GetPath() + GetFileName();
}

CString CFileName::GetShownName() const
{
    CString strName = GetFullFileName();
    for (char& c : strName)
    {
        if (c == '\\')
            c = '/';
    }
    return strName;
}

void CFileName::SetExtension(const CExtension& _extension)
{
    BASE_ASSERT(_extension.IsValid());
    m_Extension = _extension;
}

bool CFileName::IsValid() const
{
    return m_dirName.IsValid() && m_Extension.IsValid() && IsValidName(m_strName) &&
           !(m_strName.empty() && m_Extension.GetText().empty());
}

bool CFileName::operator==(const CFileName& _Other) const
{
    return m_dirName == _Other.m_dirName && m_strName == _Other.m_strName &&
           m_Extension == _Other.m_Extension;
}
} // namespace Base
