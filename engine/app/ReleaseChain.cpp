#include "engine/app/ReleaseChain.h"

#include <cstddef>
#include <utility>

namespace Engine
{
void CReleaseChain::Add(ReleaseStage::Type _Stage, Step _Step)
{
    if (_Step)
        m_Steps.push_back(SEntry{_Stage, m_NextSequence++, std::move(_Step)});
}

void CReleaseChain::RunBefore(ReleaseStage::Type _Before)
{
    RunWhile([_Before](ReleaseStage::Type _Stage) { return _Stage < _Before; });
}

void CReleaseChain::Run()
{
    RunWhile([](ReleaseStage::Type) { return true; });
}

void CReleaseChain::RunWhile(const std::function<bool(ReleaseStage::Type)>& _Condition)
{
    // The next step is looked for anew each time: the one that ran may have
    // added more.
    for (;;)
    {
        size_t Next = m_Steps.size();
        for (size_t i = 0; i < m_Steps.size(); ++i)
        {
            const SEntry& Entry = m_Steps[i];
            if (Next == m_Steps.size() || Entry.m_Stage < m_Steps[Next].m_Stage ||
                (Entry.m_Stage == m_Steps[Next].m_Stage && Entry.m_Sequence > m_Steps[Next].m_Sequence))
                Next = i;
        }
        if (Next == m_Steps.size() || !_Condition(m_Steps[Next].m_Stage))
            return;
        // Taken out first, so a step that releases the application's chain
        // again does not run itself twice.
        Step Current = std::move(m_Steps[Next].m_Step);
        m_Steps.erase(m_Steps.begin() + static_cast<std::ptrdiff_t>(Next));
        Current();
    }
}
} // namespace Engine
