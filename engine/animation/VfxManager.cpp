#include "engine/animation/VfxManager.h"

#include "base/Assert.h"
#include "engine/animation/Vfx.h"

namespace Engine
{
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
        CVfx* pVfx = m_VfxList[m_VfxList.GetSize() - 1];
        delete pVfx;
        // An effect that did not leave would be deleted again.
        m_VfxList.Remove(pVfx);
    }
}

void CVfxManager::AddVfx(CVfx* _pVfx)
{
    BASE_ASSERT(!m_VfxList.DoesContain(_pVfx));
    if (_pVfx != nullptr && !m_VfxList.DoesContain(_pVfx))
        m_VfxList.Add(_pVfx);
}

void CVfxManager::ReleaseVfx(CVfx* _pVfx)
{
    BASE_ASSERT(m_VfxList.DoesContain(_pVfx));
    if (!m_VfxList.DoesContain(_pVfx))
        return;
    m_VfxList.Remove(_pVfx);
    m_VfxToDestroy.Add(_pVfx);
}

void CVfxManager::RemoveVfx(CVfx* _pVfx)
{
    m_VfxList.Remove(_pVfx);
    m_VfxToDestroy.Remove(_pVfx);
}

bool CVfxManager::Update(float _fDeltaTime)
{
    if (!CActor::Update(_fDeltaTime))
        return false;
    EndUnplayable();
    DestroyReleased();
    return true;
}

void CVfxManager::EndUnplayable()
{
    // Ending moves the effect off the list: the ones to end are found first.
    // An effect's end only hands it here, it deletes no other effect.
    Base::CArray<CVfx*> Unplayable;
    for (CVfx* pVfx : m_VfxList)
        if (pVfx->IsPlaying() && pVfx->IsUnplayable())
            Unplayable.Add(pVfx);
    for (CVfx* pVfx : Unplayable)
        pVfx->EndIfUnplayable();
}

void CVfxManager::DestroyReleased()
{
    // Each deletion takes the effect off the list: work on a copy.
    const Base::CArray<CVfx*> Released = m_VfxToDestroy;
    m_VfxToDestroy.Clear();
    for (CVfx* pVfx : Released)
        delete pVfx;
}
} // namespace Engine
