// A registered vertex layout on the Direct3D 9 device: the device's
// declaration built from the members, and the flexible vertex-format code the
// same members describe.
#pragma once

#include <cstdint>

#include "engine/render/VertexDeclaration.h"

namespace Platform::D3D9
{
class CVertexDeclaration;
}

namespace Engine
{
class CD3D9VertexDeclaration : public CVertexDeclaration
{
    BASE_DECLARE_TYPE(CD3D9VertexDeclaration, CVertexDeclaration)
public:
    // Takes over the reference the device handed out.
    CD3D9VertexDeclaration(const CVertexMemberList& _Members, Platform::D3D9::CVertexDeclaration* _pDeclaration,
                           uint32_t _uFvf);
    ~CD3D9VertexDeclaration() override;

    Platform::D3D9::CVertexDeclaration* GetDeviceDeclaration() const { return m_pDeclaration; }
    uint32_t GetFvf() const { return m_uFvf; }

private:
    Platform::D3D9::CVertexDeclaration* m_pDeclaration;
    uint32_t m_uFvf;
};
} // namespace Engine
