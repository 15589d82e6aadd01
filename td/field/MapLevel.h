// The level a map belongs to, as the actors on the map see it: the actor
// that owns what they make, the script their script-named states run,
// whether towers freeze, and the assault that a creep made on the field
// joins. The level implements it; a map made without a level (previews,
// tests) has none.
#pragma once

namespace Base
{
class CActor;
} // namespace Base

namespace Scripting
{
class CBaseScriptProgram;
} // namespace Scripting

namespace TD
{
class CMapActor;

class IMapLevel
{
public:
    virtual ~IMapLevel() = default;

    virtual Base::CActor* AsActor() = 0;
    // Null while the level has no program.
    virtual Scripting::CBaseScriptProgram* GetCurrentProgram() const = 0;
    virtual bool IsFrostEnabled() const = 0;
    // The assault is not over while the creeps it did not send still walk;
    // nothing while no assault runs, or for an actor of another family.
    virtual void AddToCurrentAssault(CMapActor* _pCreep) = 0;
};
} // namespace TD
