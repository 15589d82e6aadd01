/*
 * Passes each line of the platform's stack walk to OnOutput, which a subclass can override.
 */
#include "engine/app/StackWalker.h"

#include "base/Logger.h"
#include "platform/posix/CrashHandler.h"

namespace Engine
{
void CStackWalker::ShowCallstack(uintptr_t _uInstruction)
{
    Platform::Posix::WalkCallStack(_uInstruction, &OnLine, this);
}

void CStackWalker::OnOutput(const char* _szText)
{
    Base::CLogger::GetInstance().Log(_szText, Base::LogLevel::Information, 0);
}

void CStackWalker::OnLine(const char* _szLine, void* _pWalker)
{
    // This is the pointer ShowCallstack handed over, so OnOutput is still called virtually.
    static_cast<CStackWalker*>(_pWalker)->OnOutput(_szLine);
}
} // namespace Engine
