/*
 * Construction and assignment share one check that reports a bad text instead of storing it.
 */
#include "base/Extension.h"

#include "base/Assert.h"

namespace Base
{
namespace
{
bool Accept(const CString& _strText)
{
    if (CExtension::IsValidText(_strText))
        return true;
    const CString strMessage = "\"" + _strText + "\" is an invalid extension";
    AssertMsg(false, "IsValid()", strMessage.c_str(), "", 0);
    return false;
}
} // namespace

CExtension::CExtension(const CString& _strText)
{
    // After a refusal the text stays empty, so IsValid() is still true.
    if (Accept(_strText))
        m_strText = _strText;
}

CExtension& CExtension::operator=(const CString& _strText)
{
    if (Accept(_strText))
        m_strText = _strText;
    return *this;
}

bool CExtension::IsValidText(const CString& _strText)
{
    // ".txt" matches at 0 and is refused; "txt" gives npos.
    return _strText.find_first_of("?%*|\"<>.\\/:") == CString::npos;
}
} // namespace Base
