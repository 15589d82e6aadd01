// An actor spawned by the manager on the map at the position, as a child of
// the map: how every actor test puts its actors on a field.
#pragma once

#include <gtest/gtest.h>

#include "base/maths/Vector2.h"
#include "td/actors/TDActorManager.h"
#include "td/level/Map.h"

namespace TestSupport
{
template <class T>
T* PlaceOnMap(TD::CTDActorManager& _Manager, TD::CMap& _Map,
              const Engine::CResourceHandle& _Template, const CFloat2& _Position,
              bool _bStart = true)
{
    T* pActor = _Manager.SpawnActor<T>(_Template, &_Map, _Position, _Map, _bStart);
    EXPECT_NE(pActor, nullptr);
    return pActor;
}
} // namespace TestSupport
