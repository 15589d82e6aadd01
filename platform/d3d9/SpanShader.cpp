/*
 * Finds the widest shading path the processor can run, lets the environment lower it, and keeps
 * each answer in a function static, worked out once per process.
 */
#include "platform/d3d9/SpanShader.h"

#include <cstdlib>
#include <cstring>

namespace Platform::D3D9
{
namespace
{
// The compiler's checks include the system saving the wide registers.
bool HasAvx2()
{
    static const bool s_bHas = __builtin_cpu_supports("avx2");
    return s_bHas;
}

bool HasAvx512()
{
    // The 512-bit path is compiled for all four features, so lacking one could mean an illegal
    // instruction.
    static const bool s_bHas = HasAvx2() && __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return s_bHas;
}

ShadingPath ChooseDefault()
{
    ShadingPath Best = HasAvx512() ? ShadingPath::Avx512 : HasAvx2() ? ShadingPath::Avx2 : ShadingPath::Sse2;
    if (const char* szAsked = std::getenv("OSTRAVEL_DEVICE_SHADING"))
    {
        const struct
        {
            const char* m_szName;
            ShadingPath m_Path;
        } Names[] = {{"sse2", ShadingPath::Sse2}, {"avx2", ShadingPath::Avx2}, {"avx512", ShadingPath::Avx512}};
        // Relies on ShadingPath running from narrow to wide: with Best at Avx2, "sse2" lowers it,
        // while "avx512" or an unknown name changes nothing.
        for (const auto& Name : Names)
            if (std::strcmp(szAsked, Name.m_szName) == 0 && HasShadingPath(Name.m_Path) &&
                Name.m_Path < Best)
                Best = Name.m_Path;
    }
    return Best;
}
} // namespace

bool HasShadingPath(ShadingPath _Path)
{
    switch (_Path)
    {
    case ShadingPath::Sse2:
        return true;
    case ShadingPath::Avx2:
        return HasAvx2();
    case ShadingPath::Avx512:
        return HasAvx512();
    }
    return false;
}

ShadingPath GetDefaultShadingPath()
{
    // The environment is read on the first call only; later changes have no effect.
    static const ShadingPath s_Path = ChooseDefault();
    return s_Path;
}
} // namespace Platform::D3D9
