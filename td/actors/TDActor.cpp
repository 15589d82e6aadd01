/*
 * Gives a map actor its place, look, sounds, modifiers and script states, and takes it off the
 * field. An actor's position is where its skin's pivot stands: SetPosition derives the drawing
 * transformation and the render key from it, and the collision tests go the other way, moving the
 * asked shape into the template's space. Update runs the base actor's step first, then the
 * modifiers and the hit flash. Despawn ends the actor in a fixed order and leaves the deleting to
 * its parent or, through the map, to a later update.
 */
#include "td/actors/TDActor.h"

#include <climits>
#include <cmath>
#include <set>

#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/Skin.h"
#include "engine/render/RenderTarget.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/sound/SoundPlayer.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ScriptArguments.h"
#include "td/actors/ScriptedState.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/TDActorState.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/GameServices.h"
#include "td/data/DataReading.h"
#include "base/Logger.h"
#include "td/field/Map.h"
#include "td/field/MapLevel.h"

namespace TD
{
namespace
{
// A move smaller than this on both axes counts as none: no new transformation, no render key and
// no event.
constexpr float PositionEpsilon = 1e-6f;
const CColor HitFlashColor(0.0f, 0.78f, 0.0f, 1.0f);
constexpr float HitFlashDuration = 0.1f;
constexpr float HitFlashSpeed = 20.0f;
// Layers of the effects animations start: behind, among and in front of
// the actors.
constexpr int32_t LayerBack = 3;
constexpr int32_t LayerMiddle = 4;
constexpr int32_t LayerFront = 5;

// Null both for a missing template and for one without collision data, so the collision methods
// need a single test for either case.
const Engine::C2DCollisionData* GetCollisionData(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template)
{
    const CTDActorTemplate* pTemplate = _Template.Get();
    return pTemplate != nullptr ? pTemplate->GetCollisionData().Get() : nullptr;
}
} // namespace

// Rounds towards zero, so 12.9 gives 12 and -12.9 gives -12.
int32_t CTDActor::TruncateClamped(double _dValue)
{
    // The integer conversion of a value outside int's range (or of NaN) is
    // undefined: clamp in double first, NaN going to the bottom.
    if (_dValue >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (!(_dValue > static_cast<double>(INT_MIN)))
        return INT_MIN;
    return static_cast<int32_t>(_dValue);
}

// Puts the low 13 bits of the height into bits 18 to 30, sets bit 31 and leaves bits 0 to 17 free
// for finer ordering. A y of 100 becomes 101 and the key 0x81940000. Keys grow with y as long as
// the height lies from 0 to 8191; outside that range the higher bits are lost and the order wraps
// round, so a height of -1 sorts like 8191.
uint32_t CTDActor::ComputeRenderKey(float _fY)
{
    const int32_t iHeight = TruncateClamped(static_cast<double>(_fY) + 1.0);
    return (static_cast<uint32_t>(iHeight) | 0xFFFFE000u) << 18;
}

// Orders actors of the same height by x, counted from 1024 downwards when mirrored: x 300 gives
// 724, which adds 5792 to a key whose low bits are free. The order and the family bits together
// must stay within 0 to 32767, or the shift by 3 carries them into the height's bits.
uint32_t CTDActor::AddHorizontalOrder(uint32_t _uKey, float _fX, bool _bMirrored, uint32_t _uFamilyBits)
{
    // Kept in 64 bits so that 1024 minus the lowest int, which the clamp can return, does not
    // overflow.
    const int64_t iX = TruncateClamped(static_cast<double>(_fX));
    const int64_t iOrder = _bMirrored ? 1024 - iX : iX;
    return _uKey | ((static_cast<uint32_t>(iOrder) | _uFamilyBits) << 3);
}

CTDActor::CTDActor(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template)
    : m_Template(_Template), m_HitFlash(HitFlashColor, HitFlashDuration, HitFlashSpeed)
{
    m_AnimationMessageSubscriber.Set(this, &CTDActor::OnAnimationMessage);
    // A template without a skin (bad data) makes an actor that draws nothing.
    const CTDActorTemplate* pTemplate = m_Template.Get();
    if (pTemplate != nullptr && pTemplate->GetSkin().IsValidHandle())
    {
        m_pSkin = std::make_unique<Engine::CSkin>(pTemplate->GetSkin());
        // The skin now holds the address of a member of this actor, which is why the destructor
        // unregisters it before the skin goes.
        m_pSkin->RegisterToEventAnimationMessage(&m_AnimationMessageSubscriber);
    }
}

CTDActor::~CTDActor()
{
    // Scripts see the actor as gone from here on.
    ReleaseHandleId();
    if (m_pMap != nullptr)
        m_pMap->ForgetActor(this);
    // Cleared here rather than left to the members' own destruction, so that the modifiers end
    // while their target still has its skin and its other members.
    m_Modifiers.clear();
    if (m_pSkin != nullptr)
    {
        m_pSkin->UnregisterFromEventAnimationMessage(&m_AnimationMessageSubscriber);
        m_pSkin.reset();
    }
    // Looping sounds are stopped by whoever started them.
    m_SoundTracks.clear();
}

// False means that the actor is finished or was not updated, and nothing after the base update was
// done for it.
bool CTDActor::Update(float _fDeltaTime)
{
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    // Off the field since its state's update (an escape, a death played
    // out): nothing more acts on it, or a damage over time due this frame
    // would kill an alien that has left.
    if (IsPendingDestruction())
        return false;
    // Comes before the modifiers, so what a modifier changes in this update is first seen here in
    // the next one.
    UpdateAlterations();
    // Goes by index because erasing moves the next modifier into the freed place: when the second
    // of three ends, the third becomes number 1 and is updated next, so i must not advance. An
    // index also stays usable if a modifier's update adds another one to the vector.
    for (size_t i = 0; i < m_Modifiers.size();)
    {
        Game::CModifier* pModifier = m_Modifiers[i].get();
        pModifier->Update(_fDeltaTime);
        if (!pModifier->IsAlive())
            m_Modifiers.erase(m_Modifiers.begin() + static_cast<ptrdiff_t>(i));
        else
            ++i;
    }
    if (m_HitFlash.IsRunning())
    {
        // Adds up over the updates that find the flash running and goes back to 0 in the first one
        // that does not.
        m_fFlashTime += _fDeltaTime;
        m_HitFlash.Update(_fDeltaTime);
        m_HitFlash.Stop();
    }
    else
        m_fFlashTime = 0.0f;
    return true;
}

// Takes the actor off the field once; the flag turns away calls that come back here from the steps
// below. OnDespawn runs first, while the states, the handles and the map link are still in place.
// The states are popped before the actor is marked and its handles die, so their leaving code
// still finds a live actor.
void CTDActor::Despawn()
{
    if (m_bDespawning)
        return;
    m_bDespawning = true;
    OnDespawn();
    PopAllStates();
    SetPendingDestruction();
    // Handles (the scripts', other actors') read it as gone from here on.
    ReleaseHandleId();
    Deactivate();
    // Kept aside so that the choice further down does not depend on what m_pMap holds after the
    // unlinking.
    CMap* pMap = m_pMap;
    if (pMap != nullptr)
        pMap->UnlinkActor(this);
    Base::CActor* pParent = GetParentActor();
    // Without a parent nobody here owns the actor: it stays in memory, ended, for whoever holds it
    // to delete.
    if (pParent == nullptr)
        return;
    if (pMap == nullptr)
    {
        // Deletes this actor at once, so no member may be touched after it.
        pParent->DestroyChildActor(this);
        return;
    }
    // Null when the owner handed the actor back in this update already: the
    // one it went to deletes it.
    std::unique_ptr<Base::CActor> pOwned = pParent->RemoveChildActor(this);
    // The map takes over the ownership and frees the actor in a later update, so code further up
    // the call stack can still finish with it in this one.
    if (pOwned != nullptr)
        pMap->DeleteAtNextUpdate(std::move(pOwned));
}

// The joint is looked up once, but its place is read at every call, so the result follows a flip.
// While there is no skeleton the search is not counted as done and is tried again; a skeleton
// without such a joint gives (0, 0) from then on.
CFloat2 CTDActor::GetPivot() const
{
    // Asked at every move: the joint is found once, not by name each time.
    if (!m_bPivotSearched && m_pSkin != nullptr && m_pSkin->GetSkeleton() != nullptr)
    {
        m_pPivotJoint = m_pSkin->GetSkeleton()->GetRoot()->FindJointByName("Pivot");
        m_bPivotSearched = true;
    }
    if (m_pPivotJoint == nullptr)
        return CFloat2(0.0f, 0.0f);
    const CFloat3 Pivot = m_pPivotJoint->GetWorldTransformation().GetTranslation();
    return CFloat2(Pivot.x, Pivot.y);
}

// Moves the actor so that its pivot lands on the given point: for (100, 50) with the pivot at (10,
// 40) the translation is (90, 10). The listeners and OnMoved are called last, when the position,
// transformation and render key already agree with each other.
void CTDActor::SetPosition(const CFloat2& _Position)
{
    if (std::fabs(_Position.x - m_Position.x) < PositionEpsilon &&
        std::fabs(_Position.y - m_Position.y) < PositionEpsilon)
        return;
    const CFloat2 Pivot = GetPivot();
    m_Transformation.ClearTranslation();
    m_Transformation.Translate(_Position.x - Pivot.x, _Position.y - Pivot.y, 0.0f);
    const CFloat2 Old = m_Position;
    m_Position = _Position;
    UpdateRenderKey();
    // The handlers may destroy the actor, or end its level: it is freed
    // after the move is over.
    const CRunScope Running(*this);
    m_Moved.Call(this, Old, _Position);
    OnMoved(Old, _Position);
}

void CTDActor::UpdateRenderKey()
{
    m_uRenderKey = ComputeRenderKey(m_Position.y);
}

// Leaves the old map before joining the new one, so the actor is not listed in two at once. Giving
// the same map again skips both steps but still works out the footprint anew and calls OnMapSet.
void CTDActor::SetMap(CMap* _pMap)
{
    if (m_pMap != _pMap)
    {
        if (m_pMap != nullptr)
            m_pMap->ForgetActor(this);
        if (_pMap != nullptr)
            _pMap->AttachActor(this);
    }
    m_pMap = _pMap;
    const Engine::C2DCollisionData* pData = GetCollisionData(m_Template);
    if (pData != nullptr && _pMap != nullptr)
    {
        const float fPivotY = GetPivot().y;
        // The footprint starts as a strip one tile wide and half a tile high from the pivot's y,
        // and each collision rectangle that meets it cuts it down to the overlap. With tiles of 64
        // by 64 and the pivot at y 40, the strip from (0, 40) to (64, 72) and a rectangle from
        // (10, 30) to (50, 60) leave (10, 40) to (50, 60). Rectangles that miss what is left are
        // passed over, so their order can matter.
        Maths::CRectangle Current(CFloat2(0.0f, fPivotY),
                                  CFloat2(_pMap->GetTileWidth(), fPivotY + _pMap->GetTileHeight() * 0.5f));
        for (size_t i = 0; i < pData->GetRectCount(); ++i)
        {
            Maths::CRectangle Overlap;
            if (Maths::Intersect(Current, pData->GetRect(i), &Overlap))
                Current = Overlap;
        }
        m_Footprint = Current;
    }
    OnMapSet();
}

// The offset from the map to the template's space, where the collision rectangles lie; it undoes
// the translation of SetPosition. With the position (100, 50) and the pivot (10, 40) it is (-90,
// -10), which takes the map point (105, 60) to (15, 50).
CFloat2 CTDActor::ToCollisionSpace() const
{
    return GetPivot() - m_Position;
}

// The shape comes by value because it is moved here, and the caller's own must stay where it is.
// The test is a member function of the collision data, so circles and rectangles share the same
// steps.
template <class TShape, class TTest>
bool CTDActor::CollidesMoved(TShape _Shape, TTest _Test) const
{
    const Engine::C2DCollisionData* pData = GetCollisionData(m_Template);
    if (pData == nullptr)
        return false;
    _Shape.Translate(ToCollisionSpace());
    return (pData->*_Test)(_Shape);
}

bool CTDActor::Collides(const CFloat2& _Point) const
{
    const Engine::C2DCollisionData* pData = GetCollisionData(m_Template);
    return pData != nullptr && pData->ContainsPoint(_Point + ToCollisionSpace());
}

bool CTDActor::Collides(const Maths::CCircle& _Circle) const
{
    return CollidesMoved(_Circle, &Engine::C2DCollisionData::IntersectsDisk);
}

bool CTDActor::Collides(const Maths::CRectangle& _Rect) const
{
    return CollidesMoved(_Rect, &Engine::C2DCollisionData::IntersectsRect);
}

const Maths::CRectangle& CTDActor::GetCollisionBoundingBox() const
{
    // The result is a reference, so the empty answer has to outlive the call. The box is in the
    // template's space; GetBoundsAt is the one that moves it onto the map.
    static const Maths::CRectangle s_Empty;
    const Engine::C2DCollisionData* pData = GetCollisionData(m_Template);
    return pData != nullptr ? pData->GetBoundingRectangle() : s_Empty;
}

Maths::CRectangle CTDActor::GetBoundsAt(const CFloat2& _Position) const
{
    const CTDActorTemplate* pTemplate = m_Template.Get();
    if (pTemplate == nullptr || !pTemplate->GetCollisionData().IsValidHandle())
        return Maths::CRectangle(m_Position, m_Position);
    Maths::CRectangle Box = GetCollisionBoundingBox();
    Box.Translate(_Position - GetPivot());
    return Box;
}

// Compares with the footprint from SetMap, not with the separate collision rectangles as Collides
// does, so it depends on a map having been set. Edges that only touch count as overlapping.
bool CTDActor::OverlapsRect(const Maths::CRectangle& _Rect) const
{
    if (GetCollisionData(m_Template) == nullptr)
        return false;
    Maths::CRectangle Moved = _Rect;
    Moved.Translate(ToCollisionSpace());
    return Moved.m_Max.x >= m_Footprint.m_Min.x && Moved.m_Min.x <= m_Footprint.m_Max.x &&
           Moved.m_Max.y >= m_Footprint.m_Min.y && Moved.m_Min.y <= m_Footprint.m_Max.y;
}

void CTDActor::Flip()
{
    m_bFlipped = !m_bFlipped;
    // Mirroring the root throws the pivot to its other side, and twice the pivot's x brings it
    // back. With the root at 0 and the pivot at 10, the root moves to 20 and the mirrored offset
    // of -10 puts the pivot at 10 again. The way back takes the opposite sign.
    const float fFactor = m_bFlipped ? 2.0f : -2.0f;
    Engine::CSkeleton* pSkeleton = m_pSkin != nullptr ? m_pSkin->GetSkeleton() : nullptr;
    if (pSkeleton != nullptr && pSkeleton->GetRoot() != nullptr)
    {
        // The mirror along x keeps the pivot where it was.
        Engine::CJoint* pRoot = pSkeleton->GetRoot();
        // Must come before the mirroring, because it needs the pivot's x as it was.
        pRoot->Translate(GetPivot().x * fFactor, 0.0f, 0.0f);
        Maths::CTransformation Local = pRoot->GetLocalTransformation();
        Local[0] = -Local[0];
        pRoot->SetLocalTransformation(Local);
    }
    OnFlipped();
}

void CTDActor::Scale(float _fFactor)
{
    if (m_pSkin != nullptr)
        m_pSkin->Scale(_fFactor);
}

float CTDActor::GetScale() const
{
    return m_pSkin != nullptr ? m_pSkin->GetScale() : 1.0f;
}

void CTDActor::SetColor(const CColor& _Color)
{
    if (m_pSkin != nullptr)
        m_pSkin->SetColor(_Color);
}

// Returns the length of the animation, or 0 when the template has none of that name; whatever was
// playing then goes on. The translated name is remembered in either case. An actor without a skin
// still gets the length, so a state that waits for it keeps its timing.
float CTDActor::SetAnimation(const Base::CString& _strName)
{
    m_strAnimationName = TranslateAnimationName(_strName);
    const CTDActorTemplate* pTemplate = m_Template.Get();
    if (pTemplate == nullptr)
        return 0.0f;
    const Engine::CTypedResourceHandle<Engine::CAnimation>& Animation = pTemplate->GetAnimation(m_strAnimationName);
    if (!Animation.IsValidHandle())
        return 0.0f;
    if (m_pSkin != nullptr)
    {
        // Every call starts the animation over, also the one playing.
        m_pSkin->PlayAnimation(Animation, true);
        m_pSkin->SetAnimationTime(0.0f);
    }
    return Animation->GetLength();
}

float CTDActor::GetAnimationLength() const
{
    const Engine::CTypedResourceHandle<Engine::CAnimation> Animation =
        m_pSkin != nullptr ? m_pSkin->GetAnimation() : Engine::CTypedResourceHandle<Engine::CAnimation>();
    return Animation.IsValidHandle() ? Animation->GetLength() : 0.5f;
}

void CTDActor::SetAnimationTime(float _fTime)
{
    if (m_pSkin != nullptr)
        m_pSkin->SetAnimationTime(_fTime);
}

void CTDActor::StopAnimation()
{
    if (m_pSkin != nullptr)
        m_pSkin->StopAnimation();
}

// The sound is looked up by the translated name, but its track is kept under the name as given.
// The same name can therefore stand for another sound later: a loop already playing the right
// sound is left alone, and one playing a different sound is stopped and replaced. Sounds that do
// not loop are not kept, so each call plays them once more.
void CTDActor::PlaySound(const Base::CString& _strName)
{
    const CTDActorTemplate* pTemplate = m_Template.Get();
    if (pTemplate == nullptr)
        return;
    bool bLoop = false;
    const Engine::CTypedResourceHandle<Engine::CSound>& Sound =
        pTemplate->GetSound(TranslateAnimationName(_strName), &bLoop);
    if (!Sound.IsValidHandle())
        return;
    const auto oIter = m_SoundTracks.find(_strName);
    if (oIter != m_SoundTracks.end())
    {
        Engine::CSoundTrack* pTrack = oIter->second.Get();
        if (pTrack != nullptr && pTrack->GetSound() == Sound)
            return;
        // The track's pointer was read before this, since erasing the entry destroys the handle it
        // came from.
        m_SoundTracks.erase(oIter);
        if (pTrack != nullptr)
            pTrack->Stop(0.0f);
    }
    Engine::CSoundPlayer* pPlayer = GetGameServices().GetSoundPlayer();
    if (pPlayer == nullptr)
        return;
    Engine::CSoundTrack* pTrack = pPlayer->PlaySound(Sound, bLoop, 0.0f);
    if (bLoop)
        m_SoundTracks[_strName] = Base::CHandle<Engine::CSoundTrack>(pTrack);
}

// Reaches only looping sounds, the ones PlaySound keeps, and takes the same untranslated name that
// started them.
void CTDActor::StopSound(const Base::CString& _strName)
{
    const auto oIter = m_SoundTracks.find(_strName);
    if (oIter == m_SoundTracks.end())
        return;
    Engine::CSoundTrack* pTrack = oIter->second.Get();
    m_SoundTracks.erase(oIter);
    if (pTrack != nullptr)
        pTrack->Stop(0.0f);
}

// Takes ownership in every case: the modifier is kept, or it is destroyed on return when one of
// the same name is restarted or when it cannot act on this actor. So a name occurs at most once in
// the list.
void CTDActor::AddModifier(std::unique_ptr<Game::CModifier> _pModifier)
{
    if (_pModifier == nullptr)
        return;
    for (const std::unique_ptr<Game::CModifier>& pModifier : m_Modifiers)
    {
        // The one already there starts again; the new one goes.
        if (pModifier->GetName() == _pModifier->GetName())
        {
            pModifier->Restart();
            return;
        }
    }
    // A modifier file of a kind the actor has no value for (a life taken
    // from a cow) is refused, said once per file: it would act on nothing.
    if (!_pModifier->CanTarget(this))
    {
        // Shared by all actors, so a file given to a hundred of them is logged once in the whole
        // run.
        static std::set<Base::CString> s_Refused;
        const Engine::CTypedResourceHandle<Game::CModifierData>& Data = _pModifier->GetDataHandle();
        const Base::CString strFile = Data.IsValidHandle() ? DataFile::NameOf(*Data.Get()) : _pModifier->GetName();
        if (s_Refused.insert(strFile).second)
            Base::CLogger::GetInstance().Log("Modifier " + strFile +
                                                 " is of a kind that changes a value the actor it is given to "
                                                 "does not have: refused",
                                             Base::LogLevel::Error);
        return;
    }
    Game::CModifier* pAdded = _pModifier.get();
    m_Modifiers.push_back(std::move(_pModifier));
    // The target is set when the modifier is already in the list, so code this sets off finds it
    // through HasModifier. The bare pointer is needed because the unique_ptr was moved from.
    pAdded->SetTarget(this);
}

bool CTDActor::HasModifier(const Base::CString& _strName) const
{
    for (const std::unique_ptr<Game::CModifier>& pModifier : m_Modifiers)
        if (pModifier->GetName() == _strName)
            return true;
    return false;
}

bool CTDActor::HasModifierOfSubtype(uint32_t _uSubtype) const
{
    for (const std::unique_ptr<Game::CModifier>& pModifier : m_Modifiers)
        if (pModifier->GetSubtype() == _uSubtype)
            return true;
    return false;
}

void CTDActor::RemoveModifier(const Base::CString& _strName)
{
    for (auto oIter = m_Modifiers.begin(); oIter != m_Modifiers.end(); ++oIter)
    {
        if ((*oIter)->GetName() == _strName)
        {
            // One removal is enough because AddModifier keeps names unique, and the iterator may
            // not be used after it.
            m_Modifiers.erase(oIter);
            return;
        }
    }
}

void CTDActor::Render(Engine::CRenderTarget*& _pTarget)
{
    // Left before the push below, so that each push keeps its matching pop.
    if (!m_bVisible || m_pSkin == nullptr)
        return;
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Combined;
    // Places the actor within whatever transformation the caller has already set, rather than
    // replacing it.
    Top.Multiply(m_Transformation, &Combined);
    _pTarget->SetTransformation(Combined);
    m_pSkin->Render(_pTarget);
    _pTarget->PopTransformation();
}

// Draws the skin once more in the flash's colour. The flag is set on the material and not on this
// one drawing, so it has to be taken off again before anything else is drawn with that material.
void CTDActor::RenderFlash(Engine::CRenderTarget*& _pTarget)
{
    if (m_pSkin == nullptr)
        return;
    const Engine::CTypedResourceHandle<Engine::CMaterial> Material = m_pSkin->GetMaterial();
    if (Material.IsValidHandle())
        Material->SetFlags(Engine::MaterialFlagAdditiveAlpha);
    m_pSkin->SetColor(m_HitFlash.GetColor());
    // The plain drawing: the kinds' own Render calls this one while the
    // flash lasts, and would come back here without end.
    CTDActor::Render(_pTarget);
    m_pSkin->SetColor(colorWhite());
    if (Material.IsValidHandle())
        Material->SetFlags(Engine::MaterialFlagNone);
}

// The rectangles are drawn as they stand in the template, since the actor's transformation brings
// them to its place. The extra one must therefore be given in the template's space too, and it is
// drawn only for an actor with collision data.
void CTDActor::DrawCollisionShapes(Engine::CRenderTarget*& _pTarget, const Maths::CRectangle* _pExtra) const
{
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Combined;
    Top.Multiply(m_Transformation, &Combined);
    _pTarget->SetTransformation(Combined);
    {
        const Engine::CTypedResourceHandle<Engine::CMaterial> Material =
            Engine::GetResourceManager().GetNamedResource<Engine::CMaterial>("DefaultMaterial");
        if (const Engine::C2DCollisionData* pData = GetCollisionData(m_Template))
        {
            CColor Blue = colorBlue();
            Blue.a = 0.4f;
            for (size_t i = 0; i < pData->GetRectCount(); ++i)
                _pTarget->AddQuad(pData->GetRect(i), Material, Blue);
            if (_pExtra != nullptr)
            {
                CColor Red = colorRed();
                Red.a = 0.4f;
                _pTarget->AddQuad(*_pExtra, Material, Red);
            }
        }
    }
    _pTarget->PopTransformation();
}

// Starts the effect an animation asks for, at the spot where the actor stands now. The second
// parameter chooses the layer; when it is missing or is any other word, the effect goes among the
// actors.
void CTDActor::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    if (_Message.m_TypeID != CPlayTyxVfxHandler::MessageType)
        return;
    int32_t iLayer = LayerMiddle;
    if (_Message.m_ParamArray.GetSize() >= 2)
    {
        if (_Message.m_ParamArray[1] == "Front")
            iLayer = LayerFront;
        else if (_Message.m_ParamArray[1] == "Back")
            iLayer = LayerBack;
    }
    const Engine::CTypedResourceHandle<Engine::CVfxData> Data(_Message.m_ResourceUsed);
    // Without a map nothing would draw the effect or let it go.
    if (m_pMap == nullptr || !Data.IsValidHandle())
        return;
    // A looping animation sends its message again on every round, so the earlier run of the same
    // effect is ended first; otherwise they would pile up. Loops of other effect data go on.
    if (Data->IsLooping())
        EndLoopingEffect(Data.Get());
    CTyxVfx* pVfx = CreateMapEffect(*m_pMap, Data, iLayer);
    pVfx->SetPosition(m_Position.x, m_Position.y);
    pVfx->Play();
    if (Data->IsLooping())
        m_LoopingEffects.emplace_back(pVfx);
}

void CTDActor::EndLoopingEffect(const Engine::CVfxData* _pData)
{
    // Handles of effects gone meanwhile (the map's end, an owner) are let go.
    std::erase_if(m_LoopingEffects, [](const Base::CHandle<CTyxVfx>& _Effect) { return !_Effect.IsAlive(); });
    for (auto It = m_LoopingEffects.begin(); It != m_LoopingEffects.end(); ++It)
    {
        CTyxVfx* pEffect = It->Get();
        if (pEffect->GetData().Get() != _pData)
            continue;
        // The handle goes before the effect does, and the loop is left right after, since the
        // iterator is no longer valid. One match is enough: a looping effect is added only after
        // the earlier one of its data was ended here.
        m_LoopingEffects.erase(It);
        // Still the map's unless it already handed itself to the effect
        // manager, which deletes it anyway.
        if (CMap* pMap = pEffect->GetMap())
            pMap->EndEffect(pEffect);
        return;
    }
}

// The first call switches the state and tells the subclass; later ones only move the target, so a
// source that moves can call this again and again. An inactive actor, such as one that has
// despawned, is left as it is.
void CTDActor::Vacuum(const CFloat2& _Target)
{
    if (!IsActive())
        return;
    if (!m_bVacuumed)
    {
        const CTDActorStateParams Params(this);
        Base::CStateMachine::ChangeState<CTDActorVacuumedState>(Params);
        m_bVacuumed = true;
        OnVacuumed();
    }
    m_VacuumTarget = _Target;
}

void CTDActor::SpawnGeneratedActor()
{
    const CTDActorTemplate* pTemplate = m_Template.Get();
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pTemplate == nullptr || !pTemplate->GetGeneratedActorTemplate().IsValidHandle() || pManager == nullptr)
        return;
    const Engine::CTypedResourceHandle<CTDActorTemplate>& Generated = pTemplate->GetGeneratedActorTemplate();
    // Templates that name each other round would have every actor they
    // generate generate again, each as often as its messages come: the field
    // would fill without end. A line of generated actors goes no further
    // than the template it would make a second time; any line without such
    // a loop is as long as its templates make it.
    for (const Engine::CTypedResourceHandle<CTDActorTemplate>& Made : m_GeneratedLine)
    {
        // Two handles that have both lost their template would compare equal, so an empty one is
        // not taken for a match.
        if (Made.Get() == nullptr || Made.Get() != Generated.Get())
            continue;
        static std::set<Base::CString> s_Told;
        const Base::CString strFile = DataFile::NameOf(*Generated.Get());
        if (s_Told.insert(strFile).second)
            Base::CLogger::GetInstance().Log("Actor template " + strFile +
                                                 " is generated again by the actors it generates: "
                                                 "the line stops before it comes round",
                                             Base::LogLevel::Error);
        return;
    }
    // A copy, because this actor may generate many times and its own line must not grow. If A
    // generates B and B generates A, a placed A has an empty line, its B has the line B, and the
    // next A has B and A. That A would make B a second time, so it makes none.
    std::vector<Engine::CTypedResourceHandle<CTDActorTemplate>> Line = m_GeneratedLine;
    Line.push_back(Generated);
    // The line is the newcomer's before anything of it runs.
    // Without a parent nobody would own the new actor: none is made.
    if (CTDActor* pActor = pManager->SpawnActor(SActorSpawn<CTDActor>{
            .m_Template = Generated,
            .m_Position = m_Position,
            .m_pMap = m_pMap,
            .m_pParent = GetParentActor(),
            .m_Prepare = [&Line](CTDActor& _Actor) { _Actor.m_GeneratedLine = std::move(Line); }}))
        pActor->Generate();
}

// Replaces the current state by one run by a class of the level's script. The program and the
// class name are checked first, so a wrong name leaves the actor in the state it was in. The
// parameters may be local, since the state copies what it needs in Init.
void CTDActor::ChangeState(const Base::CString& _strScriptClass)
{
    Scripting::CBaseScriptProgram* pProgram = GetLevelProgram();
    if (pProgram == nullptr)
    {
        Scripting::RefuseScriptArgument("ChangeState", "state \"" + _strScriptClass + "\"",
                                        "the actor's level has no script program");
        return;
    }
    if (!CheckScriptStateName(_strScriptClass, "ChangeState"))
        return;
    CTDActorScriptedStateParams Params(_strScriptClass);
    Params.m_pProgram = pProgram;
    Base::CStateMachine::ChangeState<CTDActorScriptedState>(Params);
}

// Makes the same checks as ChangeState, but puts the script state on top of the current one, which
// stays beneath it.
void CTDActor::PushState(const Base::CString& _strScriptClass)
{
    Scripting::CBaseScriptProgram* pProgram = GetLevelProgram();
    if (pProgram == nullptr)
    {
        Scripting::RefuseScriptArgument("PushState", "state \"" + _strScriptClass + "\"",
                                        "the actor's level has no script program");
        return;
    }
    if (!CheckScriptStateName(_strScriptClass, "PushState"))
        return;
    CTDActorScriptedStateParams Params(_strScriptClass);
    Params.m_pProgram = pProgram;
    Base::CStateMachine::PushState<CTDActorScriptedState>(Params);
}

bool CTDActor::CheckScriptStateName(const Base::CString& _strScriptClass, const char* _szOperation) const
{
    IMapLevel* pLevel = m_pMap != nullptr ? m_pMap->GetLevel() : nullptr;
    const Scripting::CBaseScriptProgram* pProgram = pLevel != nullptr ? pLevel->GetCurrentProgram() : nullptr;
    // Having no program counts as fine here, because both callers have already refused that case
    // with a message of its own.
    if (pProgram == nullptr || pProgram->HasClass(_strScriptClass))
        return true;
    Scripting::RefuseScriptArgument(_szOperation, "state \"" + _strScriptClass + "\"",
                                    "the level script " + pProgram->GetName() + " has no class of that name");
    return false;
}

// Looked up at each call and not kept, so it follows the actor to another map and the level to
// another program. Null without a map or when the map has no level.
Scripting::CBaseScriptProgram* CTDActor::GetLevelProgram() const
{
    IMapLevel* pLevel = m_pMap != nullptr ? m_pMap->GetLevel() : nullptr;
    return pLevel != nullptr ? pLevel->GetCurrentProgram() : nullptr;
}
} // namespace TD
