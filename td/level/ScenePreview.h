// The barn and the alien ship beside the field: scenes the camera travels
// to before play, the barn showing the deck elements on offer, the ship the
// aliens to come. The level owns them directly (they are not in the actor
// tree) and puts them where the camera states ask.
#pragma once

#include "base/Actor.h"
#include "base/maths/Vector2.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/scene/SceneData.h"

namespace TD
{
class CLevel;

class CScenePreview : public Base::CActor
{
    BASE_DECLARE_TYPE(CScenePreview, Base::CActor)
public:
    CScenePreview(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel);

    const CFloat2& GetPosition() const { return m_Position; }
    void SetPosition(const CFloat2& _Position) { m_Position = _Position; }
    // The scene data's size: the travel measures with it.
    CFloat2 GetSize() const;
    CLevel* GetLevel() const { return m_pLevel; }
    const Engine::CTypedResourceHandle<CSceneData>& GetData() const { return m_Data; }

private:
    Engine::CTypedResourceHandle<CSceneData> m_Data;
    CLevel* m_pLevel;
    CFloat2 m_Position;
};

class CBarn : public CScenePreview
{
    BASE_DECLARE_TYPE(CBarn, CScenePreview)
public:
    using CScenePreview::CScenePreview;
};

class CShip : public CScenePreview
{
    BASE_DECLARE_TYPE(CShip, CScenePreview)
public:
    using CScenePreview::CScenePreview;
};
} // namespace TD
