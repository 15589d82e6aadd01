// The creep field of CreepFixture with creeps of a kind: a template of the
// kind's class with the plain creep's animations and the kind's own.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/td/actors/creeps/CreepFixture.h"

namespace CreepTest
{
class KindFixture : public CreepFixture
{
protected:
    // A tile by row, then column.
    static TD::STileCoord At(uint8_t _uRow, uint8_t _uColumn)
    {
        return TD::STileCoord{_uColumn, _uRow};
    }
    // Started on the main entrance, a child of the map.
    template <class T>
    T* SpawnKind(const char* _szClass,
                 std::initializer_list<std::pair<const char*, float>> _Animations = {})
    {
        auto Template = MakeTemplate<TD::CCreepTemplate>(
            std::string("Data/") + _szClass + ".ahstemplate", _szClass);
        Template->SetValues(m_CreepTemplate->GetValues());
        Template->SetSkin(m_CreepTemplate->GetSkin());
        for (const char* szName :
             {"Spawn", "GoToCow", "CarryCow", "Escape", "Die", "TeleportIn", "TeleportOut"})
            Template->AddAnimation(szName, m_CreepTemplate->GetAnimation(szName));
        for (const auto& [szName, fLength] : _Animations)
            Template->AddAnimation(
                szName,
                MakeAnimation((std::string("Data/") + _szClass + "/" + szName + ".ahsanim").c_str(),
                              fLength));
        const auto Plain = m_CreepTemplate;
        m_CreepTemplate = Template;
        TD::CCreep* pCreep = SpawnCreep();
        m_CreepTemplate = Plain;
        return Base::DynamicCast<T>(pCreep, true);
    }
};
} // namespace CreepTest
