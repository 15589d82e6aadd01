// A field's own script that fails takes the field: the game leaves it, and
// the menus tell the player where the script failed.
#pragma once

#include "base/String.h"

namespace TD
{
// Where the script of the field last left for it failed, until another field
// is entered; empty and 0 for none.
const Base::CString& GetFieldScriptFailureFile();
int GetFieldScriptFailureLine();
} // namespace TD
