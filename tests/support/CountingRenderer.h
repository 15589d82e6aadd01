// A recording back end that only counts the device calls of a flush, for
// benchmarks that measure the queue and the code in front of it.
#pragma once

#include <cstdint>

#include "tests/support/RecordingRenderer.h"

namespace Engine
{
class CCountingRenderer : public CRecordingRenderer
{
public:
    using CRecordingRenderer::CRecordingRenderer;
    void SetMaterial(CMaterial*, int32_t) override { ++m_uCalls; }
    void SetVertexBuffer(CVertexBuffer*, uint32_t, uint32_t) override { ++m_uCalls; }
    void SetVertexDeclaration(CVertexDeclaration*) override { ++m_uCalls; }
    void SetIndexBuffer(CIndexBuffer*) override { ++m_uCalls; }
    void SetTransform(const Maths::CTransformation&) override { ++m_uCalls; }
    void DrawIndexed(RenderMode::Value, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { ++m_uCalls; }
    void BeginScene() override {}
    void EndScene() override {}
    void Set2DStates() override {}
    void BeginTarget(CRenderTarget*, bool, const CColor&) override {}
    uint64_t m_uCalls = 0;
};
} // namespace Engine
