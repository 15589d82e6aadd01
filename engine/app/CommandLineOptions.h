// The options the program's command line knows, with a line of help each:
// the usage "--help" prints, and the list that tells a mistyped word from an
// option a layer above the engine reads itself. The engine's own options are
// there from the start; a layer adds its own before the application's Init.
#pragma once

#include <cstdint>
#include <vector>

#include "base/String.h"

namespace Engine
{
class CCommandLineOptions
{
public:
    struct SOption
    {
        Base::CString m_strName;
        // What the value is called in the usage; empty for a switch.
        Base::CString m_strValue;
        Base::CString m_strHelp;
    };

    // A name already known keeps its first description.
    void Add(const Base::CString& _strName, const Base::CString& _strValue, const Base::CString& _strHelp);
    // Null for a word no layer reads.
    const SOption* Find(const Base::CString& _strName) const;
    // One line per option, after a line naming the program.
    Base::CString GetUsage(const Base::CString& _strProgram) const;
    const std::vector<SOption>& GetOptions() const { return m_Options; }

    // The words that ask for the usage.
    static bool IsHelpRequest(const Base::CString& _strWord);

private:
    std::vector<SOption> m_Options;
};

// The process's options: the engine's, then those the layers added.
CCommandLineOptions& GetCommandLineOptions();

// A problem of the command line (a mistyped word, a bad value): a warning in
// the log and the same line on stderr, since the log is a file in a folder a
// newcomer does not know yet.
void ReportCommandLineProblem(const Base::CString& _strText, uint32_t _LogSystem);
} // namespace Engine
