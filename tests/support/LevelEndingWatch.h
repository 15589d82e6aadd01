// Remembers how the level ended, for tests that play it to its end.
#pragma once

#include "base/EventSubscriber.h"
#include "td/level/Level.h"

namespace TestSupport
{
class CLevelEndingWatch : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    void Call(TD::CLevel*, TD::LevelEnding::Type _Ending) override
    {
        m_Ending = _Ending;
        m_bEnded = true;
    }
    TD::LevelEnding::Type m_Ending = TD::LevelEnding::End;
    bool m_bEnded = false;
};
} // namespace TestSupport
