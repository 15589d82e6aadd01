// The story line and the level categories: ordered steps, each a level that
// is locked until the player reaches it. The story line follows one current
// step; categories are named story lines of their own (challenges, extras).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace TD
{
class CLevelInfo;

class CLevelProgression : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CLevelProgression, Base::IUncopyable)
public:
    static constexpr uint32_t NoStep = 0xFFFFFFFFu;

    CLevelProgression();
    ~CLevelProgression() override;

    // Appended locked; the progression owns the step's level info.
    CLevelInfo* AddStep(const Base::CString& _strName, const Base::CFileName& _StepFileName);
    uint32_t GetStepCount() const { return uint32_t(m_Steps.size()); }
    // Null out of range.
    CLevelInfo* GetStep(uint32_t _Index) const;
    bool IsStepLocked(uint32_t _Index) const;
    void UnlockStep(uint32_t _Index);

    // NoStep while there is none.
    uint32_t GetCurrentIndex() const { return m_CurrentIndex; }
    void SetCurrentIndex(uint32_t _Index);
    CLevelInfo* GetCurrentStep() const { return GetStep(m_CurrentIndex); }
    // The last unlocked step becomes current; the story is then not over.
    void ResetToLastUnlocked();
    bool IsOver() const { return m_bOver; }
    void SetOver(bool _bOver) { m_bOver = _bOver; }

    // A locked current step is unlocked and the current index goes back to
    // the last unlocked step: what the game does each frame.
    void Refresh();

private:
    struct SStep
    {
        std::unique_ptr<CLevelInfo> m_pInfo;
        bool m_bLocked = true;
    };
    std::vector<SStep> m_Steps;
    uint32_t m_CurrentIndex = NoStep;
    bool m_bOver = false;
};

// Named progressions; a category's name is the file name that defines it.
class CLevelCategories : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CLevelCategories, Base::IUncopyable)
public:
    CLevelCategories();
    ~CLevelCategories() override;

    CLevelProgression* AddCategory(const Base::CFileName& _FileName);
    // Null when no category has that file name.
    CLevelProgression* FindCategory(const Base::CFileName& _FileName) const;
    uint32_t GetCategoryCount() const { return uint32_t(m_Categories.size()); }
    // The steps listing the categories, in order: each names a category's file.
    CLevelProgression& GetIndex() { return m_Index; }

private:
    struct SCategory
    {
        Base::CFileName m_FileName;
        std::unique_ptr<CLevelProgression> m_pProgression;
    };
    CLevelProgression m_Index;
    std::vector<SCategory> m_Categories;
};

class CChallengeCategories : public CLevelCategories
{
    BASE_DECLARE_TYPE(CChallengeCategories, CLevelCategories)
};

// The extra levels: always open, refreshed every frame.
class CDLCCategories : public CLevelCategories
{
    BASE_DECLARE_TYPE(CDLCCategories, CLevelCategories)
public:
    // Every category step is unlocked, and the first step of the category it
    // names.
    void Refresh();
};
} // namespace TD
