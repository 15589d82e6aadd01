// The values a modifier may change on an object: its life, its speed. An
// object takes part by deriving IAlterable and, for each value it lets
// modifiers change, the matching interface. IAlterable is a virtual base, so
// one object can offer both values and still be handed over as one
// IAlterable; a class offering both declares its identity with both parents
// (BASE_DECLARE_TYPE2).
#pragma once

#include "base/TypeInfo.h"

namespace Game
{
class IAlterable
{
    BASE_DECLARE_ROOT_TYPE(IAlterable)
public:
    IAlterable() = default;
    virtual ~IAlterable() = default;
    IAlterable(const IAlterable&) = delete;
    IAlterable& operator=(const IAlterable&) = delete;
};

class IHasAlterableLife : public virtual IAlterable
{
    BASE_DECLARE_TYPE(IHasAlterableLife, IAlterable)
public:
    virtual float GetValue() const = 0;
    // The value before any alteration.
    virtual float GetBaseValue() const = 0;
    virtual void SetValue(float _fValue) = 0;
};

class IHasAlterableSpeed : public virtual IAlterable
{
    BASE_DECLARE_TYPE(IHasAlterableSpeed, IAlterable)
public:
    virtual float GetValue() const = 0;
    // The value before any alteration.
    virtual float GetBaseValue() const = 0;
    virtual void SetValue(float _fValue) = 0;
};

// The checked cross cast from the alterable to one of its value interfaces:
// null for null; an object without the interface is a fatal bad cast.
template <class T>
T* AlterableCast(IAlterable* _pAlterable)
{
    if (_pAlterable == nullptr)
        return nullptr;
    // The identity check comes first; the cast adjusts the pointer across
    // the virtual base.
    T* pTarget = _pAlterable->IsTypeOf(T::GetStaticType()) ? dynamic_cast<T*>(_pAlterable) : nullptr;
    if (pTarget == nullptr)
        Base::ReportBadCast();
    return pTarget;
}
} // namespace Game
