/*
 * Holds effects in two lists, one of those in use and one of those due for deletion, and pairs
 * each list with a map from effect to index so that removal needs no search. Taking an effect out
 * writes null at its index and counts a hole; CloseHoles later packs the list and renumbers the
 * map. ReleaseVfx moves an effect from the first list to the second, and Update deletes what the
 * second one holds.
 */
#include "engine/animation/VfxManager.h"

#include <utility>

#include "base/Assert.h"
#include "engine/animation/Vfx.h"

namespace Engine
{
namespace
{
using Slots = std::unordered_map<const CVfx*, size_t>;

void AddTo(Base::CArray<CVfx*>& _List, Slots& _Slots, CVfx* _pVfx)
{
    // The size before the Add is the index the new entry gets. An effect already mapped changes
    // neither the map nor the list.
    if (_Slots.try_emplace(_pVfx, _List.GetSize()).second)
        _List.Add(_pVfx);
}

bool TakeFrom(Base::CArray<CVfx*>& _List, Slots& _Slots, size_t& _uHoles, const CVfx* _pVfx)
{
    const auto oSlot = _Slots.find(_pVfx);
    if (oSlot == _Slots.end())
        return false;
    // Nulling keeps the other indices valid: taking B from A, B, C leaves A, null, C, with C still
    // at 2.
    _List[oSlot->second] = nullptr;
    _Slots.erase(oSlot);
    ++_uHoles;
    return true;
}

void CloseHoles(Base::CArray<CVfx*>& _List, Slots& _Slots, size_t& _uHoles)
{
    if (_uHoles == 0)
        return;
    _uHoles = 0;
    Base::CArray<CVfx*> Kept;
    Kept.Reserve(_List.GetSize());
    for (CVfx* pVfx : _List)
        if (pVfx != nullptr)
            Kept.Add(pVfx);
    _List = std::move(Kept);
    // The keys are already there and just get new values: A, null, C packs to A, C, and C goes
    // from 2 to 1.
    for (size_t i = 0; i < _List.GetSize(); ++i)
        _Slots[_List[i]] = i;
}
} // namespace

CVfxManager::~CVfxManager()
{
    DestroyAllVfx();
}

void CVfxManager::DestroyAllVfx()
{
    DestroyReleased();
    // Each deletion takes the effect off the list.
    while (!m_VfxList.IsEmpty())
    {
        if (CVfx* pVfx = m_VfxList[m_VfxList.GetSize() - 1])
        {
            delete pVfx;
            // An effect that did not leave would be deleted again.
            TakeFrom(m_VfxList, m_ListSlots, m_uListHoles, pVfx);
        }
        // Drops the null just made and older holes next to it. Working from the end leaves lower
        // indices unchanged.
        while (!m_VfxList.IsEmpty() && m_VfxList[m_VfxList.GetSize() - 1] == nullptr)
        {
            m_VfxList.RemoveAt(m_VfxList.GetSize() - 1);
            --m_uListHoles;
        }
    }
}

const Base::CArray<CVfx*>& CVfxManager::GetVfxList() const
{
    CloseHoles(m_VfxList, m_ListSlots, m_uListHoles);
    return m_VfxList;
}

const Base::CArray<CVfx*>& CVfxManager::GetVfxToDestroy() const
{
    CloseHoles(m_VfxToDestroy, m_DestroySlots, m_uDestroyHoles);
    return m_VfxToDestroy;
}

void CVfxManager::AddVfx(CVfx* _pVfx)
{
    ++m_uVfxLookedAt;
    const bool bListed = m_ListSlots.contains(_pVfx);
    // Reported in the words it has always had.
    Base::Assert(!bListed, "!m_VfxList.DoesContain(_pVfx)", "", 0);
    if (_pVfx != nullptr && !bListed)
        AddTo(m_VfxList, m_ListSlots, _pVfx);
}

void CVfxManager::ReleaseVfx(CVfx* _pVfx)
{
    ++m_uVfxLookedAt;
    const bool bListed = m_ListSlots.contains(_pVfx);
    Base::Assert(bListed, "m_VfxList.DoesContain(_pVfx)", "", 0);
    if (!bListed)
        return;
    TakeFrom(m_VfxList, m_ListSlots, m_uListHoles, _pVfx);
    AddTo(m_VfxToDestroy, m_DestroySlots, _pVfx);
}

void CVfxManager::RemoveVfx(CVfx* _pVfx)
{
    m_uVfxLookedAt += 2;
    TakeFrom(m_VfxList, m_ListSlots, m_uListHoles, _pVfx);
    TakeFrom(m_VfxToDestroy, m_DestroySlots, m_uDestroyHoles, _pVfx);
}

bool CVfxManager::Update(float _fDeltaTime)
{
    // When the actor update returns false, nothing is ended or deleted in this call.
    if (!CActor::Update(_fDeltaTime))
        return false;
    EndUnplayable();
    DestroyReleased();
    CloseHoles(m_VfxList, m_ListSlots, m_uListHoles);
    return true;
}

void CVfxManager::EndUnplayable()
{
    // Ending moves the effect off the list: the ones to end are found first.
    // An effect's end only hands it here, it deletes no other effect.
    Base::CArray<CVfx*> Unplayable;
    for (CVfx* pVfx : m_VfxList)
        if (pVfx != nullptr && pVfx->IsPlaying() && pVfx->IsUnplayable())
            Unplayable.Add(pVfx);
    for (CVfx* pVfx : Unplayable)
        pVfx->EndIfUnplayable();
}

void CVfxManager::DestroyReleased()
{
    // Each deletion takes the effect off the list: work on a copy.
    CloseHoles(m_VfxToDestroy, m_DestroySlots, m_uDestroyHoles);
    const Base::CArray<CVfx*> Released = std::move(m_VfxToDestroy);
    // A moved-from array need not be empty. With list and map cleared first, a RemoveVfx call
    // during the deletions finds nothing here to null.
    m_VfxToDestroy.Clear();
    m_DestroySlots.clear();
    m_uDestroyHoles = 0;
    for (CVfx* pVfx : Released)
        delete pVfx;
}
} // namespace Engine
