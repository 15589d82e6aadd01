// The three ways of reporting a problem: an assertion (logged, execution goes
// on), an exception (Exception.h) and a fatal error (logged, then the one
// project-wide fatal handler ends the process).
#pragma once

namespace Base
{
// Where assertion reports go: the logger unless another sink is installed
// (tests install a recorder); null restores the logger. Returns the previous
// sink.
using AssertionSink = void (*)(const char* _szReport);
AssertionSink SetAssertionSink(AssertionSink _pSink);
AssertionSink GetAssertionSink();

void ReportAssertion(bool _bCondition, const char* _szExpression, const char* _szMessage,
                     const char* _szFile, unsigned _uLine);
void Assert(bool _bCondition, const char* _szExpression, const char* _szFile, unsigned _uLine);
void AssertMsg(bool _bCondition, const char* _szExpression, const char* _szMessage,
               const char* _szFile, unsigned _uLine);

// Formats the report text exactly as it is logged (cut to 4095 bytes).
void FormatAssertion(char* _pBuffer, unsigned _uSize, const char* _szExpression,
                     const char* _szMessage, const char* _szFile, unsigned _uLine);

// The fatal handler receives the report after it was logged. The default shows
// the error box (desktop runs only) and ends the process with exit code 255; a
// handler that returns is followed by the same end. Tests install one that throws.
using FatalHandler = void (*)(const char* _szReport);
FatalHandler SetFatalHandler(FatalHandler _pHandler);
[[noreturn]] void FatalError(const char* _szExpression, const char* _szMessage);

// The error box: the text always goes to stderr; the platform layer installs
// the real box, which it shows only where there is a display and CI is unset.
using ErrorBoxHandler = void (*)(const char* _szText);
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler _pHandler);
void ShowErrorBox(const char* _szText);

void DebugOutput(const char* _szText);
} // namespace Base

// Every report passes an empty file and line 0, so log lines do not depend on
// where the code lives.
#define BASE_ASSERT(_cond) ::Base::Assert(static_cast<bool>(_cond), #_cond, "", 0)
#define BASE_ASSERT_MSG(_cond, _msg) ::Base::AssertMsg(static_cast<bool>(_cond), #_cond, _msg, "", 0)
#define BASE_FATAL_IF(_failed, _expr, _msg)                                                        \
    do                                                                                             \
    {                                                                                              \
        if (_failed)                                                                               \
            ::Base::FatalError(_expr, _msg);                                                       \
    } while (0)
