// An alien walking the paths to the cows: its life, its threat (what towers
// score it by) and how much of its path is left. Creeps register with the
// map at every move, so towers find them through the tiles they cover.
#pragma once

#include "td/actors/TDActor.h"
#include "td/data/templates/FamilyTemplates.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CCreep : public CTDActor
{
    BASE_DECLARE_TYPE(CCreep, CTDActor)
public:
    // The life starts at the template's hit points.
    explicit CCreep(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    // Leaves the map's creeps.
    ~CCreep() override;

    void Accept(CPlayerSkill* _pTool) override;
    void Start() override {}

    float GetLife() const { return m_fLife; }
    void SetLife(float _fLife) { m_fLife = _fLife; }
    bool IsDead() const { return m_fLife <= 0.0f; }
    float GetThreat() const { return m_fThreat; }
    void SetThreat(float _fThreat) { m_fThreat = _fThreat; }
    // The length of its path minus what it has walked of it.
    virtual float GetRemainingDistance() const { return m_fRemainingDistance; }
    void SetRemainingDistance(float _fDistance) { m_fRemainingDistance = _fDistance; }

    const Engine::CTypedResourceHandle<CCreepTemplate>& GetCreepTemplate() const { return m_CreepTemplate; }
    // The collision rectangles and, in red, the footprint.
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const;

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;

private:
    Engine::CTypedResourceHandle<CCreepTemplate> m_CreepTemplate;
    float m_fLife = 0.0f;
    float m_fThreat = 0.0f;
    float m_fRemainingDistance = 0.0f;
};
} // namespace TD
