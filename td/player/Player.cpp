#include "td/player/Player.h"

#include <algorithm>

#include "base/Assert.h"
#include "engine/resources/ResourceManager.h"
#include "td/actors/towers/Producers.h"
#include "td/data/DataReading.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"

namespace TD
{
void CSlot::SetTemplate(const Base::CFileName& _FileName)
{
    m_Template = Engine::GetResourceManager().LoadResource(_FileName);
}

bool CSlot::operator!=(const CSlot& _Other) const
{
    if (!m_Template.IsValidHandle() || !_Other.m_Template.IsValidHandle())
        return m_Template.IsValidHandle() != _Other.m_Template.IsValidHandle();
    return m_Template != _Other.m_Template;
}

void CDeck::AddSlot(const CSlot& _Slot)
{
    if (m_Slots.size() < m_uMaxSlotCount)
        m_Slots.push_back(_Slot);
}

void CDeck::RemoveSlot(const CSlot& _Slot)
{
    uint32_t uIndex = 0;
    if (FindSlot(_Slot, &uIndex))
        m_Slots.erase(m_Slots.begin() + uIndex);
}

void CDeck::RemoveSlotAt(uint32_t _uIndex)
{
    if (_uIndex < m_Slots.size())
        m_Slots.erase(m_Slots.begin() + _uIndex);
}

bool CDeck::IsSlotInDeck(const CSlot& _Slot) const
{
    return FindSlot(_Slot);
}

bool CDeck::FindSlot(const CSlot& _Slot, uint32_t* _puIndex) const
{
    uint32_t uIndex = 0;
    while (uIndex < m_Slots.size() && m_Slots[uIndex] != _Slot)
        ++uIndex;
    if (_puIndex != nullptr)
        *_puIndex = uIndex;
    return uIndex < m_Slots.size();
}

bool CDeck::HasGenerator() const
{
    return std::any_of(m_Slots.begin(), m_Slots.end(), [](const CSlot& _Slot) {
        return CGenerator::IsGeneratorTemplate(_Slot.GetTemplate().Get());
    });
}

void CDeck::Clear()
{
    m_Slots.clear();
}

CTYXPlayer::CTYXPlayer()
{
    m_pBuildTower = std::make_unique<CBuildTower>(this);
    m_pWrench = std::make_unique<CWrench>(this);
    m_pZapper = std::make_unique<CZapper>(this);
    m_pDeck = std::make_unique<CDeck>();
    m_pCowBell = std::make_unique<CCowBell>(this);
    m_pHand = std::make_unique<CPointer>(this);
}

CTYXPlayer::~CTYXPlayer()
{
    m_pHand.reset();
    m_pBuildTower.reset();
    m_pWrench.reset();
    m_pZapper.reset();
    m_pDeck.reset();
    m_pCowBell.reset();
    m_CogCountChanged.RemoveAllSubscribers();
}

// The data files refuse cog counts the player could never be given.
static_assert(DataFile::kMostCogs + 1 == CTYXPlayer::CogLimit);

void CTYXPlayer::AddCogs(uint32_t _uCogs)
{
    // Compared before adding, so no amount can wrap past the limit.
    if (m_uCogs >= CogLimit || _uCogs >= CogLimit - m_uCogs)
        return;
    SetCogCount(m_uCogs + _uCogs);
}

void CTYXPlayer::RemoveCogs(uint32_t _uCogs)
{
    if (m_uCogs < _uCogs)
        return;
    SetCogCount(m_uCogs - _uCogs);
}

void CTYXPlayer::ResetCogs()
{
    if (m_uCogs == 0)
        return;
    // Emptied before it is told, as any other change: cogs a handler gives
    // then are kept, and the count is the one its subscribers last heard.
    SetCogCount(0);
}

void CTYXPlayer::SetCogCount(uint32_t _uCogs)
{
    const uint32_t uOld = m_uCogs;
    m_uCogs = _uCogs;
    m_CogChangesToTell.emplace_back(uOld, _uCogs);
    // A change made by a handler of this event is told once every subscriber
    // has heard this one, as it would be just after it: all of them hear
    // the changes in the order they were made, the last one being the count.
    if (m_bTellingCogs)
        return;
    m_bTellingCogs = true;
    struct SDone
    {
        CTYXPlayer& m_Player;
        ~SDone()
        {
            m_Player.m_bTellingCogs = false;
            m_Player.m_CogChangesToTell.clear();
        }
    } const Done{*this};
    // Handlers that answer every change with another would be told for
    // ever, each of their calls short: a chain of more changes than the
    // count has values has come back to a value it had, and is stopped.
    uint32_t uTold = 0;
    while (!m_CogChangesToTell.empty())
    {
        if (++uTold > CogLimit)
        {
            Base::AssertMsg(false, "m_CogChangesToTell.size() <= CogLimit",
                            "Handlers of CogCountChanged change the cogs at every change of them: the changes they "
                            "made since are not told",
                            "", 0);
            break;
        }
        const std::pair<uint32_t, uint32_t> Change = m_CogChangesToTell.front();
        m_CogChangesToTell.erase(m_CogChangesToTell.begin());
        m_CogCountChanged.Call(Change.first, Change.second);
    }
}

void CTYXPlayer::SetMap(CMap* _pMap)
{
    if (_pMap == m_pMap)
        return;
    m_pZapper->OnMapChanged();
    m_pMap = _pMap;
}

void CTYXPlayer::Update(float _fDeltaTime)
{
    m_pHand->Update(_fDeltaTime);
}

void CTYXPlayer::Reset()
{
    ClearSlots();
    m_pDeck->Clear();
    m_pHand->DropCurrentTool();
    // Closed when the play ended; the next level's play takes it again.
    m_pHand->Open();
    ResetCogs();
    // Asked while the hand changes tools (a handler of a grab leaving the
    // level), the drop waits for that change: the tools wait with it, so
    // that the one in hand is told its drop before it is put back.
    if (m_pHand->IsChangingTools())
        m_pHand->AfterToolChange([this] { ResetTools(); });
    else
        ResetTools();
}

void CTYXPlayer::ResetTools()
{
    m_pBuildTower->Reset();
    m_pWrench->Reset();
    m_pZapper->Reset();
    m_pCowBell->Reset();
    // A handler of the reset's drop or of its cogs may have taken a tool
    // again: reset, it is neither grabbed nor usable, so the hand lets go of
    // it too (no locked tool can be taken back meanwhile).
    m_pHand->DropCurrentTool();
}

bool CTYXPlayer::IsHandActive() const
{
    return m_pHand->IsActive();
}

void CTYXPlayer::ActivateHand()
{
    m_pHand->Activate();
}

void CTYXPlayer::DeactivateHand()
{
    // Off before its tool is dropped: a handler of the drop that switches
    // it on again (a level started then) is heard as if just after.
    m_pHand->Deactivate();
    m_pHand->DropCurrentTool();
}
} // namespace TD
