// Advertising: the engine keeps an ads manager that scripts can reach, and
// the only one it creates shows nothing.
#pragma once

#include "base/Uncopyable.h"

namespace Engine
{
class IAdsManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(IAdsManager, Base::IUncopyable)
public:
    virtual void DisplayInterstitial() = 0;
};

class CDummyAdsManager : public IAdsManager
{
    BASE_DECLARE_TYPE(CDummyAdsManager, IAdsManager)
public:
    void DisplayInterstitial() override {}
};
} // namespace Engine
