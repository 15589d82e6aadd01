// A field object the player wears down level by level (rocks, haystacks,
// mushrooms): zapping or drilling keeps its hit flash running, and its
// states turn the time under attack into levels until the last one removes
// it. The aliens' own obstacles (graves, ninja logs, portals) are alien
// objects; graves and ninja logs are counted, and an assault is not over
// while any exists.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/Event.h"
#include "td/actors/objects/TDObject.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CObstacle : public CTDObject
{
    BASE_DECLARE_TYPE(CObstacle, CTDObject)
public:
    using DestroyedEvent = Base::CEvent<void()>;

    // The longest a state waits for its animation (seconds): an animation
    // file may say a destruction lasts for ages, and a grave waiting in it
    // for good would hold its assault open so the field is never won.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    explicit CObstacle(const Engine::CTypedResourceHandle<CObstacleTemplate>& _Template);
    ~CObstacle() override;

    // A flash started by a drill on an obstacle the zapper cannot harm keeps
    // running until someone stops it.
    bool Update(float _fDeltaTime) override;
    void Start() override;
    bool OnZapped() override;
    void Render(Engine::CRenderTarget*& _pTarget) override;

    // 1 for plain obstacles; a level at or above it is destroyed by Idle.
    virtual uint32_t GetLevelCount() const { return 1; }

    uint32_t GetLevel() const { return m_uLevel; }
    void SetLevel(uint32_t _uLevel);
    void LevelUp();
    // At level 0 nothing changes: the level never wraps.
    void LevelDown();
    // The same steps under the names the obstacle's states use.
    void IncreaseLevel() { LevelUp(); }
    void DecreaseLevel() { LevelDown(); }
    bool IsUnderAttack() const { return GetFlashTime() > 0.0f; }
    // Playing its last animation (a destruction, or the log's turn into a
    // ninja), at level 0 again: it is gone for play, whatever its level says.
    bool IsFalling() const;

    // Idle and the destruction's names, at the levels the states play them.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // A name as an obstacle plays it at a level: above level 0 followed by
    // "Level" and level + 1 (IdleLevel2).
    static Base::CString NameAtLevel(const Base::CString& _strName, uint32_t _uLevel);

    const Engine::CTypedResourceHandle<CObstacleTemplate>& GetObstacleTemplate() const { return m_ObstacleTemplate; }
    void RegisterToEventDestroyed(DestroyedEvent::Subscriber* _pS) { m_Destroyed.AddSubscriber(_pS); }
    void UnregisterFromEventDestroyed(DestroyedEvent::Subscriber* _pS) { m_Destroyed.RemoveSubscriber(_pS); }

protected:
    virtual void OnLevelChanged() {}
    void OnDestroy() override;
    // Above level 0 the names carry "Level" and level + 1 (IdleLevel2).
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    // The names as this kind plays them at each level from _uFirst to
    // _uLast (none when _uFirst is above _uLast).
    virtual void ListAtLevels(CAnimationNames& _Names, std::initializer_list<const char*> _Played, uint32_t _uFirst,
                              uint32_t _uLast) const;

private:
    // The work of CMap::CreateActorOnTile, which the field cannot do: it does
    // not know the actor manager.
    friend class CMap;
    static CObstacle* CreateOnTile(CMap& _Map, const Engine::CResourceHandle& _Template, uint8_t _uRow,
                                   uint8_t _uColumn);

    DestroyedEvent m_Destroyed;
    Engine::CTypedResourceHandle<CObstacleTemplate> m_ObstacleTemplate;
    uint32_t m_uLevel = 0;
};

class CAlienObject : public CObstacle
{
    BASE_DECLARE_TYPE(CAlienObject, CObstacle)
public:
    using CObstacle::CObstacle;

    // The graves and ninja logs in existence: one counter for the program,
    // read by the end of an assault. The kinds that spawn aliens change it,
    // one up when made and one down when gone (never below 0).
    static uint32_t GetCount() { return s_uCount; }
    static uint32_t& GetCountRef() { return s_uCount; }

protected:
    void UpdateRenderKey() override;

private:
    static uint32_t s_uCount;
};

// The same counter under the name the assault's end reads it by.
inline uint32_t SpawnerCount()
{
    return CAlienObject::GetCount();
}
} // namespace TD
