// The ways CCRC32::Update can run, chosen at run time; every one gives the
// same values. Kept out of the CRC-32 header, which nearly every file reaches
// through its keys, so that tests and benchmarks can run each path the
// machine has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Base
{
enum class ECRC32Path
{
    Table,    // slicing-by-8, any processor
    Clmul128, // carry-less multiplication on 128-bit lanes (PCLMULQDQ)
    Clmul512, // the same on 512-bit lanes (VPCLMULQDQ with AVX-512)
};

bool HasCRC32Path(ECRC32Path _Path);
// CCRC32::Update on that path alone; a path the processor lacks gives the
// table's.
uint32_t UpdateCRC32On(ECRC32Path _Path, uint32_t _Crc, const void* _pData, size_t _Length);
} // namespace Base
