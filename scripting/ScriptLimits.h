// The bounds every script runs under. Levels and menus are game data: one
// endless loop or runaway text in them must end as a script exception, not
// freeze the frame loop or take all the machine's memory. Each call the
// engine makes into a script (its own or the script engine's: global
// initialisers, constructors) has a time budget; each script text has a
// length cap; the memory the heap gains during one outermost call has a cap;
// the objects the script engine holds at once have a cap; what the heap
// gains while scripts run, over all calls, has a cap too (a script that keeps
// a little more at every call stays within the cap of each one).
// They come from the environment until the game has a settings store:
// OSTRAVEL_SCRIPT_TIME_BUDGET (milliseconds), OSTRAVEL_SCRIPT_TEXT_CAP,
// OSTRAVEL_SCRIPT_MEMORY_CAP and OSTRAVEL_SCRIPT_TOTAL_MEMORY_CAP (bytes),
// OSTRAVEL_SCRIPT_OBJECT_CAP (objects).
#pragma once

#include <cstdint>

#include "base/String.h"

namespace Scripting
{
// Far above any honest call: a frame's script work takes microseconds.
constexpr int64_t kDefaultTimeBudget = 5000;
// Far above any text a game script builds, far below the machine's memory.
constexpr int64_t kDefaultTextCap = 16 << 20;
// Many texts each within their cap, held in a script's own objects, must
// still not take the machine: what one call may add to the heap.
constexpr int64_t kDefaultMemoryCap = int64_t(512) << 20;
// What the heap may hold beyond what it held when the script compiler
// started: far above what the game's levels and scripts take together, far
// below what would exhaust a player's machine.
constexpr int64_t kDefaultTotalMemoryCap = int64_t(1) << 30;
// The script engine ends the process (a failed assertion) when one of its
// reference counts reaches a million: a million objects of one class, or a
// million holders of one object. Each object, and each holder a script can
// make, is a block the engine holds; blocks that small fit many times in the
// memory cap, so they are counted too, and a script stops far below that.
constexpr int64_t kDefaultObjectCap = 500000;
static_assert(kDefaultObjectCap < 1000000);
// The same count stops the process when one object has a million holders.
// Every holder a script can make is a handle in a block the script engine
// took (an object's member, a global, a slot of a call's stack, the
// collector's record of a handler the program holds for the script, which
// takes more room than the handler's own references), so those blocks'
// bytes over a handle's size bound the holders of any object: they are kept
// below this, which leaves room for the references the program itself holds.
constexpr int64_t kReferenceLimit = 900000;
static_assert(kReferenceLimit < 1000000);

// A budget or cap of 0 or less is refused with a message and the value kept.
bool SetTimeBudget(int64_t _Milliseconds);
int64_t GetTimeBudget();
bool SetTextCap(int64_t _Bytes);
int64_t GetTextCap();
bool SetMemoryCap(int64_t _Bytes);
int64_t GetMemoryCap();
bool SetTotalMemoryCap(int64_t _Bytes);
int64_t GetTotalMemoryCap();
// The heap now is what the total memory cap counts from.
void MarkMemoryBaseline();
// Whether the heap has passed the total memory cap; asks the allocator at
// most once every few milliseconds, and otherwise answers as it did.
bool IsOverTotalMemoryCap();
bool SetObjectCap(int64_t _Objects);
int64_t GetObjectCap();
// Counts the blocks the script engine takes and gives back from now on: its
// objects, delegates and texts and the parts of its compiled scripts. Called
// before the first engine is made; once is enough.
void CountScriptObjects();
// The blocks the script engine holds now.
int64_t GetScriptObjectCount();
bool IsOverObjectCap();
// The handles the blocks the script engine holds now have room for.
int64_t GetScriptReferenceRoom();
bool IsOverReferenceLimit();
// The bytes the program's heap holds now (the sanitizers' allocator when it
// stands in for the C library's).
uint64_t GetHeapInUse();
// Applies the environment's settings that are present; one that is not a
// positive whole number is refused with a message and the default kept.
// Marks the memory baseline.
void ReadLimitSettings();

// Text operations scripts call: past the cap they raise a script exception
// and leave the text as it was.
Base::CString AddTexts(const Base::CString& _strLeft, const Base::CString& _strRight);
Base::CString& AppendText(Base::CString& _strText, const Base::CString& _strMore);
bool ReplaceAllInText(Base::CString& _strText, const Base::CString& _strToReplace,
                      const Base::CString& _strReplacement);
} // namespace Scripting
