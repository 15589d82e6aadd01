// Creates cut-scenes from data or files and deletes the ended or released
// ones at its next update, never inside their own events.
#pragma once

#include "base/Actor.h"
#include "base/Array.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/RtcData.h"

namespace Base
{
class CFileName;
} // namespace Base

namespace Engine
{
class CRtc;

class CRtcPlayer : public Base::CActor
{
    BASE_DECLARE_TYPE(CRtcPlayer, Base::CActor)
public:
    // Active from the start.
    CRtcPlayer();
    ~CRtcPlayer() override;

    // Null for an invalid or refused file name, or a file that is not a
    // cut-scene.
    CRtc* CreateRtcFromFile(const Base::CFileName& _FileName);
    CRtc* CreateRtc(const CTypedResourceHandle<CRtcData>& _Data);
    // Deleted at the next update; null and unknown cut-scenes are ignored.
    void DestroyRtc(CRtc* _pRtc);
    // Deletes every cut-scene at once, except one inside its own callbacks,
    // which waits for the next update.
    void DestroyAllRtc();

    bool Update(float _fDeltaTime) override;

    const Base::CArray<CRtc*>& GetRtcList() const { return m_RtcList; }
    const Base::CArray<CRtc*>& GetRtcToDestroy() const { return m_RtcToDestroy; }

private:
    // Ends each playing cut-scene whose files failed to load.
    void EndUnplayable();
    void DestroyReleased();

    Base::CArray<CRtc*> m_RtcList;
    Base::CArray<CRtc*> m_RtcToDestroy;
};
} // namespace Engine
