// Counted references on resources. A handle designates its resource's entry in
// the resource manager's list and holds one reference while it is valid; the
// last reference dropped frees the resource through the manager at once.
// CTypedResourceHandle<T> adds a checked, cached T* for a known resource class.
#pragma once

#include <utility>

#include "base/TypeInfo.h"
#include "engine/resources/Resource.h"

namespace Engine
{
template <class T>
class CTypedResourceHandle;

class CResourceHandle
{
    BASE_DECLARE_ROOT_TYPE(CResourceHandle)
public:
    CResourceHandle() = default;
    // The manager hands out entries this way; the list's end gives an invalid handle.
    explicit CResourceHandle(CResourceIterator _oIter);
    CResourceHandle(const CResourceHandle& _Other);
    CResourceHandle& operator=(const CResourceHandle& _Other);
    // The reference moves along: the source is left invalid and the count
    // does not change.
    CResourceHandle(CResourceHandle&& _Other) noexcept;
    CResourceHandle& operator=(CResourceHandle&& _Other);
    virtual ~CResourceHandle();

    void Release();
    bool IsValidHandle() const;
    // Null, after a report, on an invalid handle.
    IResource* GetResource() const;

    // Two invalid handles compare equal; a released handle differs from a
    // valid one on the same resource.
    bool operator!=(const CResourceHandle& _Other) const;
    bool operator==(const CResourceHandle& _Other) const { return !(*this != _Other); }
    // By resource address: any stable order will do for keying containers.
    bool operator<(const CResourceHandle& _Other) const;

    template <class NewType>
    CTypedResourceHandle<NewType> Cast() const;

protected:
    // Checks the designated resource against a class id. On a mismatch the
    // report is made and the handle lets its reference go, so no handle ever
    // designates a resource of the wrong class.
    bool CheckType(Base::CTypeID _Id, const char* _szExpression);
    IResource* GetValidResource() const { return m_bValidHandle ? *m_oIter : nullptr; }

    CResourceIterator m_oIter{};
    bool m_bValidHandle = false;

    template <class U>
    friend class CTypedResourceHandle;
    // Renames and imports re-point names at a handle's entry.
    friend class CResourceManager;

private:
    static void DropReference(CResourceIterator _oIter);
};

template <class T>
class CTypedResourceHandle : public CResourceHandle
{
    BASE_DECLARE_TYPE(CTypedResourceHandle, CResourceHandle)
public:
    CTypedResourceHandle() = default;
    CTypedResourceHandle(const CTypedResourceHandle& _Other)
        : CResourceHandle(_Other), m_pResource(_Other.Get())
    {
    }
    CTypedResourceHandle(CTypedResourceHandle&& _Other) noexcept
        : CResourceHandle(std::move(_Other)), m_pResource(_Other.m_pResource)
    {
        _Other.m_pResource = nullptr;
    }
    CTypedResourceHandle(const CResourceHandle& _Other) : CResourceHandle(_Other)
    {
        Bind("!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
    }
    CTypedResourceHandle(CResourceHandle&& _Other) : CResourceHandle(std::move(_Other))
    {
        Bind("!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
    }
    // Typically from a derived template or data class to its base.
    template <class U>
    CTypedResourceHandle(const CTypedResourceHandle<U>& _handle) : CResourceHandle(_handle)
    {
        Bind("(*_handle.m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
    }
    explicit CTypedResourceHandle(CResourceIterator _oIter) : CResourceHandle(_oIter)
    {
        Bind("!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
    }

    // The source is read before the old resource goes: freeing it may
    // destroy the source, a handle the old resource held.
    CTypedResourceHandle& operator=(const CTypedResourceHandle& _Other)
    {
        T* pResource = _Other.Get();
        CResourceHandle::operator=(_Other);
        m_pResource = pResource;
        return *this;
    }
    CTypedResourceHandle& operator=(CTypedResourceHandle&& _Other)
    {
        if (&_Other == this)
            return *this;
        T* pResource = _Other.m_pResource;
        _Other.m_pResource = nullptr;
        CResourceHandle::operator=(std::move(_Other));
        m_pResource = pResource;
        return *this;
    }
    // The new content is checked, not the old one: the old one was checked
    // when it arrived.
    CTypedResourceHandle& operator=(const CResourceHandle& _Other)
    {
        CResourceHandle::operator=(_Other);
        Bind("!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
        return *this;
    }
    CTypedResourceHandle& operator=(CResourceHandle&& _Other)
    {
        CResourceHandle::operator=(std::move(_Other));
        Bind("!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())");
        return *this;
    }

    // Null whenever the handle is not valid, also after a Release called
    // through the untyped base.
    T* Get() const { return m_bValidHandle ? m_pResource : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    template <class U>
    friend class CTypedResourceHandle;
    friend class CResourceHandle;

    CTypedResourceHandle(CResourceIterator _oIter, const char* _szExpression)
        : CResourceHandle(_oIter)
    {
        Bind(_szExpression);
    }

    void Bind(const char* _szExpression)
    {
        m_pResource = CheckType(Base::CTypeInfo<T>::GetID(), _szExpression)
                          ? static_cast<T*>(*m_oIter)
                          : nullptr;
    }

    T* m_pResource = nullptr;
};

template <class NewType>
CTypedResourceHandle<NewType> CResourceHandle::Cast() const
{
    if (GetResource() == nullptr)
        return CTypedResourceHandle<NewType>();
    return CTypedResourceHandle<NewType>(
        m_oIter, "(*m_oIter)->IsTypeOf(Base::CTypeInfo<NewType>::GetID())");
}
} // namespace Engine
