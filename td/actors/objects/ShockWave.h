// The wave an exploding barrel sends along a path in one of the four tile
// directions: it zaps and damages the creeps it passes, brings obstacles to
// their last level, and ends at the first tile that is off the path or off
// the map. Nothing is hit twice, even when one frame spans two tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "td/actors/TDActor.h"

namespace TD
{
class CShockWave : public CTDActor
{
    BASE_DECLARE_TYPE(CShockWave, CTDActor)
public:
    explicit CShockWave(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    // Leaves the map's draw list.
    ~CShockWave() override;

    // Plays the direction's animation (NameOfDirection).
    void Launch(CTDActor* _pSource, uint8_t _uRow, uint8_t _uColumn, int8_t _iDx, int8_t _iDy);
    // "Idle" with dx and dy: Idle10, Idle-10, Idle01, Idle0-1.
    static Base::CString NameOfDirection(int8_t _iDx, int8_t _iDy);
    // The four directions' names: a wave leaves its barrel's tile for one
    // of the four neighbours.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    void SetChain(int32_t _iChain) { m_iChain = _iChain; }
    int32_t GetChain() const { return m_iChain; }

    // The state machine and children only; then the sweep and the step
    // (game parameter 59 tiles per second).
    bool Update(float _fDeltaTime) override;
    void Accept(IActorTool* /*_pTool*/) override {}
    void Start() override {}
    bool HasHit(const CTDActor* _pActor) const;

protected:
    // At the centre of the start tile.
    void OnMapSet() override;
    void UpdateRenderKey() override;

private:
    void Sweep();
    void HitTile(uint8_t _uRow, uint8_t _uColumn, const Maths::CRectangle& _Swept);
    void End();

    struct SIdHash
    {
        size_t operator()(const Base::SHandleId& _Id) const
        {
            return std::hash<uint64_t>()((static_cast<uint64_t>(_Id.m_uIndex) << 32) | _Id.m_uSerial);
        }
    };

    // By id, not address: what the wave passed may die and its memory be
    // reused by a new actor the wave has not met. A set: a crowd on the
    // wave's tiles costs in step with its size.
    Base::SHandleId m_Source;
    std::unordered_set<Base::SHandleId, SIdHash> m_Hit;
    CFloat2 m_LastPosition;
    uint8_t m_uStartColumn = 0;
    uint8_t m_uStartRow = 0;
    CFloat2 m_Direction;
    int32_t m_iChain = 0;
};
} // namespace TD
