// One step of a progression (a level, or a level category): its data and
// whether the player may choose it yet. Every step starts locked. Its
// progression makes new steps each time its file loads again and lets the
// old ones go, so those who keep one past that (scripts) hold it through a
// generational handle.
#pragma once

#include "base/FileName.h"
#include "base/Handle.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "game/progression/ProgressionStepData.h"

namespace Game
{
class CProgressionStep : public Base::IUncopyable, public Base::CHandled<CProgressionStep>
{
    BASE_DECLARE_TYPE(CProgressionStep, Base::IUncopyable)
public:
    using CStepHandle = Engine::CTypedResourceHandle<CProgressionStepData>;

    explicit CProgressionStep(const CStepHandle& _StepData);
    ~CProgressionStep() override;

    bool IsLocked() const { return m_bLocked; }
    void Lock() { m_bLocked = true; }
    void Unlock() { m_bLocked = false; }

    // The empty text for an empty identifier, else the localizer's text.
    const Base::CString& GetLocalizedName() const;
    const Base::CString& GetLocalizedDescription() const;
    // The empty file name when there is no valid preview.
    const Base::CFileName& GetPreviewName() const;
    // The empty file name when the step's data could not be had.
    const Base::CFileName& GetStepFileName() const;
    const CStepHandle& GetStepData() const { return m_StepData; }

private:
    CStepHandle m_StepData;
    bool m_bLocked = true;
};
} // namespace Game
