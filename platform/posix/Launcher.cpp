/*
 * Starts other programs without waiting for them, through a spawner function that can be replaced.
 * Launch passes its arguments to the current spawner; the default one first collects children that
 * have ended, then starts the program and records its id for a later round. The child list and the
 * spawner are process-wide state with no lock.
 */
#include "platform/posix/Launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace Platform::Posix
{
namespace
{
std::vector<pid_t>& GetChildren()
{
    static std::vector<pid_t> s_Children;
    return s_Children;
}

// The program opened may live long (a browser started by the opener), so
// the frame never waits for it; an ended child is collected later.
void ReapEndedChildren()
{
    std::vector<pid_t>& Children = GetChildren();
    // waitpid returns 0 while a child still runs, which keeps its id; an ended child or an error
    // drops it.
    Children.erase(std::remove_if(Children.begin(), Children.end(),
                                  [](pid_t _Child) { return waitpid(_Child, nullptr, WNOHANG) != 0; }),
                   Children.end());
}

bool SpawnProcess(const std::string& _strProgram, const std::vector<std::string>& _Arguments)
{
    ReapEndedChildren();
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(_strProgram.c_str()));
    for (const std::string& strArgument : _Arguments)
        Argv.push_back(const_cast<char*>(strArgument.c_str()));
    Argv.push_back(nullptr);
    pid_t Child = 0;
    if (posix_spawnp(&Child, _strProgram.c_str(), nullptr, nullptr, Argv.data(), environ) != 0)
        return false;
    GetChildren().push_back(Child);
    return true;
}

Spawner s_pSpawner = &SpawnProcess;
} // namespace

Spawner SetSpawner(Spawner _pSpawner)
{
    Spawner pPrevious = s_pSpawner;
    s_pSpawner = _pSpawner != nullptr ? _pSpawner : &SpawnProcess;
    return pPrevious;
}

bool Launch(const std::string& _strProgram, const std::vector<std::string>& _Arguments)
{
    return s_pSpawner(_strProgram, _Arguments);
}
} // namespace Platform::Posix
