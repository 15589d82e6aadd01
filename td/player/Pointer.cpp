#include "td/player/Pointer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/Assert.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"
#include "gui/core/Cursor.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/player/Player.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"

namespace TD
{
// One crate listening to the build tool, through subscribers of its own that
// join and leave the tool's events with it, so it hears them in its turn.
// Only what the take of the tool its grab made builds is the crate's: once
// the tool is taken again (another crate of the same object, the deck), what
// it builds is not, though the crate hears it before its next update lets it
// go.
class CPointer::CCrateRelay
{
public:
    CCrateRelay(CBuildTower* _pTool, ICrateToolListener* _pListener, uint32_t _uTake, const CPointer& _Hand)
        : m_pTool(_pTool), m_pListener(_pListener), m_uTake(_uTake), m_pHand(&_Hand)
    {
        m_Dropped.Set(this, &CCrateRelay::OnDropped);
        m_Built.Set(this, &CCrateRelay::OnBuilt);
        m_pTool->RegisterToEventDropped(&m_Dropped);
        m_pTool->RegisterToEventElementBuilt(&m_Built);
    }
    ~CCrateRelay()
    {
        m_pTool->UnregisterFromEventDropped(&m_Dropped);
        m_pTool->UnregisterFromEventElementBuilt(&m_Built);
    }
    CCrateRelay(const CCrateRelay&) = delete;
    CCrateRelay& operator=(const CCrateRelay&) = delete;

    ICrateToolListener* GetListener() const { return m_pListener; }

private:
    void OnDropped(CPlayerSkill* /*_pTool*/) { m_pListener->OnToolDropped(); }
    void OnBuilt(CBuildTower* /*_pTool*/, CTDActorFromDeck* _pElement)
    {
        if (m_pHand->TakeThatBuilt(_pElement) == m_uTake)
            m_pListener->OnElementBuilt(_pElement);
    }

    CBuildTower* m_pTool;
    ICrateToolListener* m_pListener;
    // The hand's count of tools taken when the crate began to listen, and
    // the hand, which notes the take that made each build.
    uint32_t m_uTake;
    const CPointer* m_pHand;
    Base::CEventMemberSubscriber<CCrateRelay, void(CPlayerSkill*)> m_Dropped;
    Base::CEventMemberSubscriber<CCrateRelay, void(CBuildTower*, CTDActorFromDeck*)> m_Built;
};

// Held by every tool change; the outermost one, as it ends, does what the
// change's handlers asked (never while an exception leaves it).
class CPointer::CChangeScope : public Base::CActsAfter<std::function<void()>>::CScope
{
public:
    explicit CChangeScope(CPointer& _Hand) : CScope(_Hand.m_ActsAfterChange) {}
};

CPointer::CPointer(CTYXPlayer* _pPlayer) : m_pPlayer(_pPlayer)
{
    m_MouseMoveSubscriber.Set(this, &CPointer::OnMouseMove);
    m_ButtonUpSubscriber.Set(this, &CPointer::OnMouseButtonUp);
    m_ButtonDownSubscriber.Set(this, &CPointer::OnMouseButtonDown);
    m_ElementBuiltSubscriber.Set(this, &CPointer::OnElementBuilt);
    m_WrenchUsedSubscriber.Set(this, &CPointer::OnWrenchUsed);
    // The hand hears a build before anyone else, as long as it lives, so
    // that whatever another listener does with the tool comes after the
    // hand has let it go, as it would just after the build; a pause and a
    // resume would otherwise put it behind every listener there is.
    m_pPlayer->GetBuildTowerTool()->RegisterToEventElementBuilt(&m_ElementBuiltSubscriber);
    // A change of tools sets off a few changes its handlers ask for; a
    // thousand is handlers that answer every change with another.
    m_ActsAfterChange.SetMostActs(1000, [] {
        Base::AssertMsg(false, "IsChangingTools()",
                        "Handlers of the tools' Grabbed, Dropped and Released events change tools at every change "
                        "of tools: the changes they ask for now are dropped",
                        "", 0);
    });
}

CPointer::~CPointer()
{
    Deactivate();
    m_pPlayer->GetBuildTowerTool()->UnregisterFromEventElementBuilt(&m_ElementBuiltSubscriber);
    for (const std::unique_ptr<CCrateRelay>& pRelay : m_CrateRelays)
        pRelay->GetListener()->OnHandGone();
}

void CPointer::Activate()
{
    if (m_bActive || m_bClosed)
        return;
    m_pPlayer->GetScrapperTool()->RegisterToEventUsed(&m_WrenchUsedSubscriber);
    GetGameServices().ListenToMouse(MouseListeners());
    m_bActive = true;
}

void CPointer::Deactivate()
{
    if (!m_bActive)
        return;
    m_pPlayer->GetScrapperTool()->UnregisterFromEventUsed(&m_WrenchUsedSubscriber);
    GetGameServices().StopListeningToMouse(MouseListeners());
    m_bActive = false;
    // Off, it hears no button let go: a right button held now would be
    // taken for held until the next press, showing ranges under an idle
    // pointer after a pause or in the next play.
    m_bRightButtonHeld = false;
}

void CPointer::Close()
{
    m_bClosed = true;
    DropCurrentTool();
    Deactivate();
}

SMouseListeners CPointer::MouseListeners()
{
    SMouseListeners Listeners;
    Listeners.m_pMove = &m_MouseMoveSubscriber;
    Listeners.m_pButtonUp = &m_ButtonUpSubscriber;
    Listeners.m_pButtonDown = &m_ButtonDownSubscriber;
    return Listeners;
}

void CPointer::RestoreDefaultCursor()
{
    GUI::CCursor* pCursor = GetGameServices().GetCursor();
    if (pCursor == nullptr || !m_DefaultCursorSkin.IsValidHandle())
        return;
    pCursor->SetSkin(m_DefaultCursorSkin);
    pCursor->SetAnimation(m_DefaultCursorAnimation);
}

void CPointer::DropCurrentTool()
{
    if (IsChangingTools())
    {
        AfterToolChange([this] { DropCurrentTool(); });
        return;
    }
    DropToolsNow();
}

void CPointer::DropToolsNow()
{
    const CChangeScope Change(*this);
    CPlayerSkill* pCurrent = std::exchange(m_pCurrentTool, nullptr);
    CPlayerSkill* pSuspended = std::exchange(m_pSuspendedTool, nullptr);
    if (pCurrent != nullptr)
        pCurrent->Drop();
    if (pSuspended != nullptr)
        pSuspended->Drop();
    RestoreDefaultCursor();
}

void CPointer::SuspendCurrentTool()
{
    if (IsChangingTools())
    {
        AfterToolChange([this] { SuspendCurrentTool(); });
        return;
    }
    if (m_pCurrentTool == nullptr)
        return;
    const CChangeScope Change(*this);
    // Put aside before it is told, so that its Released handlers find the
    // change done.
    CPlayerSkill* pTool = std::exchange(m_pCurrentTool, nullptr);
    m_pSuspendedTool = pTool;
    pTool->Release();
    RestoreDefaultCursor();
}

bool CPointer::SetCurrentTool(CPlayerSkill* _pTool)
{
    if (IsChangingTools())
    {
        // Asked of the hand as it will be: what it says now is the best
        // guess, the call itself decides.
        AfterToolChange([this, _pTool] { SetCurrentTool(_pTool); });
        return !m_bClosed && !_pTool->IsLocked();
    }
    return SetCurrentToolNow(_pTool);
}

bool CPointer::SetCurrentToolNow(CPlayerSkill* _pTool)
{
    if (m_bClosed || _pTool->IsLocked())
        return false;
    const CChangeScope Change(*this);
    CPlayerSkill* pOldTool = m_pCurrentTool;
    // A suspended tool becomes current so that it is dropped properly.
    if (m_pSuspendedTool != nullptr && m_pSuspendedTool != _pTool && m_pCurrentTool == nullptr)
        m_pCurrentTool = m_pSuspendedTool;
    DropToolsNow();
    m_pSuspendedTool = nullptr;
    if (_pTool != pOldTool)
        TakeTool(_pTool);
    return true;
}

void CPointer::TakeTool(CPlayerSkill* _pTool)
{
    // Current before the grab, so that a handler of Grabbed that empties the
    // hand or takes another tool puts this one away as it would just after.
    m_pCurrentTool = _pTool;
    ++m_uTakes;
    _pTool->Grab();
    // Dropped by a handler (or locked, so it dropped itself): not in hand.
    if (m_pCurrentTool == _pTool && !_pTool->IsGrabbed())
        m_pCurrentTool = nullptr;
}

void CPointer::ToggleZapper()
{
    SetCurrentTool(m_pPlayer->GetZapperTool());
}

void CPointer::ToggleCowBell()
{
    SetCurrentTool(m_pPlayer->GetCowBellTool());
}

void CPointer::ToggleScrapper()
{
    SetCurrentTool(m_pPlayer->GetScrapperTool());
}

void CPointer::ToggleBuildTower(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
{
    if (IsChangingTools())
    {
        AfterToolChange([this, _Template] { ToggleBuildTower(_Template); });
        return;
    }
    const CChangeScope Change(*this);
    CBuildTower* pBuildTower = m_pPlayer->GetBuildTowerTool();
    bool bOtherTemplate = false;
    if (m_pCurrentTool == pBuildTower)
        bOtherTemplate = Base::DynamicCast<CBuildTower>(m_pCurrentTool, true)->GetTemplate() != _Template;
    pBuildTower->SetTemplate(_Template);
    SetCurrentToolNow(pBuildTower);
    if (bOtherTemplate)
        TakeTool(pBuildTower);
}

bool CPointer::HoldsElement(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) const
{
    const CBuildTower* pBuildTower = m_pPlayer->GetBuildTowerTool();
    return pBuildTower != nullptr && m_pCurrentTool == pBuildTower && pBuildTower->GetTemplate() == _Template;
}

void CPointer::SetDefaultCursor(const Base::CFileName& _FileName)
{
    m_DefaultCursorSkin = Engine::GetResourceManager().LoadResource(_FileName);
    GUI::CCursor* pCursor = GetGameServices().GetCursor();
    if (pCursor == nullptr)
        return;
    if (m_DefaultCursorSkin.IsValidHandle())
        pCursor->SetSkin(m_DefaultCursorSkin);
    if (m_DefaultCursorAnimation.IsValidHandle())
        pCursor->SetAnimation(m_DefaultCursorAnimation);
}

void CPointer::SetDefaultCursorAnim(const Base::CFileName& _FileName)
{
    m_DefaultCursorAnimation = Engine::GetResourceManager().LoadResource(_FileName);
    GUI::CCursor* pCursor = GetGameServices().GetCursor();
    if (pCursor != nullptr && m_DefaultCursorSkin.IsValidHandle())
        pCursor->SetAnimation(m_DefaultCursorAnimation);
}

void CPointer::Update(float _fDeltaTime)
{
    m_pPlayer->GetCowBellTool()->Update(_fDeltaTime);
    m_pPlayer->GetBuildTowerTool()->Update(_fDeltaTime);
    m_pPlayer->GetZapperTool()->Update(_fDeltaTime);
    m_pPlayer->GetScrapperTool()->Update(_fDeltaTime);
    UpdateHover();
    ShowRangeUnderPointer();
}

IGrabbable* CPointer::FindGrabbable(const CFloat2& _Position) const
{
    const CMap* pMap = m_pPlayer->GetMap();
    if (pMap == nullptr)
        return nullptr;
    const STileCoord Tile = pMap->GetTileCoord(_Position, false);
    if (!pMap->IsValidTile(Tile))
        return nullptr;
    for (CTDObject* pObject : pMap->GetTDObjectsOnTile(Tile.m_uRow, Tile.m_uColumn))
    {
        IGrabbable* pGrabbable = nullptr;
        if (CGear* pGear = Base::DynamicCast<CGear>(pObject, false))
        {
            if (pGear->IsGrabbed())
                return nullptr;
            pGrabbable = pGear;
        }
        else if (CCrate* pCrate = Base::DynamicCast<CCrate>(pObject, false))
            pGrabbable = pCrate;
        if (pGrabbable != nullptr && CPlayerSkill::IsUnderPoint(*pObject, _Position))
            return pGrabbable;
    }
    return nullptr;
}

void CPointer::UpdateHover()
{
    if (FindGrabbable(m_PointerPosition) == nullptr)
    {
        if (m_pSuspendedTool != nullptr)
            SetCurrentTool(m_pSuspendedTool);
        return;
    }
    if (m_pCurrentTool == m_pPlayer->GetZapperTool() && m_pPlayer->GetZapperTool()->IsZapping())
        return;
    if (m_pCurrentTool == m_pPlayer->GetBuildTowerTool())
        return;
    SuspendCurrentTool();
}

void CPointer::ShowRangeUnderPointer()
{
    if (m_pCurrentTool != nullptr || !m_bRightButtonHeld)
        return;
    const CMap* pMap = m_pPlayer->GetMap();
    if (pMap == nullptr)
        return;
    const STileCoord Tile = pMap->GetTileCoord(m_PointerPosition, false);
    if (!pMap->IsValidTile(Tile))
        return;
    for (CTower* pTower : pMap->GetTowersOnTile(Tile.m_uRow, Tile.m_uColumn))
        if (CPlayerSkill::IsUnderPoint(*pTower, m_PointerPosition))
            pTower->ShowRange();
}

namespace
{
// Held while the hand handles one mouse event.
class CInputScope
{
public:
    explicit CInputScope(uint32_t& _uDepth) : m_uDepth(_uDepth) { ++m_uDepth; }
    ~CInputScope() { --m_uDepth; }
    CInputScope(const CInputScope&) = delete;
    CInputScope& operator=(const CInputScope&) = delete;

private:
    uint32_t& m_uDepth;
};
} // namespace

bool CPointer::OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& _Delta, bool /*_bHandled*/)
{
    const CInputScope Input(m_uInputDepth);
    m_PointerPosition = _Mouse.GetPosition();
    UpdateHover();
    return m_pCurrentTool != nullptr ? m_pCurrentTool->OnMouseMove(_Mouse, _Delta) : false;
}

bool CPointer::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button, bool /*_bHandled*/)
{
    const CInputScope Input(m_uInputDepth);
    m_bRightButtonHeld = _Mouse.IsRightButtonDown();
    if (IGrabbable* pGrabbable = FindGrabbable(_Mouse.GetPosition()))
    {
        // Asked after the grab: a crate puts the build tool in hand, and
        // the release of this very press must not build with it.
        pGrabbable->Grab();
        if (IsUsingTool())
            m_bIgnoreNextButtonUp = true;
        return true;
    }
    return m_pCurrentTool != nullptr ? m_pCurrentTool->OnMouseButtonDown(_Mouse, _Button) : false;
}

bool CPointer::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button, bool /*_bHandled*/)
{
    const CInputScope Input(m_uInputDepth);
    m_bRightButtonHeld = _Mouse.IsRightButtonDown();
    if (m_pCurrentTool == nullptr)
    {
        // A quick click on a gear: its release comes before a frame or a
        // move takes the tool put aside back, and it is still the release
        // the grab's press was for, not the tool's next one.
        m_bIgnoreNextButtonUp = false;
        return false;
    }
    if (_Button == Engine::MouseButton::LeftButton && !m_bIgnoreNextButtonUp)
        return m_pCurrentTool->OnMouseButtonUp(_Mouse, Engine::MouseButton::LeftButton);
    if (_Button == Engine::MouseButton::RightButton && !m_bIgnoreNextButtonUp)
    {
        DropCurrentTool();
        return true;
    }
    m_bIgnoreNextButtonUp = false;
    return false;
}

void CPointer::RegisterCrateListener(ICrateToolListener* _pListener)
{
    if (_pListener != nullptr)
        m_CrateRelays.push_back(
            std::make_unique<CCrateRelay>(m_pPlayer->GetBuildTowerTool(), _pListener, m_uTakes, *this));
}

void CPointer::UnregisterCrateListener(ICrateToolListener* _pListener)
{
    // The first relay of that listener, as an event removes a subscriber.
    const auto It = std::find_if(m_CrateRelays.begin(), m_CrateRelays.end(),
                                 [_pListener](const auto& _pRelay) { return _pRelay->GetListener() == _pListener; });
    if (It != m_CrateRelays.end())
        m_CrateRelays.erase(It);
}

uint32_t CPointer::TakeThatBuilt(const CTDActorFromDeck* _pElement) const
{
    for (auto oNote = m_BuiltByTake.rbegin(); oNote != m_BuiltByTake.rend(); ++oNote)
        if (oNote->first == _pElement)
            return oNote->second;
    return 0;
}

void CPointer::OnElementBuilt(CBuildTower* /*_pTool*/, CTDActorFromDeck* _pElement)
{
    // Heard first: what the build's handlers take next is not what built.
    // Only the builds whose handlers may still be told are kept: a handful
    // made one inside another's handlers.
    constexpr size_t kNotesKept = 32;
    if (m_BuiltByTake.size() == kNotesKept)
        m_BuiltByTake.erase(m_BuiltByTake.begin());
    m_BuiltByTake.emplace_back(_pElement, m_uTakes);
    if (m_bActive)
        DropCurrentTool();
}

void CPointer::OnWrenchUsed(CWrench* /*_pWrench*/)
{
    DropCurrentTool();
}
} // namespace TD
