// The wrench: a left click takes apart the tower under the pointer, or when
// there is none the deck objects there, turning them back into gears. The
// hand puts the wrench away after each use; only deck objects are counted.
#pragma once

#include <cstdint>

#include "engine/animation/Animation.h"
#include "td/player/tools/PlayerSkill.h"

namespace TD
{
class CWrench;

class CWrench : public CPlayerSkill
{
    BASE_DECLARE_TYPE(CWrench, CPlayerSkill)
public:
    using UsedEvent = Base::CEvent<void(CWrench*)>;

    explicit CWrench(CTYXPlayer* _pPlayer);
    ~CWrench() override;

    void UseOn(CTower* _pTower) override;
    void UseOn(CDeckObject* _pObject) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;

    uint32_t GetUseCount() const { return m_uUseCount; }
    void RegisterToEventUsed(UsedEvent::Subscriber* _pS) { m_Used.AddSubscriber(_pS); }
    void UnregisterFromEventUsed(UsedEvent::Subscriber* _pS) { m_Used.RemoveSubscriber(_pS); }

protected:
    void OnGrabbed() override;
    void Apply() override;

private:
    UsedEvent m_Used;
    STileCoord m_Tile{255, 255};
    CFloat2 m_ClickPosition;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_CursorSkin;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_CursorAnimation;
    uint32_t m_uUseCount = 0;
};
} // namespace TD
