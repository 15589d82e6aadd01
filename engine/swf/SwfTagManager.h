// Makes the tag object that reads a tag of a given code: the kinds the
// importer keeps get their own class, every other code a tag that skips its
// body.
#pragma once

#include <memory>

#include "base/Uncopyable.h"
#include "engine/swf/SwfTags.h"

namespace Engine::Swf
{
class CSwfTagManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CSwfTagManager, Base::IUncopyable)
public:
    static CSwfTagManager& GetInstance();
    ~CSwfTagManager() override = default;

    // The tag holds a copy of the header.
    std::unique_ptr<CTag> CreateTag(const CTagHeader& _Header) const;

private:
    CSwfTagManager() = default;
};
} // namespace Engine::Swf
