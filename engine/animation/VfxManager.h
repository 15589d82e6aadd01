// Keeps the list of live effects and deletes the ones whose animation ended
// at its next update, so an effect never goes away inside its own events.
// The owners of effects draw them; the manager only tidies up.
#pragma once

#include <cstdint>
#include <unordered_map>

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

    const Base::CArray<CVfx*>& GetVfxList() const;
    const Base::CArray<CVfx*>& GetVfxToDestroy() const;
    // The entries of its lists looked at to find an effect, since it was made.
    uint64_t GetVfxLookedAt() const { return m_uVfxLookedAt; }

private:
    void EndUnplayable();
    void DestroyReleased();

    // Each effect's place in each list is kept, as many may end in one
    // frame; one taken off leaves a hole (null), closed at the next update
    // or read.
    using Slots = std::unordered_map<const CVfx*, size_t>;
    mutable Base::CArray<CVfx*> m_VfxList;
    mutable Base::CArray<CVfx*> m_VfxToDestroy;
    mutable Slots m_ListSlots;
    mutable Slots m_DestroySlots;
    mutable size_t m_uListHoles = 0;
    mutable size_t m_uDestroyHoles = 0;
    uint64_t m_uVfxLookedAt = 0;
};
} // namespace Engine
