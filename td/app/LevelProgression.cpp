#include "td/app/LevelProgression.h"

#include "td/app/LevelInfo.h"

namespace TD
{
CLevelProgression::CLevelProgression() = default;
CLevelProgression::~CLevelProgression() = default;

CLevelInfo* CLevelProgression::AddStep(const Base::CString& _strName, const Base::CFileName& _StepFileName)
{
    SStep Step;
    Step.m_pInfo = std::make_unique<CLevelInfo>(_strName, _StepFileName);
    m_Steps.push_back(std::move(Step));
    return m_Steps.back().m_pInfo.get();
}

CLevelInfo* CLevelProgression::GetStep(uint32_t _Index) const
{
    return _Index < m_Steps.size() ? m_Steps[_Index].m_pInfo.get() : nullptr;
}

bool CLevelProgression::IsStepLocked(uint32_t _Index) const
{
    return _Index >= m_Steps.size() || m_Steps[_Index].m_bLocked;
}

void CLevelProgression::UnlockStep(uint32_t _Index)
{
    if (_Index < m_Steps.size())
        m_Steps[_Index].m_bLocked = false;
}

void CLevelProgression::SetCurrentIndex(uint32_t _Index)
{
    m_CurrentIndex = _Index < m_Steps.size() ? _Index : NoStep;
}

void CLevelProgression::ResetToLastUnlocked()
{
    m_CurrentIndex = NoStep;
    for (uint32_t i = 0; i < m_Steps.size(); ++i)
    {
        if (!m_Steps[i].m_bLocked)
            m_CurrentIndex = i;
    }
    m_bOver = false;
}

void CLevelProgression::Refresh()
{
    if (GetCurrentStep() == nullptr || !IsStepLocked(m_CurrentIndex))
        return;
    UnlockStep(m_CurrentIndex);
    ResetToLastUnlocked();
}

CLevelCategories::CLevelCategories() = default;
CLevelCategories::~CLevelCategories() = default;

CLevelProgression* CLevelCategories::AddCategory(const Base::CFileName& _FileName)
{
    SCategory Category;
    Category.m_FileName = _FileName;
    Category.m_pProgression = std::make_unique<CLevelProgression>();
    m_Categories.push_back(std::move(Category));
    return m_Categories.back().m_pProgression.get();
}

CLevelProgression* CLevelCategories::FindCategory(const Base::CFileName& _FileName) const
{
    for (const SCategory& Category : m_Categories)
    {
        if (Category.m_FileName == _FileName)
            return Category.m_pProgression.get();
    }
    return nullptr;
}

void CDLCCategories::Refresh()
{
    CLevelProgression& Index = GetIndex();
    for (uint32_t i = 0; i < Index.GetStepCount(); ++i)
    {
        if (CLevelProgression* pCategory = FindCategory(Index.GetStep(i)->GetStepFileName()))
        {
            if (pCategory->GetStepCount() > 0)
                pCategory->UnlockStep(0);
        }
        Index.UnlockStep(i);
    }
}
} // namespace TD
