// Exceptions for conditions the program cannot run past. Each one is logged as
// a failed assertion when it is made, so the log shows every exception once,
// even those caught and handled later.
#pragma once

#include "base/String.h"

namespace Base
{
class CException
{
public:
    CException(const CString& _strExpression, const CString& _strMessage, const char* _szFile = "",
               unsigned _uLine = 0);

    const CString& GetMessage() const { return m_strMessage; }
    const CString& GetExpression() const { return m_strExpression; }

private:
    CString m_strMessage;
    CString m_strExpression;
};

class CFileException : public CException
{
public:
    using CException::CException;
    // _iErrorNumber: the system's error number (errno) of the failure, 0
    // when none is known.
    CFileException(const CString& _strExpression, const CString& _strMessage, int _iErrorNumber)
        : CException(_strExpression, _strMessage), m_iErrorNumber(_iErrorNumber)
    {
    }

    // What callers tell the player depends on it (a full disk, a folder that
    // cannot be written); 0 when unknown.
    int GetErrorNumber() const { return m_iErrorNumber; }

private:
    int m_iErrorNumber = 0;
};

class CFileNotFoundException : public CFileException
{
public:
    using CFileException::CFileException;
};
} // namespace Base
