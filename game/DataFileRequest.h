// Names of files that come from data and scripts reach the resource manager
// only when a loader knows their type: the manager treats an unknown type as
// the end of the program, which outside input must never cause.
#pragma once

#include "base/FileName.h"
#include "engine/resources/ResourceHandle.h"

namespace Game
{
// Whether a resource manager exists and has a loader for the name's type.
bool HasLoaderFor(const Base::CFileName& _FileName);
// The resource through the resource manager; an empty name gives an invalid
// handle; one outside the data folder, of no known type, whose file is
// missing, or whose load at once fails, is reported (with _szWhat, and the
// script's place when a script asked) and gives one too.
Engine::CResourceHandle RequestDataFile(const Base::CFileName& _FileName, const char* _szWhat);
} // namespace Game
