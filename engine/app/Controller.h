// An input device as the frame sees it: states move on once per frame in
// NewFrame, and after the window's messages have been read Dispatch tells the
// device's listeners what changed.
#pragma once

#include "base/Uncopyable.h"

namespace Engine
{
class IController : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(IController, Base::IUncopyable)
public:
    virtual void NewFrame() = 0;
    virtual void Dispatch() = 0;
};
} // namespace Engine
