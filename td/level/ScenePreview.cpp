/*
 * Builds the scenes beside the field and finds which preview stands at a point. The shared
 * constructor asks the cut-scene player for the scene's RTC; the derived constructor then looks up
 * the dummies once, stands the actors made by the actor manager on them and starts the scene last.
 * Preview positions are in the scene's own frame, so moving the scene changes one transformation
 * that Render applies to everything. The order of m_Actors is both the drawing order and the index
 * order, and searches by point walk it backwards to find the last drawn first.
 */
#include "td/level/ScenePreview.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Assert.h"
#include "base/Logger.h"
#include "base/maths/RandomGenerator.h"
#include "engine/animation/CompositeController.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Rtc.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/animation/Skin.h"
#include "engine/render/RenderTarget.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/data/level/LevelData.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/actors/GameServices.h"
#include "td/level/Level.h"

namespace TD
{
namespace
{
// Alpha stays at 1, so a selected element gets darker without turning transparent.
const CColor SelectedTint(0.25f, 0.25f, 0.25f, 1.0f);

Engine::CRtcPlayer* GetRtcPlayer()
{
    return GetGameServices().GetRtcPlayer();
}

// The index a joint's name gives when its last part is "DUMMY_" and the
// index as the search by index writes it (decimal, no leading zero); none
// for any other name.
std::optional<uint32_t> DummyIndexOf(const Base::CHierarchicalName& _Name)
{
    // "Root/DUMMY_12" gives 12 and "DUMMY_0" gives 0. "DUMMY_07" gives none, because FindDummy
    // would look for "DUMMY_7" and the two lookups must agree.
    constexpr std::string_view Prefix = "DUMMY_";
    std::string_view Name = _Name.GetName();
    if (const size_t Separator = Name.rfind('/'); Separator != std::string_view::npos)
        Name.remove_prefix(Separator + 1);
    if (!Name.starts_with(Prefix))
        return std::nullopt;
    const std::string_view Digits = Name.substr(Prefix.size());
    // At most ten digits, the length of UINT32_MAX, so the 64-bit sum below cannot overflow before
    // it is compared with the 32-bit limit.
    if (Digits.empty() || Digits.size() > 10 || (Digits.size() > 1 && Digits.front() == '0'))
        return std::nullopt;
    uint64_t uValue = 0;
    for (const char c : Digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        uValue = uValue * 10 + static_cast<uint64_t>(c - '0');
    }
    if (uValue > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(uValue);
}
} // namespace

// Scene -----------------------------------------------------------------------

CScenePreview::CScenePreview(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel)
    : m_pLevel(_pLevel), m_Data(_Data)
{
    // Without a player, scene data or RTC the handle stays null. The other methods accept that: no
    // dummies are found, StartScene does nothing and Render draws the previews alone.
    if (Engine::CRtcPlayer* pPlayer = GetRtcPlayer();
        pPlayer != nullptr && m_Data.IsValidHandle() && m_Data->m_Rtc.IsValidHandle())
        m_Rtc = Base::CHandle<Engine::CRtc>(pPlayer->CreateRtc(m_Data->m_Rtc));
    m_Transformation.SetIdentity();
}

CScenePreview::~CScenePreview()
{
    if (Engine::CRtcPlayer* pPlayer = GetRtcPlayer())
        pPlayer->DestroyRtc(m_Rtc.Get());
    DestroyPreviews();
}

void CScenePreview::DestroyPreviews()
{
    // Without an actor manager the clear below deletes the actors itself, since m_Actors owns
    // them.
    if (CTDActorManager* pManager = GetGameServices().GetActorManager())
        for (std::unique_ptr<CTDActor>& pActor : m_Actors)
            pManager->DestroyActor(std::move(pActor));
    m_Actors.clear();
}

void CScenePreview::StartScene()
{
    if (Engine::CRtc* pRtc = m_Rtc.Get())
    {
        // Render draws the cut-scene with this scene's transformation; left in the display tree it
        // would be drawn from there as well. Both derived constructors come here after standing
        // their previews, so the dummies are read before Play is called.
        pRtc->RemoveFromDisplayTree();
        pRtc->Play();
    }
}

void CScenePreview::Render(Engine::CRenderTarget*& _pTarget)
{
    // The scene's transformation is combined with the one already on the target, so the scene
    // follows whatever its caller has set up. The pop at the end must match this push, or later
    // drawing would be moved too.
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Combined;
    Top.Multiply(m_Transformation, &Combined);
    _pTarget->SetTransformation(Combined);
    if (Engine::CRtc* pRtc = m_Rtc.Get())
        pRtc->Render(_pTarget);
    for (const std::unique_ptr<CTDActor>& pActor : m_Actors)
        pActor->Render(_pTarget);
    _pTarget->PopTransformation();
}

void CScenePreview::SetPosition(const CFloat2& _Position)
{
    m_Transformation.SetTranslationMatrix(CFloat3(_Position.x, _Position.y, 0.0f));
    m_Position = _Position;
    // Called once both the matrix and m_Position are new, so a subscriber that reads the position
    // back gets the same value. Setting an unchanged position calls the subscribers too.
    m_PositionChanged.Call(m_Position);
}

CFloat2 CScenePreview::GetSize() const
{
    return m_Data.IsValidHandle() ? m_Data->m_Size : CFloat2();
}

Engine::CJoint* CScenePreview::FindDummy(uint32_t _uIndex) const
{
    const Engine::CRtc* pRtc = m_Rtc.Get();
    const Engine::CCompositeController* pController =
        pRtc != nullptr ? pRtc->GetCompositeController() : nullptr;
    Engine::CSkeleton* pSkeleton = pController != nullptr ? pController->GetSkeleton() : nullptr;
    if (pSkeleton == nullptr || pSkeleton->GetRoot() == nullptr)
        return nullptr;
    return pSkeleton->GetRoot()->FindJointByName(Base::CString("DUMMY_" + std::to_string(_uIndex)));
}

uint32_t CScenePreview::CountDummies() const
{
    return CountOf(FindDummies());
}

// A second joint with an index already found is ignored, as try_emplace keeps the first. The map
// holds plain joint pointers into the cut-scene's skeleton, so use it at once and do not keep it
// beyond the cut-scene.
CScenePreview::Dummies CScenePreview::FindDummies() const
{
    Dummies Found;
    const Engine::CRtc* pRtc = m_Rtc.Get();
    const Engine::CCompositeController* pController =
        pRtc != nullptr ? pRtc->GetCompositeController() : nullptr;
    Engine::CSkeleton* pSkeleton = pController != nullptr ? pController->GetSkeleton() : nullptr;
    if (pSkeleton == nullptr || pSkeleton->GetRoot() == nullptr)
        return Found;
    // The order of the search by name, which takes the first of a name.
    for (Engine::CJoint* pChild = pSkeleton->GetRoot()->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
    {
        pChild->VisitPreOrder([&Found](Engine::CJoint* _pJoint) {
            if (const std::optional<uint32_t> Index = DummyIndexOf(_pJoint->GetName()))
                Found.try_emplace(*Index, _pJoint);
            return true;
        });
    }
    return Found;
}

Engine::CJoint* CScenePreview::DummyOf(const Dummies& _Dummies, uint32_t _uIndex)
{
    const auto oFound = _Dummies.find(_uIndex);
    return oFound != _Dummies.end() ? oFound->second : nullptr;
}

uint32_t CScenePreview::CountOf(const Dummies& _Dummies)
{
    // Stops at the first gap: with dummies 0, 1 and 3 the count is 2, and DUMMY_3 is not counted
    // although it is in the map.
    uint32_t uCount = 0;
    while (_Dummies.count(uCount) != 0)
        ++uCount;
    return uCount;
}

CFloat2 CScenePreview::DummyPosition(Engine::CJoint* _pDummy)
{
    if (_pDummy == nullptr)
        return CFloat2();
    // The world transformation: a dummy may hang below other joints.
    const CFloat3 Translation = _pDummy->GetWorldTransformation().GetTranslation();
    return CFloat2(Translation.x, Translation.y);
}

// The position is read from the joint once, so the preview does not follow a dummy that moves
// later. The returned pointer stays good while m_Actors grows, because growing moves the owning
// pointers and not the actors.
CTDActor* CScenePreview::AddPreview(std::unique_ptr<CTDActor> _pActor, Engine::CJoint* _pDummy)
{
    CTDActor* pActor = _pActor.get();
    m_Actors.push_back(std::move(_pActor));
    pActor->SetPosition(DummyPosition(_pDummy));
    return pActor;
}

void CScenePreview::PlayFromRandomTime(CTDActor* _pActor, const char* _szAnimation)
{
    // The animation has to be set first, as the length read next is that of the current animation.
    _pActor->SetAnimation(_szAnimation);
    const float fLength = _pActor->GetAnimationLength();
    _pActor->SetAnimationTime(
        Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
}

// Barn ------------------------------------------------------------------------

CBarn::CBarn(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel)
    : CScenePreview(_Data, _pLevel)
{
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    const CLevelData* pLevelData = _pLevel != nullptr ? _pLevel->GetLevelData() : nullptr;
    if (pManager != nullptr && pLevelData != nullptr)
    {
        const auto& Elements = pLevelData->GetAvailableElements();
        // Looked up once for the whole loop; FindDummy would search the skeleton again for each
        // element.
        const Dummies AllDummies = FindDummies();
        for (uint32_t uIndex = 0; uIndex < Elements.GetSize(); ++uIndex)
        {
            std::unique_ptr<CTDActorFromDeck> pElement = pManager->CreateActor<CTDActorFromDeck>(Elements[uIndex]);
            if (pElement == nullptr)
                continue;
            // Looked up by the element's own index, so a gap in the dummies costs only the element
            // at that gap: without DUMMY_2, element 3 still stands on DUMMY_3.
            Engine::CJoint* pDummy = DummyOf(AllDummies, uIndex);
            // The element still counts (indexes follow the level's offer);
            // it stands at the scene's corner.
            if (pDummy == nullptr)
                Base::CLogger::GetInstance().Log(
                    "The barn has no dummy for element " + std::to_string(uIndex) + " of " +
                        GetLevel()->GetLevelDataFileName().GetFullFileName(),
                    Base::LogLevel::Warning, 0);
            PlayFromRandomTime(AddPreview(std::move(pElement), pDummy), CTDActorFromDeck::BarnAnimationName);
        }
    }
    // Reached without level data or an actor manager too: the barn then plays with no elements in
    // it.
    StartScene();
}

CBarn::~CBarn()
{
    // The tints are cleared here because the base destructor, which runs next, gives the actors
    // away and empties m_Actors.
    for (const std::unique_ptr<CTDActor>& pActor : m_Actors)
        pActor->SetColor(colorWhite());
}

CTDActorFromDeck* CBarn::GetDeckElementForIndex(uint32_t _uIndex) const
{
    // The cast holds because the barn's constructor adds nothing but deck actors. An index past
    // the end gives null.
    return static_cast<CTDActorFromDeck*>(GetPreview(_uIndex));
}

CTDActorFromDeck* CBarn::GetDeckElementForPosition(const CFloat2& _Point) const
{
    for (size_t i = m_Actors.size(); i-- > 0;)
    {
        const Engine::CSkin* pSkin = m_Actors[i]->GetSkin();
        if (pSkin == nullptr)
            continue;
        // The skin's rectangle is relative to the actor, so the point is brought into that frame
        // first: for an actor at (100, 50), the point (110, 45) is tested as (10, -5). Edges count
        // as inside, and an actor without a skin cannot be found this way.
        const CFloat2 Local = _Point - m_Actors[i]->GetPosition();
        const Maths::CRectangle Bounds = pSkin->GetBoundingRectangle();
        if (Local.x >= Bounds.m_Min.x && Local.x <= Bounds.m_Max.x && Local.y >= Bounds.m_Min.y &&
            Local.y <= Bounds.m_Max.y)
            return static_cast<CTDActorFromDeck*>(m_Actors[i].get());
    }
    return nullptr;
}

int32_t CBarn::GetDeckElementIndexForPosition(const CFloat2& _Point) const
{
    for (size_t i = m_Actors.size(); i-- > 0;)
        if (m_Actors[i]->Collides(_Point))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CBarn::GetDeckElementIndexForTemplate(const CTDActorFromDeckTemplate& _Template) const
{
    // Compared by address: another template with the same contents does not match.
    const Engine::IResource* pWanted = &_Template;
    for (size_t i = m_Actors.size(); i-- > 0;)
        if (m_Actors[i]->GetTemplate().Get() == pWanted)
            return static_cast<int32_t>(i);
    return -1;
}

bool CBarn::IsValidIndex(int32_t _iIndex) const
{
    // The -1 that the index searches give for none is reported here as well, so callers should
    // test for it before selecting.
    const bool bValid = _iIndex >= 0 && static_cast<size_t>(_iIndex) < m_Actors.size();
    Base::Assert(bValid, "_iIndex < GetElementCount()", "", 0);
    return bValid;
}

void CBarn::SelectDeckElement(int32_t _iIndex)
{
    if (!IsValidIndex(_iIndex))
        return;
    // The barn does not remember what is selected. Selecting another element leaves this one dark
    // until UnselectDeckElement is called with its index.
    m_Actors[_iIndex]->SetColor(SelectedTint);
}

void CBarn::UnselectDeckElement(int32_t _iIndex)
{
    if (!IsValidIndex(_iIndex))
        return;
    m_Actors[_iIndex]->SetColor(colorWhite());
}

// Ship ------------------------------------------------------------------------

CShip::CShip(const Engine::CTypedResourceHandle<CSceneData>& _Data, CLevel* _pLevel)
    : CScenePreview(_Data, _pLevel)
{
    // Kinds in the order the waves first send them.
    std::vector<std::pair<Engine::CResourceHandle, uint32_t>> Kinds;
    // Where each kind stands among them: found at once, however many kinds
    // the waves send.
    std::unordered_map<const CCreepTemplate*, size_t> KindPlaces;
    uint32_t uTotal = 0;
    const uint32_t uWaveCount = _pLevel != nullptr ? _pLevel->GetWaveCount() : 0u;
    for (uint32_t uWave = 0; uWave < uWaveCount; ++uWave)
    {
        const CCreepWaveInfo& Wave = *_pLevel->GetWave(uWave);
        for (uint32_t uKey = 0; uKey < Wave.GetKeyCount(); ++uKey)
        {
            const Engine::CResourceHandle& Template = Wave.GetKey(uKey).m_CreepTemplate;
            const CCreepTemplate* pTemplate =
                Template.IsValidHandle() ? Base::DynamicCast<CCreepTemplate>(Template.GetResource())
                                         : nullptr;
            // Keys passed over here add neither a kind nor to uTotal, so they take no share of the
            // dummies.
            if (pTemplate == nullptr || !pTemplate->m_bAppearsInPreview)
                continue;
            // Kinds.size() is the place the new entry takes just below, so the stored index fits
            // it. For a kind already known try_emplace changes nothing and gives back its earlier
            // place.
            const auto [oPlace, bNew] = KindPlaces.try_emplace(pTemplate, Kinds.size());
            if (bNew)
                Kinds.emplace_back(Template, 1u);
            else
                ++Kinds[oPlace->second].second;
            ++uTotal;
        }
    }

    const Dummies AllDummies = FindDummies();
    const uint32_t uDummyCount = CountOf(AllDummies);
    // Kinds can only exceed the dummies when it is not empty, which takes a level with waves;
    // GetLevel() is therefore not null in the message.
    if (uDummyCount < Kinds.size())
    {
        // Data that do not fit one another: the scene only shows, so it
        // shows the kinds the waves send first, one each, and play goes on.
        const Base::CString strMessage = "Not enough dummies in the alien preview RTC for this level: " +
                                         GetLevel()->GetLevelDataFileName().GetFullFileName() + " sends " +
                                         std::to_string(Kinds.size()).c_str() + " kinds of aliens, the ship has " +
                                         std::to_string(uDummyCount).c_str() + " dummies";
        Base::AssertMsg(false, "dummyCount >= creepMap.GetSize()", strMessage.c_str(), "", 0);
        Kinds.resize(uDummyCount);
        uTotal = 0;
        for (const auto& Kind : Kinds)
            uTotal += Kind.second;
    }
    // Cannot wrap, as Kinds has been cut to the dummies at hand. After such a cut it is 0, and
    // each remaining kind shows exactly one alien.
    const uint32_t uSpare = uDummyCount - static_cast<uint32_t>(Kinds.size());

    CTDActorManager* pManager = GetGameServices().GetActorManager();
    const float fMiddle = GetSize().x * 0.5f;
    // Runs on across the kinds, so each kind takes the dummies that follow those of the kind
    // before it.
    uint32_t uDummy = 0;
    // Each kind gets one alien plus its share of the spare dummies, rounded down. With 10 dummies
    // and kinds sent 6, 3 and 1 times, 7 are spare and the kinds show 4+1, 2+1 and 0+1: 9 aliens,
    // with the last dummy left empty. uTotal is not 0 here, since every kind in the list was
    // counted at least once.
    for (const auto& [Template, uCount] : Kinds)
    {
        // In whole numbers: in floating point a share that comes out whole
        // can land just below it and lose its last preview.
        const uint32_t uShown =
            static_cast<uint32_t>(static_cast<uint64_t>(uCount) * uSpare / uTotal) + 1u;
        for (uint32_t u = 0; u < uShown && uDummy < uDummyCount && pManager != nullptr;
             ++u, ++uDummy)
        {
            std::unique_ptr<CCreep> pNew = pManager->CreateActor<CCreep>(Template);
            // The loop still moves on to the next dummy, so an alien that could not be made leaves
            // its place empty.
            if (pNew == nullptr)
                continue;
            // Not null: uDummy is below the count of dummies that follow each other from 0, so
            // each of them is in the map.
            Engine::CJoint* pDummy = DummyOf(AllDummies, uDummy);
            CTDActor* pCreep = AddPreview(std::move(pNew), pDummy);
            // Aliens on the right half face the middle.
            if (fMiddle <= DummyPosition(pDummy).x)
                pCreep->Flip();
            PlayFromRandomTime(pCreep, CreepAnimation::Idle);
        }
    }
    StartScene();
}

CCreep* CShip::GetAlienForPosition(const CFloat2& _Point) const
{
    // Backwards, so that where aliens overlap the last drawn is picked. The point is in the
    // scene's frame, like the positions of the previews.
    for (size_t i = m_Actors.size(); i-- > 0;)
        if (m_Actors[i]->Collides(_Point))
            return static_cast<CCreep*>(m_Actors[i].get());
    return nullptr;
}
} // namespace TD
