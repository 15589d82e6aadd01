// The empty function: bound where an interface wants a call and the program
// has nothing to do (the reference counting of objects scripts only borrow,
// the destruction of plain script values).
#pragma once

namespace Base
{
inline void DoNothing() {}
} // namespace Base
