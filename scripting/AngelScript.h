// The one include of the AngelScript engine: Debian builds the library inside
// namespace AngelScript, which the build states with AS_USE_NAMESPACE.
#pragma once

#include <angelscript.h>
