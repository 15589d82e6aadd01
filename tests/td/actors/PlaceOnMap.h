// An actor spawned by the manager on the map at the position, as a child of
// the map: how every actor test puts its actors on a field.
#pragma once

#include <gtest/gtest.h>

#include "base/maths/Vector2.h"
#include "td/actors/TDActorManager.h"
#include "td/field/Map.h"

namespace TestSupport
{
template <class T>
T* PlaceOnMap(TD::CTDActorManager& _Manager, TD::CMap& _Map,
              const Engine::CResourceHandle& _Template, const CFloat2& _Position,
              bool _bStart = true)
{
    TD::SActorSpawn<T> Spawn{.m_Template = _Template, .m_Position = _Position, .m_pMap = &_Map, .m_pParent = &_Map};
    if (!_bStart)
        Spawn.m_FirstState = [](T&) {};
    T* pActor = _Manager.SpawnActor(Spawn);
    EXPECT_NE(pActor, nullptr);
    return pActor;
}
} // namespace TestSupport
