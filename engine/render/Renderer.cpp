#include "engine/render/Renderer.h"

#include "base/Assert.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Viewport.h"

namespace Engine
{
CRenderer::CRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen)
    : m_LogicalSize(_LogicalSize),
      m_WindowSize(_WindowSize),
      m_BackBufferSize(_WindowSize),
      m_AtlasSize(AtlasSize, AtlasSize),
      m_bFullScreen(_bFullScreen)
{
}

CRenderer::~CRenderer()
{
    // A back end that skipped Release leaves its objects to the process end:
    // the device calls that would free them are gone with it.
    BASE_ASSERT(m_Viewports.IsEmpty() && m_VertexDeclarations.IsEmpty());
}

void CRenderer::Init()
{
    m_pDefaultTarget = CreateViewport(CPixelRect{0, 0, m_WindowSize.x, m_WindowSize.y});
    m_pDefaultTarget->SetFillWindow(true);
}

void CRenderer::Release()
{
    for (CVertexDeclaration* pDeclaration : m_VertexDeclarations)
        DestroyVertexDeclaration(pDeclaration);
    m_VertexDeclarations.Clear();
    m_VertexDeclarationDescs.Clear();

    delete m_pShaderManager;
    m_pShaderManager = nullptr;

    for (CViewport* pViewport : m_Viewports)
        delete pViewport;
    m_Viewports.Clear();
    m_pDefaultTarget = nullptr;
}

void CRenderer::BeginFrame()
{
    Set2DStates();
    PrepareTargets();
    for (CViewport* pViewport : m_Viewports)
        pViewport->Reset();
}

void CRenderer::PrepareTargets()
{
    for (CViewport* pViewport : m_Viewports)
        pViewport->Clear();
    if (m_pDefaultTarget != nullptr)
        BeginTarget(m_pDefaultTarget, true, m_pDefaultTarget->GetClearColor());
}

void CRenderer::RenderTargets()
{
    for (CViewport* pViewport : m_Viewports)
    {
        BeginTarget(pViewport, false, pViewport->GetClearColor());
        pViewport->Flush();
    }
}

CViewport* CRenderer::CreateViewport(const CPixelRect& _Rect)
{
    auto* pViewport = new CViewport(GetNextTargetSlot(), this, _Rect);
    m_Viewports.Add(pViewport);
    PushBackBufferTarget();
    return pViewport;
}

CVertexDeclaration* CRenderer::GetVertexDeclaration(const CVertexDeclarationID& _declarationID) const
{
    if (!_declarationID.IsValid() || _declarationID.Get() >= m_VertexDeclarations.GetSize())
    {
        Base::Assert(false,
                     "_declarationID.IsValid() && _declarationID.Get() < m_VertexDeclarations.GetSize()",
                     "", 0);
        return nullptr;
    }
    return m_VertexDeclarations[_declarationID.Get()];
}

CVertexDeclarationID CRenderer::RegisterVertexDeclaration(const CVertexMemberList& _Members)
{
    for (size_t i = 0; i < m_VertexDeclarationDescs.GetSize(); ++i)
    {
        if (m_VertexDeclarationDescs[i] == _Members)
            return CVertexDeclarationID(static_cast<uint32_t>(i));
    }
    m_VertexDeclarations.Add(CreateVertexDeclaration(_Members));
    m_VertexDeclarationDescs.Add(_Members);
    return CVertexDeclarationID(static_cast<uint32_t>(m_VertexDeclarations.GetSize() - 1));
}

bool CRenderer::SetFullScreen(bool _bFullScreen)
{
    if (_bFullScreen != m_bFullScreen)
    {
        m_bFullScreen = _bFullScreen;
        ApplyDisplayMode();
    }
    return m_bFullScreen;
}

void CRenderer::ComputeBackBufferSize(const CUInt2& _DesktopSize, const CUInt2& _FrameExtra)
{
    const float fAspect = float(m_LogicalSize.x) / float(m_LogicalSize.y);
    if (m_bFullScreen)
    {
        m_BackBufferSize = _DesktopSize;
        return;
    }
    m_BackBufferSize = m_WindowSize;
    const int64_t iTaller = int64_t(m_WindowSize.y) + _FrameExtra.y - _DesktopSize.y;
    const int64_t iWider = int64_t(m_WindowSize.x) + _FrameExtra.x - _DesktopSize.x;
    if (iTaller >= 1)
    {
        m_BackBufferSize.y = iTaller < int64_t(m_BackBufferSize.y) ? uint32_t(m_BackBufferSize.y - iTaller) : 0u;
        m_BackBufferSize.x = static_cast<uint32_t>(float(m_BackBufferSize.y) * fAspect);
    }
    else if (iWider >= 1)
    {
        m_BackBufferSize.x = iWider < int64_t(m_BackBufferSize.x) ? uint32_t(m_BackBufferSize.x - iWider) : 0u;
        m_BackBufferSize.y = static_cast<uint32_t>(float(m_BackBufferSize.x) * (1.0f / fAspect));
    }
}

uint32_t CRenderer::GetPrimitiveCount(RenderMode::Value _Mode, uint32_t _uIndexCount)
{
    switch (_Mode)
    {
    case RenderMode::TriangleList:
        return _uIndexCount / 3;
    case RenderMode::TriangleStrip:
        return _uIndexCount >= 2 ? _uIndexCount - 2 : 0;
    case RenderMode::PointList:
        return _uIndexCount;
    case RenderMode::LineList:
        return _uIndexCount / 2;
    }
    Base::AssertMsg(false, "0", "Unkown render mode", "", 0);
    return 0;
}
} // namespace Engine
