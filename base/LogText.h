// Text from outside the program (a player's name, a file's content or name)
// made safe to write into the log: a control character becomes "\x" and its
// two hexadecimal digits, so none can move a terminal's cursor, colour its
// text or start a line that looks like one of the log's own.
#pragma once

#include "base/String.h"

namespace Base
{
// Every control character (0x00 to 0x1F and 0x7F) escaped.
CString EscapeControls(const CString& _strText);
// The same, keeping line feeds and tabs: the log's own texts use them.
CString EscapeControlsButLayout(const CString& _strText);
} // namespace Base
