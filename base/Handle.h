// Generational handles: how one object names another that may die first.
// Every handled object takes a slot of one table while it lives; its id is
// the slot's index with the slot's serial at that time. The serial moves on
// when the object goes, so an old id never resolves again, even when the
// slot, or the object's address, is taken by a new object of the same class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/TypeInfo.h"

namespace Base
{
struct SHandleId
{
    uint32_t m_uIndex = 0;
    // 0 only in the null id: serials of live slots start at 1.
    uint32_t m_uSerial = 0;

    bool IsNull() const { return m_uSerial == 0; }
    bool operator==(const SHandleId&) const = default;
};

namespace HandleTable
{
// _pFamily tells apart the class families sharing the table (windows,
// actors, cut-scenes...), so an id resolves only to the family asked for.
SHandleId Acquire(void* _pObject, const void* _pFamily);
// The id stops resolving at once. Releasing an id that does not resolve is
// reported and changes nothing.
void Release(SHandleId _Id);
// Null for the null id and for every id released since.
void* Resolve(SHandleId _Id, const void* _pFamily);
// Live objects, for tests and leak checks.
size_t GetLiveCount();
} // namespace HandleTable

// The base of a family's root class (TFamily): the object takes its slot
// when constructed and gives it up when destroyed. A root whose parts must
// not be reached while it is being torn down gives the slot up first thing
// in its destructor (ReleaseHandleId). A copy is a new object with its own id.
template <class TFamily>
class CHandled
{
public:
    using HandleFamily = TFamily;

    SHandleId GetHandleId() const { return m_HandleId; }
    static const void* GetFamilyTag()
    {
        static const char s_Tag = 0;
        return &s_Tag;
    }

protected:
    // The table keeps this base's address: the family's object is not built
    // yet, so it is reached from the base only when an id resolves.
    CHandled() : m_HandleId(HandleTable::Acquire(this, GetFamilyTag())) {}
    CHandled(const CHandled&) : CHandled() {}
    CHandled& operator=(const CHandled&) { return *this; }
    ~CHandled() { ReleaseHandleId(); }

    void ReleaseHandleId()
    {
        if (m_HandleId.IsNull())
            return;
        HandleTable::Release(m_HandleId);
        m_HandleId = SHandleId();
    }

private:
    SHandleId m_HandleId;
};

// A typed, non-owning reference: Get answers the object while it lives and
// is of class T, null otherwise.
template <class T>
class CHandle
{
public:
    using Family = typename T::HandleFamily;

    CHandle() = default;
    explicit CHandle(const T* _pObject) : m_Id(_pObject != nullptr ? _pObject->GetHandleId() : SHandleId()) {}
    // An id from elsewhere (a script, a save of this run); of another class
    // it resolves to null.
    static CHandle FromId(SHandleId _Id)
    {
        CHandle Handle;
        Handle.m_Id = _Id;
        return Handle;
    }

    T* Get() const
    {
        auto* pHandled = static_cast<CHandled<Family>*>(HandleTable::Resolve(m_Id, CHandled<Family>::GetFamilyTag()));
        if (pHandled == nullptr)
            return nullptr;
        Family* pRoot = static_cast<Family*>(pHandled);
        if constexpr (std::is_same_v<T, Family>)
            return pRoot;
        else
            return DynamicCast<T>(pRoot);
    }
    T* operator->() const { return Get(); }
    bool IsAlive() const { return Get() != nullptr; }
    SHandleId GetId() const { return m_Id; }
    bool IsNull() const { return m_Id.IsNull(); }
    void Reset() { m_Id = SHandleId(); }
    bool operator==(const CHandle&) const = default;

private:
    SHandleId m_Id;
};

// Reported once for a handle whose object is already gone (destroyed twice,
// or never there): nothing is destroyed then.
void ReportStaleHandle(const char* _szWhat);

// Destroys the object the handle names with _Destroy (its family's way:
// a parent's DestroyChildActor, DestroyWindow...) and empties the handle.
// A stale or null handle is reported and nothing is freed, so two holders
// destroying the same object cannot free it twice.
template <class T, class F>
bool DestroyThroughHandle(CHandle<T>& _Handle, F&& _Destroy)
{
    T* pObject = _Handle.Get();
    _Handle.Reset();
    if (pObject == nullptr)
    {
        ReportStaleHandle("Destroying an object through a handle to an object already gone");
        return false;
    }
    _Destroy(pObject);
    return true;
}
} // namespace Base
