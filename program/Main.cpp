// The program's entry: the command line handed over as one text, the game
// application created, started and run, its result the exit code. A normal
// quit (window closed, "ExitGame", SIGTERM, SIGINT) releases everything and
// gives 0; a failed start-up or an error that reaches here gives -1.
#include <exception>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "base/String.h"
#include "platform/posix/FileSizeSignal.h"
#include "platform/posix/QuitSignals.h"
#include "platform/sdl/MessageBox.h"
#include "td/app/TD.h"

namespace
{
constexpr const char* Version = "1.3.1";
constexpr const char* Title = "Ostravel - Brackwell Studio 2026 - v1.3.1 Build #3375";

// The first code of the program's own to run: the dynamic loader calls the
// executable's pre-initialisers after mapping the libraries and before any
// library's constructors, so a termination signal is a quit request from
// there on, through everything before main, and a write past a file-size
// limit fails rather than ending the program. Earlier than that only the
// loader itself runs.
void InstallSignalsAtLoad(int /*_iCount*/, char** /*_ppArguments*/, char** /*_ppEnvironment*/)
{
    Platform::Posix::InstallQuitSignals();
    Platform::Posix::CatchFileSizeSignal();
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const s_pInstallSignals)(int, char**, char**) =
    &InstallSignalsAtLoad;

// The rest of the command line as the one text the application parses,
// words separated by blanks. An argument the words would split or change (a
// folder name with a blank, an empty one) goes in quotes, as the "arguments"
// file writes it, so that it is read back whole.
Base::CBuffer JoinArguments(int _iCount, char** _ppArguments)
{
    Base::CString strLine;
    for (int i = 1; i < _iCount; ++i)
    {
        if (i > 1)
            strLine += " ";
        const Base::CString strArgument(_ppArguments[i]);
        if (!strArgument.empty() && strArgument.find_first_of(" \r\n\"") == Base::CString::npos)
        {
            strLine += strArgument;
            continue;
        }
        strLine += '"';
        for (char c : strArgument)
        {
            if (c == '"' || c == '\\')
                strLine += '\\';
            strLine += c;
        }
        strLine += '"';
    }
    return Base::CBuffer(strLine.data(), strLine.size());
}
} // namespace

int main(int argc, char** argv)
{
    // Installed at load already; again here (it is idempotent) for a loader
    // that skipped the pre-initialisers.
    Platform::Posix::InstallQuitSignals();
    Platform::Posix::CatchFileSizeSignal();
    // An error before the system layer starts (a command line the game cannot
    // start with) is shown as every later one is.
    Base::SetErrorBoxHandler(&Platform::SDL::ShowErrorBox);
    try
    {
        const Base::CBuffer CommandLine = JoinArguments(argc, argv);
        Base::CLogger::GetInstance().Log(Base::CString("Starting Application v") + Version + " Build #3375",
                                         Base::LogLevel::Information, 0);

        TD::CTD* pGame = TD::CTD::CreateInstance();
        pGame->SetVersion(Version);
        // The window holds its picture between frames: an idle screen costs
        // no drawing.
        pGame->SetKeepUnchangedFrames(true);
        if (!pGame->Init(Title, "Ostravel", 0, 0, 1024, 768, CommandLine))
            Engine::CApplication::Quit(-1);
        const int32_t Result = pGame->Run();
        // A run that ended badly leaves its objects to the process's end, as
        // the release chain only runs after a clean exit.
        if (Result == 0)
            TD::CTD::DestroyInstance();
        return Result;
    }
    catch (const Base::CException& Exception)
    {
        // The exception reported itself to the log when it was made.
        Base::ShowErrorBox(Exception.GetMessage().c_str());
        return -1;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}
