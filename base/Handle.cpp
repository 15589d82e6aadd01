/*
 * Keeps the one table that turns handle ids into object addresses. Acquire fills a slot and gives
 * out its index and serial, Resolve and Release accept an id only while both still fit, and
 * Release raises the serial and queues the slot for reuse. The table never owns the objects.
 */
#include "base/Handle.h"

#include <vector>

#include "base/Assert.h"

namespace Base
{
namespace
{
struct SSlot
{
    void* m_pObject = nullptr;
    const void* m_pFamily = nullptr;
    uint32_t m_uSerial = 1;
    // Meaningful only while the slot is free: it links to the next free slot, and NoFreeSlot ends
    // the chain.
    uint32_t m_uNextFree = 0;
};

constexpr uint32_t NoFreeSlot = 0xFFFFFFFFu;

struct STable
{
    std::vector<SSlot> m_Slots;
    uint32_t m_uFirstFree = NoFreeSlot;
    size_t m_uLive = 0;
};

STable& Table()
{
    // Never destroyed: objects that outlive static destruction still give
    // their slot back.
    static auto* s_pTable = new STable();
    return *s_pTable;
}

SSlot* LiveSlot(SHandleId _Id)
{
    STable& Self = Table();
    if (_Id.IsNull() || _Id.m_uIndex >= Self.m_Slots.size())
        return nullptr;
    SSlot& Slot = Self.m_Slots[_Id.m_uIndex];
    // The pointer stays good only until the next Acquire, which may grow the vector and move the
    // slots.
    return Slot.m_pObject != nullptr && Slot.m_uSerial == _Id.m_uSerial ? &Slot : nullptr;
}
} // namespace

namespace HandleTable
{
SHandleId Acquire(void* _pObject, const void* _pFamily)
{
    STable& Self = Table();
    uint32_t uIndex = Self.m_uFirstFree;
    if (uIndex != NoFreeSlot)
        Self.m_uFirstFree = Self.m_Slots[uIndex].m_uNextFree;
    else
    {
        uIndex = static_cast<uint32_t>(Self.m_Slots.size());
        Self.m_Slots.emplace_back();
    }
    SSlot& Slot = Self.m_Slots[uIndex];
    Slot.m_pObject = _pObject;
    Slot.m_pFamily = _pFamily;
    ++Self.m_uLive;
    return SHandleId{uIndex, Slot.m_uSerial};
}

void Release(SHandleId _Id)
{
    SSlot* pSlot = LiveSlot(_Id);
    if (pSlot == nullptr)
    {
        ReportStaleHandle("Releasing a handle id that is not live");
        return;
    }
    STable& Self = Table();
    pSlot->m_pObject = nullptr;
    pSlot->m_pFamily = nullptr;
    // 0 is the null id's serial: a slot reused 2^32 times skips it.
    if (++pSlot->m_uSerial == 0)
        pSlot->m_uSerial = 1;
    // The slot released last is reused first: after {0, 1} is released, the next Acquire returns
    // {0, 2}, and the old id fails the serial test.
    pSlot->m_uNextFree = Self.m_uFirstFree;
    Self.m_uFirstFree = _Id.m_uIndex;
    --Self.m_uLive;
}

void* Resolve(SHandleId _Id, const void* _pFamily)
{
    const SSlot* pSlot = LiveSlot(_Id);
    // The family must match because CHandle casts the untyped address straight to that family's
    // base.
    return pSlot != nullptr && pSlot->m_pFamily == _pFamily ? pSlot->m_pObject : nullptr;
}

size_t GetLiveCount()
{
    return Table().m_uLive;
}
} // namespace HandleTable

void ReportStaleHandle(const char* _szWhat)
{
    AssertMsg(false, "_Handle.IsAlive()", _szWhat, "", 0);
}
} // namespace Base
