// The story line and the level categories. The story line is a progression
// whose steps are levels; the challenge and the extra categories are
// progressions whose steps are categories, each naming a progression file of
// its own levels. All are filled from files that the game scripts name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/FileName.h"
#include "game/progression/Progression.h"

namespace TD
{
class CTDLevelInfo;

class CLevelProgression : public Game::CProgression
{
    BASE_DECLARE_TYPE(CLevelProgression, Game::CProgression)
public:
    // Null past the end.
    CTDLevelInfo* GetCurrentLevelInfo() const;
    CTDLevelInfo* GetLevelInfo(uint32_t _Index) const;

    // What the game does every frame: a locked current step opens, and the
    // story goes back to its last unlocked step.
    void OpenCurrentStep();

protected:
    // The steps, then the current save places its records of the levels
    // that were not there when it was applied.
    void OnProgressionDataLoaded() override;
    // A level info, over data that must be a level info's.
    std::unique_ptr<Game::CProgressionStep> CreateProgressionStep(
        const Game::CProgressionStep::CStepHandle& _StepData) override;
    // A file loaded again keeps what the player had: each new level info
    // takes the lock and the results of the old one of its step file (so
    // the next save still holds them). It must not free the running level's
    // info either: the level moves to the new info of its step file, or,
    // when the new file has none, its old info is kept here.
    void OnStepsReplaced(std::vector<std::unique_ptr<Game::CProgressionStep>>& _OldSteps) override;

private:
    std::vector<std::unique_ptr<Game::CProgressionStep>> m_RetiredSteps;
};

class CLevelCategories : public Game::CProgression
{
    BASE_DECLARE_TYPE(CLevelCategories, Game::CProgression)
public:
    CLevelCategories();
    ~CLevelCategories() override;

    // The levels of the category made for that file; null when no category
    // step ever named it. A category that a later categories file no longer
    // lists is kept, and still returned: what scripts or a level in play hold
    // of it stays valid.
    CLevelProgression* GetLevelCategory(const Base::CFileName& _FileName) const;
    // Every category step opens, and the first level of each category.
    void OpenEveryCategory();

protected:
    // The steps, then a level progression for each category step's file not
    // known yet; known categories keep theirs.
    void OnProgressionDataLoaded() override;
    // A category listed again stays open if it was.
    void OnStepsReplaced(std::vector<std::unique_ptr<Game::CProgressionStep>>& _OldSteps) override;

private:
    std::map<Base::CFileName, std::unique_ptr<CLevelProgression>> m_LevelCategories;
};

class CChallengeCategories : public CLevelCategories
{
    BASE_DECLARE_TYPE(CChallengeCategories, CLevelCategories)
};

// The extra levels: always open (the game opens them every frame).
class CDLCCategories : public CLevelCategories
{
    BASE_DECLARE_TYPE(CDLCCategories, CLevelCategories)
};
} // namespace TD
