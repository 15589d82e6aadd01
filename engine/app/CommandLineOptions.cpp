/*
 * Keeps the list of words the command line may hold and turns it into the text "--help" prints.
 * GetCommandLineOptions builds one list for the process at its first call, with the engine's
 * options in it. Callers add theirs through the reference it returns, so Find and GetUsage see
 * both. ReportCommandLineProblem uses no part of the list and only passes a text on.
 */
#include "engine/app/CommandLineOptions.h"

#include <algorithm>
#include <cstdio>

#include "base/Logger.h"

namespace Engine
{
void CCommandLineOptions::Add(const Base::CString& _strName, const Base::CString& _strValue,
                              const Base::CString& _strHelp)
{
    // SOption pointers handed out by Find point into the vector, so an Add that makes it grow
    // leaves them dangling.
    if (Find(_strName) == nullptr)
        m_Options.push_back(SOption{_strName, _strValue, _strHelp});
}

const CCommandLineOptions::SOption* CCommandLineOptions::Find(const Base::CString& _strName) const
{
    for (const SOption& Option : m_Options)
    {
        if (Option.m_strName == _strName)
            return &Option;
    }
    return nullptr;
}

Base::CString CCommandLineOptions::GetUsage(const Base::CString& _strProgram) const
{
    // The widest left column, counting a space even for a switch. With the engine's options alone
    // it is 19, from "-forcelanguage NAME" (14 + 1 + 4).
    size_t Width = 0;
    for (const SOption& Option : m_Options)
        Width = std::max(Width, Option.m_strName.size() + 1 + Option.m_strValue.size());
    Base::CString strUsage = "Usage: " + _strProgram +
                             " [option]... (the file \"arguments\" beside the program adds more)\n";
    for (const SOption& Option : m_Options)
    {
        Base::CString strLeft = Option.m_strName;
        if (!Option.m_strValue.empty())
            strLeft += " " + Option.m_strValue;
        // Width is at least strLeft's length, so the unsigned difference cannot wrap. At width 19,
        // "-vsync" gets 19 - 6 + 2 = 15 spaces.
        strUsage += "  " + strLeft + Base::CString(Width - strLeft.size() + 2, ' ') + Option.m_strHelp + "\n";
    }
    return strUsage;
}

bool CCommandLineOptions::IsHelpRequest(const Base::CString& _strWord)
{
    return _strWord == "--help" || _strWord == "-help" || _strWord == "-h";
}

CCommandLineOptions& GetCommandLineOptions()
{
    static CCommandLineOptions s_Options = [] {
        CCommandLineOptions Options;
        Options.Add("-width", "PIXELS", "width of the window (and of the screen in full screen), up to 16384");
        Options.Add("-height", "PIXELS", "height of the window, up to 16384");
        Options.Add("-windowed", "", "a window instead of the full screen");
        Options.Add("-vsync", "", "wait for the display's refresh (the default)");
        Options.Add("-novsync", "", "do not wait for the display's refresh");
        Options.Add("-renderer", "NAME", "\"OpenGL\", or \"Direct3D9\" (the default)");
        Options.Add("-datadir", "FOLDER", "read the game's data from FOLDER instead of \"Data\"");
        Options.Add("-forcelanguage", "NAME", "texts in that language, whatever the system's");
        Options.Add("-unsafe", "", "skip the data files' checks against the master file");
        Options.Add("--help", "", "print this list and quit");
        return Options;
    }();
    return s_Options;
}
void ReportCommandLineProblem(const Base::CString& _strText, uint32_t _LogSystem)
{
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Warning, _LogSystem);
    // The text goes in as an argument, so a '%' in a mistyped word prints as it is.
    std::fprintf(stderr, "Warning: %s\n", _strText.c_str());
}
} // namespace Engine
