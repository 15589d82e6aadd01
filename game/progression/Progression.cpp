/*
 * Builds a list of steps from progression data and moves a current index along it.
 * SetProgressionData either builds at once or subscribes to the data's loaded event, and both ways
 * end in OnProgressionDataLoaded. m_bSubscribed records whether the subscriber is registered with
 * the data in m_Data, so the two have to change together. Locking is kept by the steps themselves;
 * the index and the over flag live here.
 */
#include "game/progression/Progression.h"

#include "base/Assert.h"
#include "game/DataFileRequest.h"

namespace Game
{
CProgression::CProgression()
{
    m_DataLoadedSubscriber.Set(this, &CProgression::OnProgressionDataLoaded);
}

CProgression::~CProgression()
{
    // The data can outlive this object, and its event would then still hold the address of a
    // subscriber that is gone.
    Unsubscribe();
}

void CProgression::Unsubscribe()
{
    if (!m_bSubscribed)
        return;
    m_bSubscribed = false;
    if (m_Data.Get() != nullptr)
        m_Data->UnregisterFromEventLoaded(&m_DataLoadedSubscriber);
}

Engine::CTypedResourceHandle<CProgressionData> CProgression::LoadProgressionData(const Base::CFileName& _FileName)
{
    return Engine::CTypedResourceHandle<CProgressionData>(RequestDataFile(_FileName, "Progression file"));
}

void CProgression::SetProgressionData(const Engine::CTypedResourceHandle<CProgressionData>& _Data)
{
    if (_Data.Get() == nullptr)
        return;
    // A second file replaces the first: its late load must not rebuild us.
    Unsubscribe();
    // Only after Unsubscribe, which needs the old handle to reach the data it registered with.
    m_Data = _Data;
    if (m_Data->IsLoaded())
    {
        OnProgressionDataLoaded();
        return;
    }
    m_Data->RegisterToEventLoaded(&m_DataLoadedSubscriber);
    m_bSubscribed = true;
}

void CProgression::OnProgressionDataLoaded()
{
    // When called straight from SetProgressionData there is no subscription, and this does
    // nothing.
    Unsubscribe();
    std::vector<std::unique_ptr<CProgressionStep>> OldSteps;
    // The old steps are moved aside, not destroyed, so pointers to them stay good until
    // OnStepsReplaced has returned. On a first build there are none, and that call is left out.
    OldSteps.swap(m_ProgressionStepArray);
    if (m_Data.Get() != nullptr)
        for (const CProgressionStep::CStepHandle& Step : m_Data->GetSteps())
            m_ProgressionStepArray.push_back(CreateProgressionStep(Step));
    if (!OldSteps.empty())
        OnStepsReplaced(OldSteps);
}

std::unique_ptr<CProgressionStep> CProgression::CreateProgressionStep(const CProgressionStep::CStepHandle& _StepData)
{
    return std::make_unique<CProgressionStep>(_StepData);
}

CProgressionStep* CProgression::GetStep(uint32_t _Index) const
{
    return _Index < m_ProgressionStepArray.size() ? m_ProgressionStepArray[_Index].get() : nullptr;
}

int32_t CProgression::GetProgressionStepIndex(const Base::CFileName& _FileName) const
{
    for (size_t i = 0; i < m_ProgressionStepArray.size(); ++i)
    {
        if (m_ProgressionStepArray[i]->GetStepFileName() == _FileName)
            return int32_t(i);
    }
    return -1;
}

bool CProgression::AreLocked() const
{
    for (const std::unique_ptr<CProgressionStep>& pStep : m_ProgressionStepArray)
    {
        if (!pStep->IsLocked())
            return false;
    }
    return true;
}

void CProgression::UnlockFirst()
{
    if (!m_ProgressionStepArray.empty())
        m_ProgressionStepArray.front()->Unlock();
}

void CProgression::LockAll()
{
    for (const std::unique_ptr<CProgressionStep>& pStep : m_ProgressionStepArray)
        pStep->Lock();
}

void CProgression::Refresh()
{
    // The last unlocked step wins, even behind a locked one: open, locked, open, locked gives 2.
    m_CurrentIndex = 0;
    for (size_t i = 0; i < m_ProgressionStepArray.size(); ++i)
    {
        if (!m_ProgressionStepArray[i]->IsLocked())
            m_CurrentIndex = uint32_t(i);
    }
    m_bOver = false;
}

void CProgression::SetCurrentCategory(uint32_t _Index)
{
    Base::Assert(_Index < m_ProgressionStepArray.size(), "_index < m_ProgressionStepArray.GetSize()", "", 0);
    m_CurrentIndex = _Index;
    m_bOver = false;
}

void CProgression::Progress()
{
    // Widened to 64 bits because the index may be set to anything: 4294967295 + 1 would wrap to 0
    // in 32 bits and pass the test. With three steps, index 1 moves to 2 and opens it; from 2, 3 <
    // 3 fails and the progression is over.
    if (uint64_t(m_CurrentIndex) + 1 < m_ProgressionStepArray.size())
    {
        ++m_CurrentIndex;
        m_ProgressionStepArray[m_CurrentIndex]->Unlock();
        return;
    }
    // An empty progression, or one whose index was set past its end, ends
    // on its last step all the same.
    SetOver();
}

void CProgression::SetOver()
{
    m_bOver = true;
    // The empty case is kept apart because size() - 1 would wrap to a huge index.
    m_CurrentIndex = m_ProgressionStepArray.empty() ? 0 : uint32_t(m_ProgressionStepArray.size() - 1);
}
} // namespace Game
