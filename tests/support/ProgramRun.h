// What the tests that start the built program share: the environment of a
// headless run and the argument lists that spawn takes.
#pragma once

#include <string>
#include <vector>

namespace TestSupport
{
// The process's environment for a headless run of the program: the user
// folder under the given data home, the offscreen video driver, silent sound
// and Mesa's software rasteriser, whatever this process has.
std::vector<std::string> HeadlessEnvironment(const std::string& _strDataHome);
// The null-terminated pointer list that exec and spawn take; the texts must
// outlive it.
std::vector<char*> ToPointerList(std::vector<std::string>& _Texts);
} // namespace TestSupport
