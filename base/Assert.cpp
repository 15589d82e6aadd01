#include "base/Assert.h"
#include "base/AssertReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/Logger.h"
#include "base/TypeInfo.h"

namespace Base
{
namespace
{
constexpr unsigned kReportSize = 4096;

// What FormatAssertion writes after the message, and its form when the
// caller did not say where it was.
constexpr const char* kMessageStart = " failed\n ";
constexpr const char* kUnknownLocation = " \nin  at line 0";

bool EndsWith(const std::string& _strText, const char* _szEnd)
{
    const size_t Length = std::strlen(_szEnd);
    return _strText.size() >= Length && _strText.compare(_strText.size() - Length, Length, _szEnd) == 0;
}

// Every report reaches "event.log" as one record line under the assertions'
// own system, like every other record, with its place only when the caller
// said where it was: an empty "in  at line 0" tells a reader nothing.
void LoggerSink(const char* _szReport)
{
    CLogger& Logger = CLogger::GetInstance();
    Logger.Log(GetReportOnOneLine(_szReport), LogLevel::Error, Logger.AddSystem("Assert"));
}

void DefaultFatalHandler(const char* _szReport)
{
    // The box blocks until the player answers: never under CI, where stderr
    // is the only witness besides the log.
    const std::string strText = GetReportForUser(_szReport);
    if (std::getenv("CI") == nullptr)
        ShowErrorBox(strText.c_str());
    else
        std::fprintf(stderr, "%s\n", strText.c_str());
    std::fflush(nullptr);
    _exit(255);
}

AssertionSink g_pAssertionSink = &LoggerSink;
FatalHandler g_pFatalHandler = &DefaultFatalHandler;
ErrorBoxHandler g_pErrorBoxHandler = nullptr;
} // namespace

AssertionSink SetAssertionSink(AssertionSink _pSink)
{
    AssertionSink pOld = g_pAssertionSink;
    g_pAssertionSink = _pSink != nullptr ? _pSink : &LoggerSink;
    return pOld;
}

AssertionSink GetAssertionSink()
{
    return g_pAssertionSink;
}

void FormatAssertion(char* _pBuffer, unsigned _uSize, const char* _szExpression,
                     const char* _szMessage, const char* _szFile, unsigned _uLine)
{
    // A message too long for the buffer gives way to the place after it: cut
    // there, the place would be lost, and an unknown one half shown.
    const char* szExpression = _szExpression ? _szExpression : "";
    const char* szMessage = _szMessage ? _szMessage : "";
    const char* szFile = _szFile ? _szFile : "";
    const int iAround = std::snprintf(nullptr, 0, "%s failed\n  \nin %s at line %u", szExpression, szFile, _uLine);
    const size_t MessageLength = std::strlen(szMessage);
    int iKept = static_cast<int>(std::min<size_t>(MessageLength, INT32_MAX));
    if (iAround >= 0 && _uSize > 0 && static_cast<size_t>(iAround) + MessageLength >= _uSize)
        iKept = static_cast<size_t>(iAround) < _uSize - 1 ? static_cast<int>(_uSize - 1 - static_cast<size_t>(iAround)) : 0;
    std::snprintf(_pBuffer, _uSize, "%s failed\n %.*s \nin %s at line %u", szExpression, iKept, szMessage, szFile,
                  _uLine);
}

std::string GetReportWithoutUnknownPlace(const char* _szReport)
{
    std::string strReport = _szReport != nullptr ? _szReport : "";
    if (!EndsWith(strReport, kUnknownLocation))
        return strReport;
    strReport.resize(strReport.size() - std::strlen(kUnknownLocation));
    // No message either: the expression alone says what failed.
    if (EndsWith(strReport, " failed\n "))
        strReport.resize(strReport.size() - 2);
    return strReport;
}

std::string GetReportOnOneLine(const char* _szReport)
{
    std::string strReport = GetReportWithoutUnknownPlace(_szReport);
    // "x failed\n message \nin file at line n": the expression, then the
    // message after a colon, then the place.
    const size_t Start = strReport.find(kMessageStart);
    if (Start != std::string::npos)
    {
        const size_t MessageAt = Start + std::strlen(kMessageStart);
        std::string strRest = strReport.substr(MessageAt);
        const size_t Place = strRest.rfind(" \nin ");
        if (Place != std::string::npos)
            strRest.erase(Place + 1, 1);
        strRest.erase(0, std::min(strRest.size(), strRest.find_first_not_of(' ')));
        strReport.resize(Start);
        strReport += " failed";
        if (!strRest.empty() && strRest.compare(0, 3, "in ") != 0)
            strReport += ": ";
        else if (!strRest.empty())
            strReport += " ";
        strReport += strRest;
    }
    // A message's own line feeds too.
    std::string strLine;
    strLine.reserve(strReport.size());
    for (size_t i = 0; i < strReport.size(); ++i)
    {
        if (strReport[i] == '\r' && i + 1 < strReport.size() && strReport[i + 1] == '\n')
            continue;
        strLine += strReport[i] == '\n' ? ' ' : strReport[i];
    }
    return strLine;
}

std::string GetReportForUser(const char* _szReport)
{
    const std::string strReport = GetReportWithoutUnknownPlace(_szReport);
    // The message is the sentence written for a reader; the expression only
    // means something to whoever reads the code.
    const size_t Start = strReport.find(kMessageStart);
    if (Start == std::string::npos || Start + std::strlen(kMessageStart) >= strReport.size())
        return strReport;
    std::string strMessage = strReport.substr(Start + std::strlen(kMessageStart));
    if (strMessage.find("\nin ") == std::string::npos)
        return strMessage;
    return strReport;
}

void ReportAssertion(bool _bCondition, const char* _szExpression, const char* _szMessage,
                     const char* _szFile, unsigned _uLine)
{
    if (_bCondition)
        return;
    char szReport[kReportSize];
    FormatAssertion(szReport, kReportSize, _szExpression, _szMessage, _szFile, _uLine);
    g_pAssertionSink(szReport);
}

void Assert(bool _bCondition, const char* _szExpression, const char* _szFile, unsigned _uLine)
{
    ReportAssertion(_bCondition, _szExpression, "", _szFile, _uLine);
}

void AssertMsg(bool _bCondition, const char* _szExpression, const char* _szMessage,
               const char* _szFile, unsigned _uLine)
{
    ReportAssertion(_bCondition, _szExpression, _szMessage, _szFile, _uLine);
}

FatalHandler SetFatalHandler(FatalHandler _pHandler)
{
    FatalHandler pOld = g_pFatalHandler;
    g_pFatalHandler = _pHandler != nullptr ? _pHandler : &DefaultFatalHandler;
    return pOld;
}

void FatalError(const char* _szExpression, const char* _szMessage)
{
    char szReport[kReportSize];
    FormatAssertion(szReport, kReportSize, _szExpression, _szMessage, "", 0);
    g_pAssertionSink(szReport);
    g_pFatalHandler(szReport);
    std::fflush(nullptr);
    _exit(255);
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler _pHandler)
{
    ErrorBoxHandler pOld = g_pErrorBoxHandler;
    g_pErrorBoxHandler = _pHandler;
    return pOld;
}

void ShowErrorBox(const char* _szText)
{
    std::fprintf(stderr, "Error: %s\n", _szText);
    if (g_pErrorBoxHandler != nullptr)
        g_pErrorBoxHandler(_szText);
}

void DebugOutput(const char* _szText)
{
    std::fprintf(stderr, "%s\n", _szText);
}

void ReportBadCast()
{
    FatalError("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
}
} // namespace Base
