/*
 * Holds the limits for scripts and answers whether they are passed. The answers rest on two
 * measures: counters of the blocks the script engine takes and gives back, and the size of the
 * whole heap against a marked baseline. The text functions check the cap themselves and raise the
 * exception; the IsOver checks only answer, and their caller has to stop the script. The time
 * budget and the memory cap for one call are just stored here.
 */
#include "scripting/ScriptLimits.h"

#include "base/BoundedReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define OSTRAVEL_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTRAVEL_ASAN_HEAP 1
#endif
#endif
#ifdef OSTRAVEL_ASAN_HEAP
// The sanitizers' allocator counts what it hands out; g++ ships no header
// for the call.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "base/Logger.h"
#include "base/Timer.h"
#include "scripting/AngelScript.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
int64_t g_TimeBudget = kDefaultTimeBudget;
int64_t g_TextCap = kDefaultTextCap;
int64_t g_MemoryCap = kDefaultMemoryCap;
int64_t g_ObjectCap = kDefaultObjectCap;
int64_t g_TotalMemoryCap = kDefaultTotalMemoryCap;
uint64_t g_HeapBaseline = 0;
bool g_bBaselineMarked = false;
// The last answer of the total memory check, and when the heap was asked.
bool g_bOverTotalMemory = false;
uint64_t g_LastTotalCheck = 0;
// Often enough to stop a script that keeps megabytes each frame within a
// frame or two, seldom enough that asking the allocator costs nothing
// noticeable.
constexpr uint64_t kTotalCheckMilliseconds = 10;
// Relaxed order is enough for both counters: each is a number on its own, and no other data is
// published through them.
std::atomic<int64_t> g_ScriptBlocks{0};
std::atomic<int64_t> g_ScriptBytes{0};

void* TakeBlock(size_t _Size)
{
    void* pBlock = std::malloc(_Size);
    if (pBlock != nullptr)
    {
        g_ScriptBlocks.fetch_add(1, std::memory_order_relaxed);
        // Counts the usable size, which may be more than was asked for. A block comes back without
        // its size, and the allocator gives this same number again then, so taking and giving back
        // cancel out.
        g_ScriptBytes.fetch_add(int64_t(malloc_usable_size(pBlock)), std::memory_order_relaxed);
    }
    return pBlock;
}

void GiveBlockBack(void* _pBlock)
{
    if (_pBlock == nullptr)
        return;
    g_ScriptBlocks.fetch_sub(1, std::memory_order_relaxed);
    // Must be asked before the free; afterwards the block may not be touched.
    g_ScriptBytes.fetch_sub(int64_t(malloc_usable_size(_pBlock)), std::memory_order_relaxed);
    std::free(_pBlock);
}

void Refuse(const char* _szWhat, const Base::CString& _strValue, int64_t _Kept)
{
    Base::CLogger::GetInstance().Log(Base::CString("Refused ") + _szWhat + " '" + _strValue +
                                         "': it must be a whole number above 0; keeping " +
                                         Base::CString(std::to_string(_Kept)),
                                     Base::LogLevel::Error);
}

bool SetPositive(int64_t& _Setting, int64_t _Value, const char* _szWhat)
{
    if (_Value <= 0)
    {
        Refuse(_szWhat, Base::CString(std::to_string(_Value)), _Setting);
        return false;
    }
    _Setting = _Value;
    return true;
}

void ReadSetting(const char* _szVariable, int64_t& _Setting, int64_t _Default, const char* _szWhat)
{
    const char* szValue = std::getenv(_szVariable);
    if (szValue == nullptr)
        return;
    char* pEnd = nullptr;
    // strtoll leaves errno alone on success, so an older error would otherwise be taken for a
    // failure of this number.
    errno = 0;
    const long long Value = std::strtoll(szValue, &pEnd, 10);
    // The whole value must be a number: "5000" passes, while an empty value, "5s", "0" and "-3"
    // are refused. A number too large for long long is caught by errno.
    if (pEnd == szValue || *pEnd != '\0' || errno != 0 || Value <= 0)
    {
        // Falls back to the default, not to the value held before, so a setting changed earlier
        // through its setter is reset too.
        _Setting = _Default;
        Refuse(_szWhat, szValue, _Default);
        return;
    }
    _Setting = Value;
}

// False, with the script stopped, when a text of _Size bytes would pass the cap.
bool FitsCap(uint64_t _Size)
{
    // A text exactly at the cap fits: with the default of 16777216 bytes, 16777217 is the first
    // size refused. Outside a running script the text is refused as well, but no exception is
    // raised.
    if (_Size <= static_cast<uint64_t>(g_TextCap))
        return true;
    if (asIScriptContext* pContext = asGetActiveContext())
    {
        const std::string strMessage = "Text longer than the script text cap (" + std::to_string(g_TextCap) + " bytes)";
        pContext->SetException(strMessage.c_str());
    }
    return false;
}
} // namespace

bool SetTimeBudget(int64_t _Milliseconds)
{
    return SetPositive(g_TimeBudget, _Milliseconds, "script time budget");
}

int64_t GetTimeBudget()
{
    return g_TimeBudget;
}

bool SetTextCap(int64_t _Bytes)
{
    return SetPositive(g_TextCap, _Bytes, "script text cap");
}

int64_t GetTextCap()
{
    return g_TextCap;
}

bool SetMemoryCap(int64_t _Bytes)
{
    return SetPositive(g_MemoryCap, _Bytes, "script memory cap");
}

int64_t GetMemoryCap()
{
    return g_MemoryCap;
}

bool SetTotalMemoryCap(int64_t _Bytes)
{
    // Forgets when the heap was last asked, so the next check measures against the new cap instead
    // of repeating an answer made for the old one.
    g_LastTotalCheck = 0;
    return SetPositive(g_TotalMemoryCap, _Bytes, "script total memory cap");
}

int64_t GetTotalMemoryCap()
{
    return g_TotalMemoryCap;
}

void MarkMemoryBaseline()
{
    g_HeapBaseline = GetHeapInUse();
    g_bBaselineMarked = true;
    g_bOverTotalMemory = false;
    g_LastTotalCheck = 0;
}

bool IsOverTotalMemoryCap()
{
    // When nobody has marked a baseline yet, the first check does, and what the heap held until
    // then is not counted as growth.
    if (!g_bBaselineMarked)
        MarkMemoryBaseline();
    const uint64_t Now = Base::GetTimeInMilliseconds();
    // Zero stands for "not asked yet". After a measurement at 1000 ms, calls up to 1009 ms get the
    // stored answer and one at 1010 ms asks again.
    if (g_LastTotalCheck != 0 && Now - g_LastTotalCheck < kTotalCheckMilliseconds)
        return g_bOverTotalMemory;
    // A clock reading of 0 is stored as 1, since 0 would read as not asked yet.
    g_LastTotalCheck = Now != 0 ? Now : 1;
    const uint64_t Heap = GetHeapInUse();
    // The first comparison guards the unsigned subtraction: with a baseline of 100 and a heap of
    // 90 the difference would wrap to a huge number and count as over the cap.
    g_bOverTotalMemory = Heap > g_HeapBaseline && Heap - g_HeapBaseline > static_cast<uint64_t>(g_TotalMemoryCap);
    return g_bOverTotalMemory;
}

bool SetObjectCap(int64_t _Objects)
{
    return SetPositive(g_ObjectCap, _Objects, "script object cap");
}

int64_t GetObjectCap()
{
    return g_ObjectCap;
}

// The initialiser of the static installs both functions and runs once in the process, so further
// calls change nothing.
void CountScriptObjects()
{
    // Blocks taken before would be counted when they go back: the engine
    // takes none before its first engine is made.
    static const bool s_bCounting = asSetGlobalMemoryFunctions(&TakeBlock, &GiveBlockBack) >= 0;
    (void)s_bCounting;
}

int64_t GetScriptObjectCount()
{
    return g_ScriptBlocks.load(std::memory_order_relaxed);
}

bool IsOverObjectCap()
{
    return g_ScriptBlocks.load(std::memory_order_relaxed) > g_ObjectCap;
}

int64_t GetScriptReferenceRoom()
{
    // Takes every pointer-sized piece of the blocks for a possible handle, so it estimates high.
    // With 8-byte pointers 7200000 bytes give 900000, which is still within the limit.
    return g_ScriptBytes.load(std::memory_order_relaxed) / int64_t(sizeof(void*));
}

bool IsOverReferenceLimit()
{
    return GetScriptReferenceRoom() > kReferenceLimit;
}

uint64_t GetHeapInUse()
{
#ifdef OSTRAVEL_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 Info = mallinfo2();
    // Large blocks are mapped on their own and missing from uordblks; hblkhd adds them.
    return uint64_t(Info.uordblks) + uint64_t(Info.hblkhd);
#endif
}

void ReadLimitSettings()
{
    ReadSetting("OSTRAVEL_SCRIPT_TIME_BUDGET", g_TimeBudget, kDefaultTimeBudget, "script time budget");
    ReadSetting("OSTRAVEL_SCRIPT_TEXT_CAP", g_TextCap, kDefaultTextCap, "script text cap");
    ReadSetting("OSTRAVEL_SCRIPT_MEMORY_CAP", g_MemoryCap, kDefaultMemoryCap, "script memory cap");
    ReadSetting("OSTRAVEL_SCRIPT_OBJECT_CAP", g_ObjectCap, kDefaultObjectCap, "script object cap");
    ReadSetting("OSTRAVEL_SCRIPT_TOTAL_MEMORY_CAP", g_TotalMemoryCap, kDefaultTotalMemoryCap,
                "script total memory cap");
    MarkMemoryBaseline();
}

Base::CString AddTexts(const Base::CString& _strLeft, const Base::CString& _strRight)
{
    // Widened before adding, so the sum cannot wrap where sizes have 32 bits. Past the cap the
    // result is an empty text, not the left one.
    if (!FitsCap(uint64_t(_strLeft.size()) + _strRight.size()))
        return Base::CString();
    return _strLeft + _strRight;
}

Base::CString& AppendText(Base::CString& _strText, const Base::CString& _strMore)
{
    if (FitsCap(uint64_t(_strText.size()) + _strMore.size()))
        _strText += _strMore;
    return _strText;
}

bool ReplaceAllInText(Base::CString& _strText, const Base::CString& _strToReplace,
                      const Base::CString& _strReplacement)
{
    // Held to the cap while it is built: what the replacements make is
    // never built past it.
    bool bTooLong = false;
    if (Base::ReplaceAllWithin(_strText, _strToReplace, _strReplacement, static_cast<size_t>(g_TextCap), bTooLong))
        return true;
    // The full length is not known here, so the smallest size that fails is passed, just to raise
    // the exception. A false result without bTooLong raises nothing.
    if (bTooLong)
        FitsCap(static_cast<uint64_t>(g_TextCap) + 1);
    return false;
}
} // namespace Scripting
