// Keeps the list of live effects and deletes the ones whose animation ended
// at its next update, so an effect never goes away inside its own events.
// The owners of effects draw them; the manager only tidies up.
#pragma once

#include "base/Actor.h"
#include "base/Array.h"

namespace Engine
{
class CVfx;

class CVfxManager : public Base::CActor
{
    BASE_DECLARE_TYPE(CVfxManager, Base::CActor)
public:
    CVfxManager() = default;
    ~CVfxManager() override;
    // Deletes the released effects, then every effect still listed; both
    // lists end empty.
    void DestroyAllVfx();

    // A listed effect is reported and left where it is.
    void AddVfx(CVfx* _pVfx);
    // Moves a listed effect to the ones to delete; an unlisted one is reported.
    void ReleaseVfx(CVfx* _pVfx);
    // Takes the effect off both lists (its destructor calls it).
    void RemoveVfx(CVfx* _pVfx);

    // Ends the played effects that have nothing to play on, then deletes the
    // released ones, once the actor update ran.
    bool Update(float _fDeltaTime) override;

    const Base::CArray<CVfx*>& GetVfxList() const { return m_VfxList; }
    const Base::CArray<CVfx*>& GetVfxToDestroy() const { return m_VfxToDestroy; }

private:
    void EndUnplayable();
    void DestroyReleased();

    Base::CArray<CVfx*> m_VfxList;
    Base::CArray<CVfx*> m_VfxToDestroy;
};
} // namespace Engine
