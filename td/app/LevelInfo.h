// What the story line knows of one level before it is played: its name and
// the level file it starts from. The levels and the save records refer to it.
#pragma once

#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace TD
{
class CLevelInfo : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CLevelInfo, Base::IUncopyable)
public:
    CLevelInfo(const Base::CString& _strName, const Base::CFileName& _StepFileName)
        : m_strName(_strName), m_StepFileName(_StepFileName)
    {
    }

    const Base::CString& GetName() const { return m_strName; }
    const Base::CFileName& GetStepFileName() const { return m_StepFileName; }

private:
    Base::CString m_strName;
    Base::CFileName m_StepFileName;
};
} // namespace TD
