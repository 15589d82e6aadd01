#include "engine/render/Renderer.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Viewport.h"
#include "engine/resources/ResourceManager.h"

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
    BASE_ASSERT(m_Viewports.IsEmpty() && m_VertexDeclarations.IsEmpty() && m_Atlases.IsEmpty());
}

void CRenderer::Init()
{
    m_pDefaultTarget = CreateViewport(CPixelRect{0, 0, m_WindowSize.x, m_WindowSize.y});
    m_pDefaultTarget->SetFillWindow(true);
    // A back end may have fitted the back buffer to a screen smaller than
    // the window asked for: the target that fills it is its size from the
    // first frame, not only once the window has been placed.
    m_pDefaultTarget->SetWindowSize(m_BackBufferSize);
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
    // Each render texture lets its material go, each atlas its texture.
    for (CRenderTexture* pTexture : m_RenderTextures)
        delete pTexture;
    m_RenderTextures.Clear();
    for (CTextureAtlas* pAtlas : m_Atlases)
        delete pAtlas;
    m_Atlases.Clear();
    m_FrameRecord.Forget();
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
    for (size_t i = 0; i < m_Atlases.GetSize(); ++i)
    {
        m_Atlases[i]->Clear();
        m_RenderTextures[i]->Clear();
    }
    for (CViewport* pViewport : m_Viewports)
        pViewport->Clear();
    // A frame that may be kept clears the window only once it is known to
    // be drawn: nothing draws there before the flush.
    if (m_pDefaultTarget != nullptr && !m_bKeepUnchangedFrames)
        BeginTarget(m_pDefaultTarget, true, m_pDefaultTarget->GetClearColor());
}

void CRenderer::SetKeepUnchangedFrames(bool _bKeep)
{
    m_bKeepUnchangedFrames = _bKeep;
    m_bFrameKept = false;
    m_FrameRecord.Forget();
}

void CRenderer::RenderTargets()
{
    m_bFrameKept = false;
    m_RedrawnAreas.clear();
    bool bPart = false;
    if (m_bKeepUnchangedFrames)
    {
        // Recorded even when a redraw is due, so the frame after it compares
        // with what is on screen.
        const CFrameRecord::Change Change = m_FrameRecord.Update(*this);
        if (Change == CFrameRecord::Change::None && !m_bRedrawRequested)
        {
            m_bFrameKept = true;
            return;
        }
        bPart = Change == CFrameRecord::Change::Part && !m_bRedrawRequested && CanRedrawPart();
        m_bRedrawRequested = false;
        if (m_pDefaultTarget != nullptr && !bPart)
            BeginTarget(m_pDefaultTarget, true, m_pDefaultTarget->GetClearColor());
    }
    // The atlases get their pictures before the viewports that show them.
    // They were emptied when the frame began, so they are drawn whole even
    // when the window is not.
    for (CRenderTexture* pTexture : m_RenderTextures)
        pTexture->FlushAimed(colorBlack());
    if (bPart)
    {
        RenderChangedAreas();
        return;
    }
    for (CViewport* pViewport : m_Viewports)
    {
        BeginTarget(pViewport, false, pViewport->GetClearColor());
        pViewport->Flush();
    }
}

void CRenderer::RenderChangedAreas()
{
    m_RedrawnAreas = m_FrameRecord.GetChangedAreas();
    for (CViewport* pViewport : m_Viewports)
        pViewport->Upload();
    // Each area from its cleared background up, with every draw that
    // reaches into it, as the whole frame would draw it there.
    for (const CPixelRect& Area : m_RedrawnAreas)
    {
        m_pDrawLimit = &Area;
        if (m_pDefaultTarget != nullptr)
            BeginTarget(m_pDefaultTarget, true, m_pDefaultTarget->GetClearColor());
        for (size_t i = 0; i < m_Viewports.GetSize(); ++i)
        {
            BeginTarget(m_Viewports[i], false, m_Viewports[i]->GetClearColor());
            m_Viewports[i]->Replay(&Area, &m_FrameRecord.GetDrawAreas(i));
        }
    }
    m_pDrawLimit = nullptr;
}

CViewport* CRenderer::CreateViewport(const CPixelRect& _Rect)
{
    auto* pViewport = new CViewport(GetNextTargetSlot(), this, _Rect);
    m_Viewports.Add(pViewport);
    PushBackBufferTarget();
    return pViewport;
}

CRenderTexture* CRenderer::CreateRenderTexture(const CPixelRect& _Rect)
{
    if (!HasResourceManager())
    {
        Base::Assert(false, "HasResourceManager()", "", 0);
        return nullptr;
    }
    CResourceManager* pManager = &GetResourceManager();
    // Sizes an atlas could never hold are settled before any atlas is
    // tried: one more atlas would otherwise be made at every request. The
    // size comes from data (a skin's bounds), so it is refused, never fatal.
    const uint32_t uWidth = _Rect.x1 - _Rect.x0;
    const uint32_t uHeight = _Rect.y1 - _Rect.y0;
    if (!CTextureAtlas::CanHold(m_AtlasSize, uWidth, uHeight))
    {
        Base::AssertMsg(false, "CTextureAtlas::CanHold(m_AtlasSize, uWidth, uHeight)",
                        "The render texture is empty or larger than an atlas can hold", "", 0);
        return nullptr;
    }

    CPixelRect Rect = _Rect;
    CTextureAtlas* pAtlas = nullptr;
    CRenderTexture* pTexture = nullptr;
    for (size_t i = 0; i < m_Atlases.GetSize() && pAtlas == nullptr; ++i)
    {
        if (m_Atlases[i]->Insert(&Rect))
        {
            pAtlas = m_Atlases[i];
            pTexture = m_RenderTextures[i];
        }
    }

    if (pAtlas == nullptr)
    {
        CTypedResourceHandle<CTexture> Texture =
            pManager->GetOrCreateTexture("Atlas" + Base::ConvertToString(uint32_t(m_Atlases.GetSize())));
        if (CTexture* pAtlasTexture = Texture.Get())
        {
            CTextureDesc Desc;
            Desc.m_Width = m_AtlasSize.x;
            Desc.m_Height = m_AtlasSize.y;
            Desc.m_Format = TextureFormat::RGBA;
            pAtlasTexture->Create(Desc, TextureUsage::RenderTarget);
        }
        pAtlas = new CTextureAtlas(Texture);
        pAtlas->Insert(&Rect);
        m_Atlases.Add(pAtlas);
        pTexture = new CRenderTexture(GetNextTargetSlot(), CTypedResourceHandle<CMaterial>(), this, Rect);
        m_RenderTextures.Add(pTexture);
        PushRenderTextureTarget(pAtlas);
    }

    // Under a back end without surfaces the slot is -1: the name shows it
    // as an unsigned number, as every name of these materials does.
    const Base::CString strName = "RenderMaterial" + Base::ConvertToString(uint32_t(pTexture->GetTargetSlot())) +
                                  "Material" + Base::ConvertToString(pAtlas->GetElementCount());
    CTypedResourceHandle<CMaterial> Material = pManager->GetNamedResource<CMaterial>(strName);
    if (CMaterial* pMaterial = Material.Get())
    {
        const float fWidth = float(m_AtlasSize.x);
        const float fHeight = float(m_AtlasSize.y);
        pMaterial->SetUVMin(CFloat2(float(Rect.x0) / fWidth, float(Rect.y0) / fHeight));
        pMaterial->SetUVMax(CFloat2(float(Rect.x1) / fWidth, float(Rect.y1) / fHeight));
        pMaterial->SetDiffuse(pAtlas->GetTexture());
    }
    pTexture->SetMaterial(Material);
    pTexture->Aim(Rect);
    pTexture->Reset();

    Maths::CTransformation Projection;
    Projection.SetOrthographic(float(m_AtlasSize.x), -float(m_AtlasSize.y), -1.0f, 1.0f);
    pTexture->SetProjectionTransformation(Projection);
    Maths::CTransformation View;
    View.SetTranslationMatrix(CFloat3(-0.5f * float(m_AtlasSize.x), -0.5f * float(m_AtlasSize.y), 0.0f));
    pTexture->SetViewTransformation(View);
    return pTexture;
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

CVertexDeclaration* CRenderer::FindVertexDeclaration(const CVertexDeclarationID& _declarationID) const
{
    if (!_declarationID.IsValid() || _declarationID.Get() >= m_VertexDeclarations.GetSize())
        return nullptr;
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

void CRenderer::FollowWindowSize(const CUInt2& _Size)
{
    if (_Size.x == 0 || _Size.y == 0 || _Size == m_BackBufferSize)
        return;
    m_BackBufferSize = _Size;
    for (CViewport* pViewport : m_Viewports)
        pViewport->SetWindowSize(m_BackBufferSize);
    RequestRedraw();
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
    if (iTaller >= 1)
    {
        m_BackBufferSize.y = iTaller < int64_t(m_BackBufferSize.y) ? uint32_t(m_BackBufferSize.y - iTaller) : 0u;
        m_BackBufferSize.x = static_cast<uint32_t>(float(m_BackBufferSize.y) * fAspect);
    }
    // Measured after the height's fit: a window too large both ways can be
    // too wide still, and would stand off the desktop's side.
    const int64_t iWider = int64_t(m_BackBufferSize.x) + _FrameExtra.x - _DesktopSize.x;
    if (iWider >= 1)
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
