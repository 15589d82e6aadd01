// One argument of a script call: what kind of value it is, where the value
// lies, and for objects handed over by pointer the pointer itself. The
// scripting layer picks the call's argument setter from the kind flags.
#pragma once

#include <cstdint>

#include "base/Assert.h"

namespace Engine
{
namespace ScriptParameterKind
{
constexpr uint32_t Float = 0x001;
constexpr uint32_t Int8 = 0x002;
constexpr uint32_t Int16 = 0x004;
constexpr uint32_t Int32 = 0x008;
constexpr uint32_t Int64 = 0x010;
constexpr uint32_t Boolean = 0x020;
constexpr uint32_t Object = 0x040;
constexpr uint32_t Fundamental = 0x080;
constexpr uint32_t Reference = 0x100;
constexpr uint32_t Pointer = 0x200;
constexpr uint32_t ByAddress = 0x400;
constexpr uint32_t Unsigned = 0x800;
} // namespace ScriptParameterKind

struct CScriptParameter
{
    uint32_t m_uFlags = 0;
    uint32_t m_uSize = 0;
    const void* m_pValue = nullptr;
    void* m_pPointer = nullptr;

    // The pointer handed over; only meaningful for pointer arguments.
    void* IsPointer() const
    {
        BASE_ASSERT((m_uFlags & ScriptParameterKind::Pointer) != 0 && "IsPointer()");
        return m_pPointer;
    }
};
} // namespace Engine
