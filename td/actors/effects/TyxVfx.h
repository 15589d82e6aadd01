// Effects that belong to the playing field: drawn by the map among the
// actors, in render-key order, on one of three layers (behind the actors,
// among them, in front of them), from the moment they play until their
// animation ends. CPlayTyxVfxHandler prepares the "PlayTyxVfx" animation
// message (the effect file, an optional "Front" or "Back"); the actors whose
// skin raises it make the effect.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/Handle.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Vfx.h"
#include "td/field/Map.h"
#include "td/field/RenderableByMap.h"

namespace TD
{
class CMap;

class CTyxVfx : public Engine::CVfx, public IRenderableByMap, public Base::CHandled<CTyxVfx>
{
    BASE_DECLARE_TYPE2(CTyxVfx, Engine::CVfx, IRenderableByMap)
public:
    CTyxVfx(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, int32_t _iLayer);
    // Leaves the map's draw list when still in it.
    ~CTyxVfx() override;

    // A set depth that moving the effect no longer changes.
    void SetRenderKey(int32_t _iKey);
    // ((layer << 11) | int(y + 1)) << 18 | 0x28000 unless a key was set.
    uint32_t GetRenderKey() const override;
    void Render(Engine::CRenderTarget*& _pTarget) override { Engine::CVfx::Render(_pTarget); }

    int32_t GetLayer() const { return m_iLayer; }
    CMap* GetMap() const { return m_pMap; }

protected:
    void OnStarted() override;
    void OnStopped() override;

private:
    CMap* m_pMap;
    int32_t m_iLayer;
    int32_t m_iFixedRenderKey = 0;
    bool m_bFixedRenderKey = false;
};

// A new effect of the map, kept by the map while it plays (see
// CMap::AddEffect). T takes the map first, then the rest of the arguments.
template <class T = CTyxVfx, class... TArgs>
T* CreateMapEffect(CMap& _Map, TArgs&&... _Args)
{
    auto pEffect = std::make_unique<T>(&_Map, std::forward<TArgs>(_Args)...);
    T* pMade = pEffect.get();
    _Map.AddEffect(std::move(pEffect));
    return pMade;
}

class CPlayTyxVfxHandler : public Engine::CAnimationMessageHandler
{
    BASE_DECLARE_TYPE(CPlayTyxVfxHandler, Engine::CAnimationMessageHandler)
public:
    static constexpr int32_t MessageType = 6;

    CPlayTyxVfxHandler() : Engine::CAnimationMessageHandler(MessageType) {}
    const Base::CString& GetName() const override;
    // Only checks that the message was prepared.
    void Process(const Engine::CAnimationMessage& _Message) override;
    // Loads the effect file; a message without one or two parameters, or
    // naming a file that is not there, refuses the animation.
    void PreProcess(Engine::CAnimationMessage* _pMessage) override;
};
} // namespace TD
