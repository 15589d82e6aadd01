/*
 * Answers what menus ask of a progression step (name, description, preview, file name) by reading
 * its data through the resource handle. Names and descriptions go through the application's
 * localizer on each call, so the step keeps no translated text. Missing data, identifier,
 * application or localizer gives an empty value.
 */
#include "game/progression/ProgressionStep.h"

#include "engine/app/Application.h"
#include "engine/app/Localizer.h"

namespace Game
{
namespace
{
const Base::CString& Localize(const Base::CString& _strIdentifier)
{
    // Callers receive a reference, so the fallback must outlive the call; a local string would
    // dangle.
    static const Base::CString s_strEmpty;
    if (_strIdentifier.empty())
        return s_strEmpty;
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    return pLocalizer != nullptr ? pLocalizer->LocalizeText(_strIdentifier) : s_strEmpty;
}
} // namespace

CProgressionStep::CProgressionStep(const CStepHandle& _StepData) : m_StepData(_StepData) {}

CProgressionStep::~CProgressionStep() = default;

const Base::CString& CProgressionStep::GetLocalizedName() const
{
    static const Base::CString s_strEmpty;
    return m_StepData.Get() != nullptr ? Localize(m_StepData->m_strNameIdentifier) : s_strEmpty;
}

const Base::CString& CProgressionStep::GetLocalizedDescription() const
{
    static const Base::CString s_strEmpty;
    return m_StepData.Get() != nullptr ? Localize(m_StepData->m_strDescriptionIdentifier) : s_strEmpty;
}

const Base::CFileName& CProgressionStep::GetPreviewName() const
{
    const CProgressionStepData* pData = m_StepData.Get();
    // Loaded data may still have no preview, so both handles are checked before either is
    // dereferenced.
    if (pData == nullptr || pData->m_Preview.Get() == nullptr)
        return Base::CFileName::GetEmpty();
    return pData->m_Preview->GetFileName();
}

const Base::CFileName& CProgressionStep::GetStepFileName() const
{
    return m_StepData.Get() != nullptr ? m_StepData->m_StepFileName : Base::CFileName::GetEmpty();
}
} // namespace Game
