// The creep kinds in the real game, started headless for its parameters and
// actor manager: a field of 4 rows of 8 tiles whose entrance path runs along
// row 1 to the grab point at (1, 5), and whose waypoint path goes down to
// row 3 and left to the exit. Each kind is made from a template of its
// factory key with animations of fixed lengths (also under the names the
// kinds add "UnderCover", "Berserk" or "Unarmed" to).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "td/actors/creeps/CreepStates.h"
#include "td/data/map/TileFlag.h"
#include "tests/td/actors/towers/TowerFixture.h"

namespace KindsTest
{
using TowerTest::Step;
using TowerTest::TileCenter;
using TowerTest::TileSize;

// Test values of the game parameters the kinds read.
enum Param : uint32_t
{
    ShieldCoolDown = 0,
    ShieldRadius = 1,
    ShieldDuration = 2,
    RiffCoolDown = 4,
    RiffRadius = 5,
    BerserkLife = 6,
    BerserkSpeed = 7,
    ClownRadius = 8,
    UnmaskedSpeed = 22,
    VacuumRadius = 28,
    AcidRadius = 41,
    AcidLife = 42,
    FreezeCoolDown = 44,
    FreezeRadius = 45,
};

constexpr float SkillLength = 0.5f;
constexpr float KindLife = 100.0f;
constexpr float KindThreat = 2.0f;

inline TD::STileCoord At(uint8_t _uRow, uint8_t _uColumn)
{
    TD::STileCoord Coord;
    Coord.m_uRow = _uRow;
    Coord.m_uColumn = _uColumn;
    return Coord;
}

using FlagList = std::vector<std::pair<TD::STileCoord, const TD::CTileFlag*>>;

class KindsFixture : public TowerTest::TowerFixture
{
protected:
    void SetUp() override;

    // The field, with extra tile flags.
    TD::CMap& MakeField(const FlagList& _Flags = {});
    // A template of the key (one per key and speed), walking at _fSpeed
    // pixels per second.
    Engine::CTypedResourceHandle<TD::CCreepTemplate> KindTemplate(const std::string& _strKey, float _fSpeed = 0.0f);
    // Started on the entrance path, then set out (GoToObjective) at that
    // distance along it: its skills are on and it walks.
    TD::CCreep* SetOut(const std::string& _strKey, float _fDistance, float _fSpeed = 0.0f);
    // A tower at the centre of the tile.
    TD::CTower* PlaceTowerAt(uint8_t _uRow, uint8_t _uColumn);
    // The distance along the entrance path of the centre of tile (1, column).
    static float EntranceAt(uint8_t _uColumn) { return (_uColumn + 0.5f) * TileSize; }

    template <class T>
    static T* SkillOf(const TD::CCreep* _pCreep)
    {
        for (size_t i = 0; i < _pCreep->GetSkillCount(); ++i)
            if (T* pSkill = Base::DynamicCast<T>(_pCreep->GetSkill(i)))
                return pSkill;
        return nullptr;
    }

    std::map<std::string, Engine::CTypedResourceHandle<TD::CCreepTemplate>> m_Kinds;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_TowerTemplate;
};
} // namespace KindsTest
