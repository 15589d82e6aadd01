/*
 * Copies both texts, then reports from the copies; the file and line go to the report and are not
 * kept.
 */
#include "base/Exception.h"

#include "base/Assert.h"

namespace Base
{
CException::CException(const CString& _strExpression, const CString& _strMessage,
                       const char* _szFile, unsigned _uLine)
    : m_strMessage(_strMessage), m_strExpression(_strExpression)
{
    ReportAssertion(false, m_strExpression.c_str(), m_strMessage.c_str(), _szFile, _uLine);
}
} // namespace Base
