// Widgets that load a file by name (images, back images, skin displays) are
// driven by creation files and scripts: a file that cannot be read must not
// end the program nor cost the widget what it shows.
#pragma once

#include "base/FileName.h"
#include "engine/resources/ResourceHandle.h"

namespace GUI
{
// The resource of the file, or an invalid handle when it cannot be loaded
// (missing, damaged, refused name); the failure is logged with the file's
// name and the loader's own words, and no exception leaves.
Engine::CResourceHandle LoadNamedResource(const Base::CFileName& _FileName);
} // namespace GUI
