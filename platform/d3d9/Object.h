// Shared base of the device's objects (surfaces, textures, buffers,
// declarations, the device itself): counted references, the last Release
// deletes the object. A new object starts with one reference.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"

namespace Platform::D3D9
{
class CObject : public Base::IUncopyable
{
public:
    uint32_t AddRef() { return ++m_uReferences; }
    uint32_t Release();
    uint32_t GetReferenceCount() const { return m_uReferences; }

protected:
    CObject() = default;
    ~CObject() override = default;

private:
    uint32_t m_uReferences = 1;
};

// Drops a reference and clears the pointer; null is ignored.
template <class T> void SafeRelease(T*& _pObject)
{
    if (_pObject)
    {
        _pObject->Release();
        _pObject = nullptr;
    }
}
} // namespace Platform::D3D9
