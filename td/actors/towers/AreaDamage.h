// What a hit does to creeps beyond the damage: the modifiers the tower's template
// places, and the area pass of an impact over the tiles around a point. A
// creep's hit marker keeps one impact from hurting it twice, whether it was
// hit directly or stands on several of the tiles visited.
#pragma once

#include <vector>

#include "base/Actor.h"
#include "base/Handle.h"
#include "base/maths/Rectangle.h"
#include "engine/resources/ResourceHandle.h"

namespace TD
{
class CCreep;
class CMap;
class CTDActor;
class CTDActorFromDeckTemplate;
class CTowerTemplate;

struct CAreaDamage
{
    Maths::CCircle m_Circle;
    Engine::CTypedResourceHandle<CTowerTemplate> m_TowerTemplate;
    float m_fDamage = 0.0f;
};

// One new modifier per entry of the template's list, in order.
void PlaceModifiers(const CTDActorFromDeckTemplate& _Template, CTDActor* _pTarget);

// Every unmarked, unshielded creep on the tiles within _fRange tiles of the
// centre whose shapes meet the area's circle is marked, damaged and given the
// tower's modifiers.
void ApplyAreaDamage(const CMap& _Map, const CFloat2& _Center, float _fRange, const CAreaDamage& _Area);
// The creeps one blast marked, unmarked when it is over: one it killed has
// left the field's lists at once, where no sweep of the tiles finds it.
class CHitMarks
{
public:
    CHitMarks() = default;
    CHitMarks(const CHitMarks&) = delete;
    CHitMarks& operator=(const CHitMarks&) = delete;
    ~CHitMarks();
    void Mark(CCreep* _pCreep);

private:
    std::vector<Base::CHandle<Base::CActor>> m_Marked;
};

// Unmarks every creep on the same tiles.
void ClearAreaDamageMarks(const CMap& _Map, const CFloat2& _Center, float _fRange);
} // namespace TD
