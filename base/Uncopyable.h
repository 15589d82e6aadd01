// Roots of the object model: IUncopyable for objects with identity that must
// never be copied, IManaged for shared objects that count their users.
#pragma once

#include <cstdint>

#include "base/TypeInfo.h"

namespace Base
{
class IUncopyable
{
    BASE_DECLARE_ROOT_TYPE(IUncopyable)
public:
    IUncopyable() = default;
    virtual ~IUncopyable() = default;
    IUncopyable(const IUncopyable&) = delete;
    IUncopyable& operator=(const IUncopyable&) = delete;
};

// The count only tells the owner whether the object is still in use: the object
// never deletes itself.
class IManaged : public IUncopyable
{
public:
    void AddRef();
    void RemoveRef() { --m_RefCounter; }
    bool IsStillUsed() const { return m_RefCounter != 0; }
    uint32_t GetRefCount() const { return m_RefCounter; }

protected:
    uint32_t m_RefCounter = 0;
};
} // namespace Base
