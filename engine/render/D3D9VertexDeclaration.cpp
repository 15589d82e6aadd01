/*
 * Keeps the device declaration and format code it is given next to the member list, and releases
 * the declaration when the object is destroyed.
 */
#include "engine/render/D3D9VertexDeclaration.h"

#include "platform/d3d9/VertexDeclaration.h"

namespace Engine
{
CD3D9VertexDeclaration::CD3D9VertexDeclaration(const CVertexMemberList& _Members,
                                               Platform::D3D9::CVertexDeclaration* _pDeclaration, uint32_t _uFvf)
    : CVertexDeclaration(_Members), m_pDeclaration(_pDeclaration), m_uFvf(_uFvf)
{
}

CD3D9VertexDeclaration::~CD3D9VertexDeclaration()
{
    Platform::D3D9::SafeRelease(m_pDeclaration);
}
} // namespace Engine
