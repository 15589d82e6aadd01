// An ordered list of steps that open up one after the other, built from a
// progression file when it has loaded (again each time it loads). It follows
// one current step and knows when the player went past its last one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "game/progression/ProgressionData.h"
#include "game/progression/ProgressionStep.h"

namespace Game
{
class CProgression : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CProgression, Base::IUncopyable)
public:
    CProgression();
    ~CProgression() override;

    // The progression file of that name through the resource manager; a name
    // that is refused, of no known type or of another type is reported and
    // gives an invalid handle (names come from scripts and data).
    static Engine::CTypedResourceHandle<CProgressionData> LoadProgressionData(const Base::CFileName& _FileName);

    // Builds the steps at once when the data has loaded, else when it does.
    // An invalid handle leaves the steps as they are.
    void SetProgressionData(const Engine::CTypedResourceHandle<CProgressionData>& _Data);
    const Engine::CTypedResourceHandle<CProgressionData>& GetProgressionData() const { return m_Data; }

    uint32_t GetProgressionStepCount() const { return uint32_t(m_ProgressionStepArray.size()); }
    // Null past the end: indices come from scripts and saves.
    CProgressionStep* GetStep(uint32_t _Index) const;
    // The first step whose step file name is that one; -1 when none is.
    int32_t GetProgressionStepIndex(const Base::CFileName& _FileName) const;
    uint32_t GetCurrentIndex() const { return m_CurrentIndex; }
    // Null when the current index is past the end.
    CProgressionStep* GetCurrentStep() const { return GetStep(m_CurrentIndex); }

    bool IsOver() const { return m_bOver; }
    // True when every step is locked, and when there is none.
    bool AreLocked() const;
    void UnlockFirst();
    void LockAll();
    // The current index becomes the last unlocked step (0 when none is); the
    // progression is no longer over.
    void Refresh();
    // An index past the end is reported and kept: no step is current then.
    void SetCurrentCategory(uint32_t _Index);
    // On to the next step, which opens; past the last one the progression is
    // over and stays on its last step.
    void Progress();
    void SetOver();

protected:
    // Rebuilds the steps from the data, in order; the current index and the
    // over flag stay.
    virtual void OnProgressionDataLoaded();
    virtual std::unique_ptr<CProgressionStep> CreateProgressionStep(const CProgressionStep::CStepHandle& _StepData);
    // After a rebuild, with the steps it replaced, which go when this
    // returns: a subclass whose steps others point at moves them on first.
    virtual void OnStepsReplaced(std::vector<std::unique_ptr<CProgressionStep>>& /*_OldSteps*/) {}

private:
    void Unsubscribe();

    Base::CEventMemberSubscriber<CProgression, void()> m_DataLoadedSubscriber;
    bool m_bSubscribed = false;
    uint32_t m_CurrentIndex = 0;
    std::vector<std::unique_ptr<CProgressionStep>> m_ProgressionStepArray;
    Engine::CTypedResourceHandle<CProgressionData> m_Data;
    bool m_bOver = false;
};
} // namespace Game
