/*
 * Keeps a resource's reference count in step with the valid handles that designate it. Copies add
 * a reference, moves carry it along, and a lost one goes through DropReference, which gives the
 * list entry back to the manager once the resource is no longer used. The iterator means something
 * only while m_bValidHandle is set, so the flag is tested before the entry is touched.
 */
#include "engine/resources/ResourceHandle.h"

#include <functional>

#include "base/Assert.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
CResourceHandle::CResourceHandle(CResourceIterator _oIter) : m_oIter(_oIter)
{
    if (GetResourceManager().IsListEnd(_oIter))
        return;
    m_bValidHandle = true;
    (*m_oIter)->AddRef();
}

CResourceHandle::CResourceHandle(const CResourceHandle& _Other)
    : m_oIter(_Other.m_oIter), m_bValidHandle(_Other.m_bValidHandle)
{
    if (m_bValidHandle)
        (*m_oIter)->AddRef();
}

CResourceHandle& CResourceHandle::operator=(const CResourceHandle& _Other)
{
    // The new reference is taken before the old one goes, so assigning a
    // handle to itself never frees its resource.
    const CResourceIterator oOldIter = m_oIter;
    const bool bOldValid = m_bValidHandle;
    m_oIter = _Other.m_oIter;
    m_bValidHandle = _Other.m_bValidHandle;
    // Assigning a handle to itself with a count of 1 makes it 2 here, and the drop below brings it
    // back to 1.
    if (m_bValidHandle)
        (*m_oIter)->AddRef();
    if (bOldValid)
        DropReference(oOldIter);
    return *this;
}

CResourceHandle::CResourceHandle(CResourceHandle&& _Other) noexcept
    : m_oIter(_Other.m_oIter), m_bValidHandle(_Other.m_bValidHandle)
{
    // With the flag cleared, the source's destructor drops nothing, so the one reference is given
    // up once, by this handle.
    _Other.m_bValidHandle = false;
}

CResourceHandle& CResourceHandle::operator=(CResourceHandle&& _Other)
{
    // Without this test a self-move would clear its own flag below and then drop the reference,
    // leaving the handle empty.
    if (&_Other == this)
        return *this;
    const CResourceIterator oOldIter = m_oIter;
    const bool bOldValid = m_bValidHandle;
    m_oIter = _Other.m_oIter;
    m_bValidHandle = _Other.m_bValidHandle;
    _Other.m_bValidHandle = false;
    // Last: freeing the old resource may re-enter this handle's owner.
    if (bOldValid)
        DropReference(oOldIter);
    return *this;
}

CResourceHandle::~CResourceHandle()
{
    Release();
}

void CResourceHandle::Release()
{
    if (!m_bValidHandle)
        return;
    // Reset first: freeing the resource may re-enter this handle's owner.
    m_bValidHandle = false;
    DropReference(m_oIter);
}

void CResourceHandle::DropReference(CResourceIterator _oIter)
{
    IResource* pResource = *_oIter;
    pResource->RemoveRef();
    if (pResource->IsStillUsed())
        return;
    GetResourceManager().ReleaseResource(_oIter);
}

bool CResourceHandle::IsValidHandle() const
{
    return m_bValidHandle && (*m_oIter)->IsStillUsed();
}

IResource* CResourceHandle::GetResource() const
{
    BASE_ASSERT(m_bValidHandle);
    return GetValidResource();
}

bool CResourceHandle::operator!=(const CResourceHandle& _Other) const
{
    if (m_bValidHandle != _Other.m_bValidHandle)
        return true;
    // Both flags are equal here, so iterators are compared only when both handles are valid.
    return m_bValidHandle && m_oIter != _Other.m_oIter;
}

bool CResourceHandle::operator<(const CResourceHandle& _Other) const
{
    BASE_ASSERT(m_bValidHandle && _Other.m_bValidHandle);
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // operator does not promise.
    return std::less<const IResource*>()(GetValidResource(), _Other.GetValidResource());
}

bool CResourceHandle::CheckType(Base::CTypeID _Id, const char* _szExpression)
{
    // An empty handle is no mismatch: it gives false without a report, and Bind then stores null.
    if (!m_bValidHandle)
        return false;
    if ((*m_oIter)->IsTypeOf(_Id))
        return true;
    Base::AssertMsg(false, _szExpression, "Invalid handle cast", "", 0);
    Release();
    return false;
}
} // namespace Engine
