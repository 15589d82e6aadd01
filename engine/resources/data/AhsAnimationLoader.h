// Reads animations. "ahsanimation" and "bhsanimation" files differ only in
// their header, so one loader logic serves both: the length, the keys and the
// messages, each message prepared by the animation player's handlers.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CAhsAnimationLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CAhsAnimationLoader, CResourceLoader)
public:
    CResourceHandle CreateResource(const Base::CString& _strName) override;
    // A missing length, key entry or message type, or a message type the
    // player does not know, refuses the file with Base::CException.
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

class CBhsAnimationLoader : public CAhsAnimationLoader
{
    BASE_DECLARE_TYPE(CBhsAnimationLoader, CAhsAnimationLoader)
};

using CAhsAnimationLoaderFactory = CResourceLoaderFactoryOf<CAhsAnimationLoader>;

using CBhsAnimationLoaderFactory = CResourceLoaderFactoryOf<CBhsAnimationLoader>;
} // namespace Engine
