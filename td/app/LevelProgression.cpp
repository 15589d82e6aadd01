/*
 * Fills the story line and the level categories from progression data, and carries the player's
 * progress over when a data file is loaded again. Old and new steps are matched by step file name,
 * not by position, so a reordered file keeps its progress. What the player had passes to the new
 * steps first; then the game and the running level are moved from the old infos to the new ones.
 */
#include "td/app/LevelProgression.h"

#include "base/TypeInfo.h"
#include "game/progression/ProgressionData.h"
#include "td/app/TD.h"
#include "td/app/TDSave.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"

namespace TD
{
CTDLevelInfo* CLevelProgression::GetCurrentLevelInfo() const
{
    return Base::DynamicCast<CTDLevelInfo>(GetCurrentStep(), true);
}

CTDLevelInfo* CLevelProgression::GetLevelInfo(uint32_t _Index) const
{
    return Base::DynamicCast<CTDLevelInfo>(GetStep(_Index), true);
}

void CLevelProgression::OpenCurrentStep()
{
    Game::CProgressionStep* pStep = GetCurrentStep();
    // Calling this each frame costs little: Refresh runs just on a frame that finds the current
    // step locked.
    if (pStep == nullptr || !pStep->IsLocked())
        return;
    pStep->Unlock();
    Refresh();
}

void CLevelProgression::OnProgressionDataLoaded()
{
    Game::CProgression::OnProgressionDataLoaded();
    // A profile chosen before the levels loaded: without this, its records
    // of them would be dropped by the next save.
    if (CTDSave* pSave = CTDSave::GetCurrent())
        pSave->PlaceWaitingLevels(*this);
}

std::unique_ptr<Game::CProgressionStep> CLevelProgression::CreateProgressionStep(
    const Game::CProgressionStep::CStepHandle& _StepData)
{
    return std::make_unique<CTDLevelInfo>(_StepData);
}

namespace
{
// The first step of each file name: one look-up per step rather than a walk
// of the list.
template <class Step>
std::map<Base::CFileName, Step*> StepsByFileName(const std::vector<std::unique_ptr<Game::CProgressionStep>>& _Steps)
{
    std::map<Base::CFileName, Step*> Steps;
    // Steps of another type are skipped, and try_emplace keeps the first entry: with files a, b, a
    // the second a does not replace the first.
    for (const std::unique_ptr<Game::CProgressionStep>& pStep : _Steps)
        if (Step* pTyped = Base::DynamicCast<Step>(pStep.get()))
            Steps.try_emplace(pTyped->GetStepFileName(), pTyped);
    return Steps;
}
} // namespace

void CLevelProgression::OnStepsReplaced(std::vector<std::unique_ptr<Game::CProgressionStep>>& _OldSteps)
{
    // Made locked and empty, the new infos would drop the player's progress
    // from the game and, at the next save, from the record.
    const std::map<Base::CFileName, CTDLevelInfo*> OldByName = StepsByFileName<CTDLevelInfo>(_OldSteps);
    std::map<Base::CFileName, CTDLevelInfo*> NewByName;
    for (uint32_t i = 0; i < GetProgressionStepCount(); ++i)
    {
        CTDLevelInfo* pNew = GetLevelInfo(i);
        if (pNew == nullptr)
            continue;
        NewByName.try_emplace(pNew->GetStepFileName(), pNew);
        const auto oOld = OldByName.find(pNew->GetStepFileName());
        if (oOld == OldByName.end())
            continue;
        const CTDLevelInfo& Old = *oOld->second;
        // Unlocks but never locks, so a new info that is already open stays open.
        if (!Old.IsLocked())
            pNew->Unlock();
        pNew->GetResults(false) = Old.GetResults(false);
        pNew->GetResults(true) = Old.GetResults(true);
        pNew->SetPreviousBestScore(Old.GetPreviousBestScore());
    }
    // Null when the new file no longer has that step.
    const auto NewInfoOf = [&NewByName](const Game::CProgressionStep& _Old) -> CTDLevelInfo*
    {
        const auto oNew = NewByName.find(_Old.GetStepFileName());
        return oNew != NewByName.end() ? oNew->second : nullptr;
    };

    CTD* pGame = GetGame();
    // The progress has been copied by now; that part needs no game, so it must stay ahead of this
    // return.
    if (pGame == nullptr)
        return;
    // A field chosen but not yet entered follows its step, as the level in
    // play does.
    for (const std::unique_ptr<Game::CProgressionStep>& pOld : _OldSteps)
        pGame->MoveAskedLevelInfo(static_cast<const CTDLevelInfo*>(pOld.get()), NewInfoOf(*pOld));
    CLevel* pLevel = pGame->GetCurrentLevel();
    if (pLevel == nullptr)
        return;
    for (std::unique_ptr<Game::CProgressionStep>& pOld : _OldSteps)
    {
        // At most one old step matches: the info the level points at. If its file name is still
        // listed, the level moves to the new info; otherwise ownership moves to m_RetiredSteps,
        // leaving a null entry in the old list, so the info outlives the replacement.
        if (pOld.get() != pLevel->GetLevelInfo())
            continue;
        if (CTDLevelInfo* pNew = NewInfoOf(*pOld))
            pLevel->SetLevelInfo(pNew);
        else
            m_RetiredSteps.push_back(std::move(pOld));
    }
}

CLevelCategories::CLevelCategories() = default;
CLevelCategories::~CLevelCategories() = default;

CLevelProgression* CLevelCategories::GetLevelCategory(const Base::CFileName& _FileName) const
{
    const auto oIter = m_LevelCategories.find(_FileName);
    return oIter != m_LevelCategories.end() ? oIter->second.get() : nullptr;
}

void CLevelCategories::OpenEveryCategory()
{
    for (uint32_t i = 0; i < GetProgressionStepCount(); ++i)
    {
        Game::CProgressionStep* pStep = GetStep(i);
        // A step whose category is not known is still unlocked below; there is just no first level
        // to open.
        if (CLevelProgression* pCategory = GetLevelCategory(pStep->GetStepFileName()))
            pCategory->UnlockFirst();
        pStep->Unlock();
    }
}

void CLevelCategories::OnStepsReplaced(std::vector<std::unique_ptr<Game::CProgressionStep>>& _OldSteps)
{
    const std::map<Base::CFileName, Game::CProgressionStep*> OldByName =
        StepsByFileName<Game::CProgressionStep>(_OldSteps);
    for (uint32_t i = 0; i < GetProgressionStepCount(); ++i)
    {
        Game::CProgressionStep* pNew = GetStep(i);
        const auto oOld = OldByName.find(pNew->GetStepFileName());
        // Locks alone pass over here: the levels' results live in the category progressions, which
        // m_LevelCategories keeps by file name whatever happens to the steps.
        if (oOld != OldByName.end() && !oOld->second->IsLocked())
            pNew->Unlock();
    }
}

void CLevelCategories::OnProgressionDataLoaded()
{
    Game::CProgression::OnProgressionDataLoaded();
    for (uint32_t i = 0; i < GetProgressionStepCount(); ++i)
    {
        const Base::CFileName& FileName = GetStep(i)->GetStepFileName();
        // Two steps that name the same file share one progression, and a category already known
        // keeps its levels and results.
        if (m_LevelCategories.contains(FileName))
            continue;
        auto pCategory = std::make_unique<CLevelProgression>();
        // A file that cannot be had (refused, of another type) leaves the
        // category empty, and so locked.
        pCategory->SetProgressionData(LoadProgressionData(FileName));
        // Stored even when it stayed empty, so the file is not tried again when the categories are
        // next loaded.
        m_LevelCategories.emplace(FileName, std::move(pCategory));
    }
}
} // namespace TD
