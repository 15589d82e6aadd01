// Writes animation bodies, the same ahs text for "ahsanimation" and
// "bhsanimation"; the saver base puts the type's header in front.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsAnimationSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsAnimationSaver, CResourceSaver)
public:
    // Messages are written by their type names, so an animation with messages
    // needs the application's animation player.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

class CBhsAnimationSaver : public CAhsAnimationSaver
{
    BASE_DECLARE_TYPE(CBhsAnimationSaver, CAhsAnimationSaver)
};

using CAhsAnimationSaverFactory = CResourceSaverFactoryOf<CAhsAnimationSaver>;

using CBhsAnimationSaverFactory = CResourceSaverFactoryOf<CBhsAnimationSaver>;
} // namespace Engine
