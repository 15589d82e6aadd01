// Writes the call stack of a fault into the log, one line per frame, each
// at level Information without a logger system.
#pragma once

#include <cstdint>

namespace Engine
{
class CStackWalker
{
public:
    // Every option the walk knows: symbols, line numbers, module list...
    static constexpr uint32_t AllOptions = 63;

    explicit CStackWalker(uint32_t _uOptions = AllOptions) : m_uOptions(_uOptions) {}
    virtual ~CStackWalker() = default;
    CStackWalker(const CStackWalker&) = delete;
    CStackWalker& operator=(const CStackWalker&) = delete;

    // From the frame of the faulting instruction outwards; 0 walks from the
    // caller.
    void ShowCallstack(uintptr_t _uInstruction = 0);
    uint32_t GetOptions() const { return m_uOptions; }

protected:
    virtual void OnOutput(const char* _szText);

private:
    static void OnLine(const char* _szLine, void* _pWalker);

    uint32_t m_uOptions;
};
} // namespace Engine
