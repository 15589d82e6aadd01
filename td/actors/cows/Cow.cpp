#include "td/actors/cows/Cow.h"

#include "td/actors/tools/PlayerSkill.h"

#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/level/Map.h"

namespace TD
{
CCow::CCow(const Engine::CTypedResourceHandle<CCowTemplate>& _Template) : CTDActor(_Template), m_CowTemplate(_Template)
{
}

CCow::~CCow()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveCow(this);
}

void CCow::Accept(CPlayerSkill* _pTool)
{
    _pTool->UseOn(this);
}

void CCow::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddCow(this, GetPosition());
}

void CCow::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->AddCow(this, _New);
}

void RegisterCowFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CCow, CCowTemplate>("Cow");
}
} // namespace TD
