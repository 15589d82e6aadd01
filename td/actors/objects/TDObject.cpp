#include "td/actors/objects/TDObject.h"

#include "td/actors/ActorTool.h"

#include "td/field/Map.h"

namespace TD
{
CTDObject::~CTDObject()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveTDObject(this);
}

void CTDObject::Accept(IActorTool* _pTool)
{
    _pTool->UseOn(this);
}

void CTDObject::Destroy()
{
    PopAllStates();
    OnDestroy();
    CTDActor::Destroy();
}

void CTDObject::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddTDObject(this, GetPosition());
}

void CTDObject::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->Moved(this, _New);
}
} // namespace TD
