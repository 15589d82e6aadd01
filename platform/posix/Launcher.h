// Starts another program without waiting for it and without a shell: the
// arguments reach it exactly as given. Tests replace the spawner, so that
// nothing is really started.
#pragma once

#include <string>
#include <vector>

namespace Platform::Posix
{
// _Arguments holds the arguments after the program's own name. True when
// the program was started.
using Spawner = bool (*)(const std::string& _strProgram, const std::vector<std::string>& _Arguments);
Spawner SetSpawner(Spawner _pSpawner);

// Found through PATH; children that have ended are reaped at the next call.
bool Launch(const std::string& _strProgram, const std::vector<std::string>& _Arguments);
} // namespace Platform::Posix
