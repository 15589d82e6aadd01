// The one player of the game: the cogs that pay for deck elements, the slots
// the current level offers, the deck carried into the level, the four hand
// tools and the hand that holds them. The level fills it at set-up and resets
// it when it stops; between levels it keeps nothing that matters.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/Event.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/templates/ActorTemplate.h"

namespace TD
{
class CBuildTower;
class CCowBell;
class CMap;
class CPointer;
class CWrench;
class CZapper;

// One deck element offered to the player: what it builds, how it shows in
// menus and what it costs.
class CSlot
{
public:
    CSlot() = default;

    const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& GetTemplate() const { return m_Template; }
    void SetTemplate(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) { m_Template = _Template; }
    // Through the resource manager; the other fields stay.
    void SetTemplate(const Base::CFileName& _FileName);
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetPreview() const { return m_Preview; }
    void SetPreview(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Preview) { m_Preview = _Preview; }
    const Base::CString& GetName() const { return m_strName; }
    void SetName(const Base::CString& _strName) { m_strName = _strName; }
    uint32_t GetCost() const { return m_uCost; }
    void SetCost(uint32_t _uCost) { m_uCost = _uCost; }
    float GetReuseTime() const { return m_fReuseTime; }
    void SetReuseTime(float _fReuseTime) { m_fReuseTime = _fReuseTime; }
    bool IsEmtpy() const { return !m_Template.IsValidHandle(); }

    // Only the templates count; two empty slots are the same.
    bool operator!=(const CSlot& _Other) const;
    bool operator==(const CSlot& _Other) const { return !(*this != _Other); }

private:
    Engine::CTypedResourceHandle<CTDActorFromDeckTemplate> m_Template;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Preview;
    Base::CString m_strName;
    uint32_t m_uCost = 0;
    float m_fReuseTime = 0.0f;
};

// The slots the player carries into the level, bounded. Whether a generator
// tower is among them is read from the slots themselves, whoever filled or
// emptied the deck.
class CDeck
{
public:
    static constexpr uint32_t DefaultMaxSlotCount = 4;

    // Ignored once the deck holds the maximum.
    void AddSlot(const CSlot& _Slot);
    // The first slot of the same template; nothing when none.
    void RemoveSlot(const CSlot& _Slot);
    void RemoveSlotAt(uint32_t _uIndex);
    bool IsSlotInDeck(const CSlot& _Slot) const;
    // The first slot of the same template: true when there is one; the index
    // reached (the slot count when none) goes to _puIndex when given.
    bool FindSlot(const CSlot& _Slot, uint32_t* _puIndex = nullptr) const;
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Slots.size()); }
    // The index must be below the count.
    const CSlot& GetSlot(uint32_t _uIndex) const { return m_Slots.at(_uIndex); }
    bool IsEmpty() const { return m_Slots.empty(); }
    uint32_t GetMaxSlotCount() const { return m_uMaxSlotCount; }
    // Lowering it keeps the slots already in the deck.
    void SetMaxSlotCount(uint32_t _uCount) { m_uMaxSlotCount = _uCount; }
    // A slot whose template makes the generator tower.
    bool HasGenerator() const;
    void Clear();

private:
    std::vector<CSlot> m_Slots;
    uint32_t m_uMaxSlotCount = DefaultMaxSlotCount;
};

class CTYXPlayer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTYXPlayer, Base::IUncopyable)
public:
    using CogCountChangedEvent = Base::CEvent<void(uint32_t, uint32_t)>;

    // No count reaches this by AddCogs.
    static constexpr uint32_t CogLimit = 9999;

    CTYXPlayer();
    ~CTYXPlayer() override;

    uint32_t GetCogCount() const { return m_uCogs; }
    // Refused whole, without an event, when the total would reach the limit;
    // a huge amount is refused too instead of wrapping.
    void AddCogs(uint32_t _uCogs);
    // Refused whole, without an event, beyond the count.
    void RemoveCogs(uint32_t _uCogs);
    // The event first, then the count: its subscribers still read the old one.
    void ResetCogs();
    void RegisterToEventCogCountChanged(CogCountChangedEvent::Subscriber* _pS) { m_CogCountChanged.AddSubscriber(_pS); }
    void UnregisterFromEventCogCountChanged(CogCountChangedEvent::Subscriber* _pS)
    {
        m_CogCountChanged.RemoveSubscriber(_pS);
    }

    void AddSlot(const CSlot& _Slot) { m_Slots.push_back(_Slot); }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Slots.size()); }
    // The index must be below the count.
    const CSlot& GetSlot(uint32_t _uIndex) const { return m_Slots.at(_uIndex); }
    void ClearSlots() { m_Slots.clear(); }

    CZapper* GetZapperTool() const { return m_pZapper.get(); }
    CWrench* GetScrapperTool() const { return m_pWrench.get(); }
    CCowBell* GetCowBellTool() const { return m_pCowBell.get(); }
    CBuildTower* GetBuildTowerTool() const { return m_pBuildTower.get(); }
    CDeck* GetDeck() const { return m_pDeck.get(); }
    CPointer* GetPlayerHand() const { return m_pHand.get(); }

    // The field the tools act on: the current level's map, or null. The
    // level sets it before its map goes: the zapper's trail is drawn by it.
    CMap* GetMap() const { return m_pMap; }
    void SetMap(CMap* _pMap);

    // The hand, which updates the four tools.
    void Update(float _fDeltaTime);
    // At the level's stop: slots, deck, the hand's tool, cogs, then the tools
    // (build tower, wrench, zapper, cow bell), which end up locked.
    void Reset();

    // The pause puts the tool away and switches the hand off; the resume
    // switches it on again.
    bool IsHandActive() const;
    void ActivateHand();
    void DeactivateHand();

private:
    void SetCogCount(uint32_t _uCogs);
    void ResetTools();

    std::vector<CSlot> m_Slots;
    uint32_t m_uCogs = 0;
    // Changes not yet told, (old, new), while the event is being raised.
    std::vector<std::pair<uint32_t, uint32_t>> m_CogChangesToTell;
    bool m_bTellingCogs = false;
    std::unique_ptr<CZapper> m_pZapper;
    std::unique_ptr<CWrench> m_pWrench;
    std::unique_ptr<CBuildTower> m_pBuildTower;
    std::unique_ptr<CCowBell> m_pCowBell;
    std::unique_ptr<CDeck> m_pDeck;
    std::unique_ptr<CPointer> m_pHand;
    CMap* m_pMap = nullptr;
    CogCountChangedEvent m_CogCountChanged;
};
} // namespace TD
