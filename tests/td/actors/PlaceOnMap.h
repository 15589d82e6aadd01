// An actor made by the manager, activated, put on the map at the position and
// made a child of the map: how every actor test puts its actors on a field.
#pragma once

#include <memory>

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
    T* pActor = _Manager.CreateActor<T>(_Template);
    EXPECT_NE(pActor, nullptr);
    if (pActor == nullptr)
        return nullptr;
    pActor->Activate();
    pActor->SetMap(&_Map);
    pActor->SetPosition(_Position);
    if (_bStart)
        pActor->Start();
    _Map.AddChildActor(std::unique_ptr<T>(pActor));
    return pActor;
}
} // namespace TestSupport
