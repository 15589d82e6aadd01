// The barn and the alien ship beside the field: scenes the camera travels
// to before play, each a cut-scene whose skeleton carries "DUMMY_<n>" joints
// on which the scene stands its preview actors (the deck elements on offer in
// the barn, the aliens to come in the ship). The level owns them directly
// (they are not in the actor tree) and draws them; the previews are neither
// on the map nor updated, they are only drawn and picked.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Actor.h"
#include "base/Event.h"
#include "base/Handle.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "engine/animation/Rtc.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/scene/SceneData.h"

namespace Engine
{
class CJoint;
} // namespace Engine

namespace TD
{
class CCreep;
class CLevel;
class CTDActor;
class CTDActorFromDeck;
class CTDActorFromDeckTemplate;

class CScenePreview : public Base::CActor, public Engine::IRenderable
{
    BASE_DECLARE_TYPE2(CScenePreview, Base::CActor, Engine::IRenderable)
public:
    using PositionChangedEvent = Base::CEvent<void(const CFloat2&)>;
    // The barn and the ship end while scripts may hold them, as the field's
    // actors do.
    static constexpr bool bScriptsHoldThroughCells = true;

    // The cut-scene is made here; the kinds stand their previews and then
    // call StartScene.
    CScenePreview(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel);
    // The cut-scene goes at the player's next update; the previews go back
    // to the actor manager.
    ~CScenePreview() override;

    // The cut-scene, then the previews in order, all moved by the position.
    void Render(Engine::CRenderTarget*& _pTarget) override;

    const CFloat2& GetPosition() const { return m_Position; }
    void SetPosition(const CFloat2& _Position);
    // The scene data's size: the travel measures with it.
    CFloat2 GetSize() const;
    CLevel* GetLevel() const { return m_pLevel; }
    const Engine::CTypedResourceHandle<CSceneData>& GetData() const { return m_Data; }
    // Null once the cut-scene player has let it go.
    Engine::CRtc* GetRtc() const { return m_Rtc.Get(); }

    uint32_t GetPreviewCount() const { return static_cast<uint32_t>(m_Actors.size()); }
    CTDActor* GetPreview(uint32_t _uIndex) const
    {
        return _uIndex < m_Actors.size() ? m_Actors[_uIndex].get() : nullptr;
    }

    // "DUMMY_" and the index, depth first below the skeleton's root; null
    // when the cut-scene has no such joint (or no skeleton yet).
    Engine::CJoint* FindDummy(uint32_t _uIndex) const;
    // How many dummies follow each other from DUMMY_0.
    uint32_t CountDummies() const;
    // Every dummy by its index, the one FindDummy gives for each: all found
    // in one walk of the skeleton, however many joints the cut-scene has.
    using Dummies = std::unordered_map<uint32_t, Engine::CJoint*>;
    Dummies FindDummies() const;

    void RegisterToEventPositionChanged(PositionChangedEvent::Subscriber* _pS)
    {
        m_PositionChanged.AddSubscriber(_pS);
    }
    void UnregisterFromEventPositionChanged(PositionChangedEvent::Subscriber* _pS)
    {
        m_PositionChanged.RemoveSubscriber(_pS);
    }

protected:
    // Takes the preview; it stands on the dummy when there is one, at the
    // scene's origin otherwise.
    CTDActor* AddPreview(std::unique_ptr<CTDActor> _pActor, Engine::CJoint* _pDummy);
    // The animation from a random moment of it, so that the previews do
    // not move in step.
    static void PlayFromRandomTime(CTDActor* _pActor, const char* _szAnimation);
    // Leaves the display tree (this object draws the cut-scene) and plays.
    void StartScene();
    // Gives every preview back to the actor manager.
    void DestroyPreviews();
    static CFloat2 DummyPosition(Engine::CJoint* _pDummy);
    // The dummy of that index among those found; null for none.
    static Engine::CJoint* DummyOf(const Dummies& _Dummies, uint32_t _uIndex);
    // How many follow each other from DUMMY_0 among those found.
    static uint32_t CountOf(const Dummies& _Dummies);

    std::vector<std::unique_ptr<CTDActor>> m_Actors;

private:
    PositionChangedEvent m_PositionChanged;
    CLevel* m_pLevel;
    Engine::CTypedResourceHandle<CSceneData> m_Data;
    // The cut-scene player may end it first (a scene that does not loop).
    Base::CHandle<Engine::CRtc> m_Rtc;
    Maths::CTransformation m_Transformation;
    CFloat2 m_Position;
};

class CBarn : public CScenePreview
{
    BASE_DECLARE_TYPE(CBarn, CScenePreview)
public:
    // One element for each of the level data's available elements, in that
    // order, on DUMMY_0, DUMMY_1 and so on.
    CBarn(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel);
    ~CBarn() override;

    uint32_t GetElementCount() const { return GetPreviewCount(); }
    CTDActorFromDeck* GetDeckElementForIndex(uint32_t _uIndex) const;
    // The last element whose drawn picture holds the point (scene frame).
    CTDActorFromDeck* GetDeckElementForPosition(const CFloat2& _Point) const;
    // The last element whose collision shapes hold the point; -1 for none.
    int32_t GetDeckElementIndexForPosition(const CFloat2& _Point) const;
    // The last element made from the template; -1 for none.
    int32_t GetDeckElementIndexForTemplate(const CTDActorFromDeckTemplate& _Template) const;
    // Darkens the element, or lightens it back: only a tint. What the deck
    // holds, generators included, is what the scripts put in it.
    void SelectDeckElement(int32_t _iIndex);
    void UnselectDeckElement(int32_t _iIndex);

private:
    // Reported and false for an index not below the count.
    bool IsValidIndex(int32_t _iIndex) const;
};

class CShip : public CScenePreview
{
    BASE_DECLARE_TYPE(CShip, CScenePreview)
public:
    // At least one alien of each kind the waves send that shows in previews;
    // the dummies left over are shared out by how often each kind comes.
    // Fewer dummies than kinds is fatal.
    CShip(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel);

    CCreep* GetAlienForPosition(const CFloat2& _Point) const;
};
} // namespace TD
