// The two side scenes of a level as data: the barn, where the deck elements
// are on show, and the alien ship, where the coming creeps are previewed.
// Each names its cut-scene and gives the scene's size. Loaded from "ahsbarn"
// and "ahsship" files (AhsSceneFiles.h).
#pragma once

#include "base/maths/Vector2.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/RtcData.h"

namespace TD
{
class CSceneData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CSceneData, Engine::IResource)
public:
    Engine::CTypedResourceHandle<Engine::CRtcData> m_Rtc;
    // (0, 0) until a file gives it.
    CFloat2 m_Size;
};

class CBarnData : public CSceneData
{
    BASE_DECLARE_TYPE(CBarnData, CSceneData)
};

class CShipData : public CSceneData
{
    BASE_DECLARE_TYPE(CShipData, CSceneData)
};
} // namespace TD
