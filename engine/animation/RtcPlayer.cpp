#include "engine/animation/RtcPlayer.h"

#include <vector>

#include "base/Assert.h"
#include "base/FileName.h"
#include "engine/animation/Rtc.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
CRtcPlayer::CRtcPlayer()
{
    Activate();
}

CRtcPlayer::~CRtcPlayer()
{
    DestroyAllRtc();
    // Nothing can be inside its callbacks once the player itself goes.
    for (CRtc* pRtc : m_RtcToDestroy)
        delete pRtc;
    m_RtcToDestroy.Clear();
}

CRtc* CRtcPlayer::CreateRtcFromFile(const Base::CFileName& _FileName)
{
    if (!_FileName.IsValid())
        return nullptr;
    // The manager refuses names outside the data folder; the typed handle
    // refuses a file of another type.
    const CTypedResourceHandle<CRtcData> Data(GetResourceManager().LoadResource(_FileName));
    if (!Data.IsValidHandle())
        return nullptr;
    return CreateRtc(Data);
}

CRtc* CRtcPlayer::CreateRtc(const CTypedResourceHandle<CRtcData>& _Data)
{
    CRtc* pRtc = new CRtc(_Data);
    m_RtcList.Add(pRtc);
    return pRtc;
}

void CRtcPlayer::DestroyRtc(CRtc* _pRtc)
{
    if (_pRtc == nullptr || !m_RtcList.DoesContain(_pRtc))
        return;
    m_RtcList.Remove(_pRtc);
    BASE_ASSERT(!m_RtcToDestroy.DoesContain(_pRtc));
    if (!m_RtcToDestroy.DoesContain(_pRtc))
        m_RtcToDestroy.Add(_pRtc);
}

void CRtcPlayer::DestroyAllRtc()
{
    const Base::CArray<CRtc*> Listed = m_RtcList;
    m_RtcList.Clear();
    for (CRtc* pRtc : Listed)
        m_RtcToDestroy.Add(pRtc);
    DestroyReleased();
}

bool CRtcPlayer::Update(float _fDeltaTime)
{
    if (!CActor::Update(_fDeltaTime))
        return false;
    EndUnplayable();
    DestroyReleased();
    return true;
}

void CRtcPlayer::EndUnplayable()
{
    // By handle: an end handler may let any cut-scene go, and the player
    // free it at once.
    std::vector<Base::CHandle<CRtc>> Unplayable;
    for (CRtc* pRtc : m_RtcList)
        if (pRtc->IsPlaying() && pRtc->IsUnplayable())
            Unplayable.emplace_back(pRtc);
    for (const Base::CHandle<CRtc>& Rtc : Unplayable)
        if (CRtc* pRtc = Rtc.Get(); pRtc != nullptr && m_RtcList.DoesContain(pRtc))
            pRtc->EndIfUnplayable();
}

void CRtcPlayer::DestroyReleased()
{
    // Deleting one cut-scene may not delete another, but a busy one stays
    // for the next update.
    const Base::CArray<CRtc*> Released = m_RtcToDestroy;
    m_RtcToDestroy.Clear();
    for (CRtc* pRtc : Released)
    {
        if (pRtc->IsBusy())
            m_RtcToDestroy.Add(pRtc);
        else
            delete pRtc;
    }
}
} // namespace Engine
