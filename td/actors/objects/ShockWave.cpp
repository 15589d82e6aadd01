#include "td/actors/objects/ShockWave.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Handle.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/objects/Obstacle.h"
#include "td/data/map/TileFlag.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
template <class T>
std::vector<Base::CHandle<Base::CActor>> HandlesOf(const std::vector<T*>& _Actors)
{
    std::vector<Base::CHandle<Base::CActor>> Handles;
    Handles.reserve(_Actors.size());
    for (T* pActor : _Actors)
        Handles.emplace_back(static_cast<Base::CActor*>(pActor));
    return Handles;
}

constexpr uint32_t ParamWaveSpeed = 59;
constexpr uint32_t ParamWaveDamage = 60;
} // namespace

CShockWave::CShockWave(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) : CTDActor(_Template) {}

CShockWave::~CShockWave()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
}

void CShockWave::Launch(CTDActor* _pSource, uint8_t _uRow, uint8_t _uColumn, int8_t _iDx, int8_t _iDy)
{
    SetAnimation(NameOfDirection(_iDx, _iDy));
    m_Source = _pSource != nullptr ? _pSource->GetHandleId() : Base::SHandleId();
    m_Direction = CFloat2(static_cast<float>(_iDx), static_cast<float>(_iDy));
    m_uStartColumn = _uColumn;
    m_uStartRow = _uRow;
}

Base::CString CShockWave::NameOfDirection(int8_t _iDx, int8_t _iDy)
{
    return "Idle" + Base::ConvertToString(static_cast<int32_t>(_iDx)) + Base::ConvertToString(static_cast<int32_t>(_iDy));
}

void CShockWave::ListAnimationNames(CAnimationNames& _Names) const
{
    for (const auto& [iDx, iDy] : {std::pair<int8_t, int8_t>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        _Names.Add(NameOfDirection(iDx, iDy));
}

bool CShockWave::HasHit(const CTDActor* _pActor) const
{
    return _pActor != nullptr && m_Hit.contains(_pActor->GetHandleId());
}

void CShockWave::OnMapSet()
{
    if (GetMap() == nullptr)
        return;
    const CFloat2 Start = GetMap()->GetTileCenter(m_uStartRow, m_uStartColumn);
    m_LastPosition = Start;
    SetPosition(Start);
    GetMap()->AddRenderable(this);
}

void CShockWave::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0x18000u);
}

bool CShockWave::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    CMap* pMap = GetMap();
    if (pMap == nullptr)
        return true;
    Sweep();
    const CFloat2 Next = GetPosition() + m_Direction * (GetGameServices().GetGameParam(ParamWaveSpeed) *
                                                        _fDeltaTime * kPixelsPerTile);
    const STileCoord Tile = pMap->GetTileCoord(Next, false);
    const CTile* pTile = pMap->IsValidTile(Tile) ? pMap->GetTile(Tile.m_uRow, Tile.m_uColumn) : nullptr;
    if (pTile != nullptr && pTile->IsPath())
    {
        m_LastPosition = GetPosition();
        SetPosition(Next);
        return true;
    }
    End();
    return true;
}

void CShockWave::End()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
    // The map deletes the wave at its next update, after this one ends.
    Destroy();
}

void CShockWave::Sweep()
{
    CMap* pMap = GetMap();
    const CFloat2& Current = GetPosition();
    const STileCoord TileA = pMap->GetTileCoord(Current, false);
    const STileCoord TileB = pMap->GetTileCoord(m_LastPosition, false);
    if (!pMap->IsValidTile(TileA))
        return;
    Maths::CRectangle Swept = pMap->GetTileRect(TileA.m_uRow, TileA.m_uColumn);
    if (m_Direction.x != 0.0f)
    {
        Swept.m_Min.x = std::min(m_LastPosition.x, Current.x);
        Swept.m_Max.x = std::max(m_LastPosition.x, Current.x);
    }
    else if (m_Direction.y != 0.0f)
    {
        Swept.m_Min.y = std::min(m_LastPosition.y, Current.y);
        Swept.m_Max.y = std::max(m_LastPosition.y, Current.y);
    }
    HitTile(TileA.m_uRow, TileA.m_uColumn, Swept);
    if (!(TileB == TileA) && pMap->IsValidTile(TileB))
        HitTile(TileB.m_uRow, TileB.m_uColumn, Swept);
}

void CShockWave::HitTile(uint8_t _uRow, uint8_t _uColumn, const Maths::CRectangle& _Swept)
{
    CMap* pMap = GetMap();
    const float fDamage = GetGameServices().GetGameParam(ParamWaveDamage);
    // Copies by handle: a hit (and its handlers) may take an actor off the
    // tile, or off the field and delete it, before its turn.
    const std::vector<Base::CHandle<Base::CActor>> Creeps =
        HandlesOf(pMap->GetCreepsOnTile(_uRow, _uColumn).ToVector());
    for (const Base::CHandle<Base::CActor>& Creep : Creeps)
    {
        CCreep* pCreep = static_cast<CCreep*>(Creep.Get());
        if (pCreep == nullptr || pCreep->GetHandleId() == m_Source || HasHit(pCreep) || !pCreep->OverlapsRect(_Swept))
            continue;
        m_Hit.insert(pCreep->GetHandleId());
        pCreep->Zap();
        pCreep->Damage(fDamage);
    }
    const std::vector<Base::CHandle<Base::CActor>> Objects =
        HandlesOf(pMap->GetTDObjectsOnTile(_uRow, _uColumn).ToVector());
    for (const Base::CHandle<Base::CActor>& Object : Objects)
    {
        CObstacle* pObstacle = Base::DynamicCast<CObstacle>(Object.Get());
        if (pObstacle == nullptr || pObstacle->GetHandleId() == m_Source || HasHit(pObstacle))
            continue;
        m_Hit.insert(pObstacle->GetHandleId());
        pObstacle->SetLevel(pObstacle->GetLevelCount());
    }
    const std::vector<Base::CHandle<Base::CActor>> DeckObjects =
        HandlesOf(pMap->GetDeckObjectsOnTile(_uRow, _uColumn).ToVector());
    for (const Base::CHandle<Base::CActor>& Object : DeckObjects)
    {
        CExplosiveBarrel* pBarrel = Base::DynamicCast<CExplosiveBarrel>(Object.Get());
        // An inactive barrel is the build tool's preview held over the path:
        // not on the field yet, it does not go off.
        if (pBarrel == nullptr || !pBarrel->IsActive() || pBarrel->GetHandleId() == m_Source || HasHit(pBarrel))
            continue;
        m_Hit.insert(pBarrel->GetHandleId());
        pBarrel->Explode(static_cast<uint32_t>(m_iChain + 1));
    }
}
} // namespace TD
