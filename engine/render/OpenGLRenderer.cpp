#include "engine/render/OpenGLRenderer.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/render/Material.h"
#include "engine/render/OpenGLGeometryBuffer.h"
#include "engine/render/OpenGLTexture.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Viewport.h"
#include "platform/d3d9/WindowPlacement.h"
#include "platform/gl/Api.h"
#include "platform/gl/Context.h"

namespace Engine
{
namespace GL = Platform::GL;
namespace V = Platform::GL::Value;

namespace
{
const GL::CFunctions& Gl()
{
    return GL::Functions();
}

void AssertNoGlError()
{
    if (Gl().GetError() != V::NoError)
        Base::Assert(false, "error == GL_NO_ERROR", "", 0);
}

const void* Offset(int64_t _iBytes)
{
    return reinterpret_cast<const void*>(static_cast<intptr_t>(_iBytes));
}
} // namespace

COpenGLRenderer::COpenGLRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen)
    : CRenderer(_LogicalSize, _WindowSize, _bFullScreen)
{
}

COpenGLRenderer::~COpenGLRenderer()
{
    Release();
}

void COpenGLRenderer::Release()
{
    CRenderer::Release();
    ReleaseTargetSlots();
}

void COpenGLRenderer::ReleaseTargetSlots()
{
    for (CTargetSlot& Slot : m_TargetSlots)
    {
        if (Slot.m_Framebuffer != 0 && Gl().m_bContextAlive)
            Gl().DeleteFramebuffers(1, &Slot.m_Framebuffer);
    }
    m_TargetSlots.clear();
}

void COpenGLRenderer::InitStates()
{
    Gl().Disable(V::Lighting);
    Gl().Disable(V::CullFace);
    Gl().TexEnvi(V::TextureEnv, V::TextureEnvMode, GL::Int(V::Modulate));
    Gl().PixelStorei(V::UnpackAlignment, 1);
    Gl().PixelStorei(V::PackAlignment, 1);
    AssertNoGlError();
}

CTexture* COpenGLRenderer::CreateTexture()
{
    return new COpenGLTexture();
}

void COpenGLRenderer::DestroyTexture(CTexture* _pTexture)
{
    if (_pTexture == nullptr)
        return;
    COpenGLTexture* pTexture = Base::DynamicCast<COpenGLTexture>(_pTexture, true);
    for (CTargetSlot& Slot : m_TargetSlots)
    {
        if (Slot.m_pTexture == pTexture && pTexture != nullptr)
        {
            // The slot falls back to the window rather than keep a
            // framebuffer on a texture name that may be given out again.
            if (Slot.m_Framebuffer != 0 && Gl().m_bContextAlive)
                Gl().DeleteFramebuffers(1, &Slot.m_Framebuffer);
            Slot = CTargetSlot();
        }
    }
    delete pTexture;
}

CTextureData* COpenGLRenderer::CreateTextureData()
{
    return new COpenGLTextureData();
}

void COpenGLRenderer::DestroyTextureData(CTextureData* _pData)
{
    delete _pData;
}

void COpenGLRenderer::DestroyVertexShader(CLibShaderWrap* /*_pShader*/) {}
void COpenGLRenderer::DestroyPixelShader(CLibShaderWrap* /*_pShader*/) {}

CVertexBuffer* COpenGLRenderer::CreateVertexBuffer(uint32_t _uSize)
{
    return new COpenGLVertexBuffer(_uSize);
}

void COpenGLRenderer::DestroyVertexBuffer(CVertexBuffer* _pBuffer)
{
    if (_pBuffer == m_pVertexBuffer)
        m_pVertexBuffer = nullptr;
    delete _pBuffer;
}

CIndexBuffer* COpenGLRenderer::CreateIndexBuffer(uint32_t _uSize)
{
    return new COpenGLIndexBuffer(_uSize);
}

void COpenGLRenderer::DestroyIndexBuffer(CIndexBuffer* _pBuffer)
{
    if (_pBuffer == m_pIndexBuffer)
        m_pIndexBuffer = nullptr;
    delete _pBuffer;
}

void COpenGLRenderer::DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    delete _pDeclaration;
}

void COpenGLRenderer::SetMaterial(CMaterial* _pMaterial, int32_t _Flags)
{
    if (_pMaterial != nullptr && _pMaterial->IsValid())
    {
        Gl().Enable(V::Texture2D);
        m_bUseTexture = true;
        if ((_Flags & MaterialFlagAdditive) != 0)
            Gl().BlendFunc(V::One, V::One);
        else if ((_Flags & MaterialFlagAdditiveAlpha) != 0)
            Gl().BlendFunc(V::SrcAlpha, V::One);
        else
            Gl().BlendFunc(V::SrcAlpha, V::OneMinusSrcAlpha);
        SetTexture(_pMaterial->GetDiffuse().Get(), 0);
        // After the bind, so the filters reach the material's own texture
        // and not the one bound before.
        Gl().TexParameteri(V::Texture2D, V::TextureMagFilter, GL::Int(V::Linear));
        Gl().TexParameteri(V::Texture2D, V::TextureMinFilter, GL::Int(V::Linear));
    }
    else
    {
        Gl().Disable(V::Texture2D);
        m_bUseTexture = false;
    }
    AssertNoGlError();
}

void COpenGLRenderer::SetTexture(CTexture* _pTexture, uint32_t /*_uStage*/)
{
    COpenGLTexture* pTexture = _pTexture != nullptr ? Base::DynamicCast<COpenGLTexture>(_pTexture, true) : nullptr;
    const uint32_t uName = pTexture != nullptr && pTexture->GetName() != COpenGLTexture::NoName ? pTexture->GetName()
                                                                                                 : 0;
    GL::Int iBound = 0;
    Gl().GetIntegerv(V::TextureBinding2D, &iBound);
    if (uint32_t(iBound) != uName)
        Gl().BindTexture(V::Texture2D, uName);
    AssertNoGlError();
}

void COpenGLRenderer::SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t /*_uOffset*/, uint32_t _uStride)
{
    m_pVertexBuffer = _pBuffer;
    m_Stride = int32_t(_uStride);
}

void COpenGLRenderer::SetVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    m_bUseColor = false;
    m_bUseTexture = false;
    if (_pDeclaration == nullptr)
        return;
    const CVertexMemberList& Members = _pDeclaration->GetMembers();
    for (size_t i = 0; i < Members.GetSize(); ++i)
    {
        switch (Members[i].m_Usage)
        {
        case VertexMemberUsage::Color:
            m_ColorOffset = Members[i].m_Offset;
            m_bUseColor = true;
            break;
        case VertexMemberUsage::TexCoord:
            m_UVOffset = Members[i].m_Offset;
            m_bUseTexture = true;
            break;
        case VertexMemberUsage::Position:
            m_PositionOffset = Members[i].m_Offset;
            break;
        default:
            break;
        }
    }
}

void COpenGLRenderer::SetIndexBuffer(CIndexBuffer* _pBuffer)
{
    m_pIndexBuffer = _pBuffer;
}

void COpenGLRenderer::SetTransform(const Maths::CTransformation& _Matrix)
{
    Gl().MatrixMode(V::Projection);
    Gl().LoadMatrixf(m_afClipFix);
    Gl().MatrixMode(V::ModelView);
    Gl().LoadIdentity();
    // Row-vector matrices stored row by row are the column-major transpose
    // GL multiplies column vectors with.
    float afMatrix[16];
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            afMatrix[r * 4 + c] = _Matrix.Get(r, c);
    Gl().MultMatrixf(afMatrix);
    AssertNoGlError();
}

void COpenGLRenderer::DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t /*_uMinIndex*/,
                                  uint32_t /*_uVertexCount*/, uint32_t _uStartIndex, uint32_t _uIndexCount)
{
    GL::Enum Primitive = V::Points;
    switch (_Mode)
    {
    case RenderMode::TriangleList:
        Primitive = V::Triangles;
        break;
    case RenderMode::TriangleStrip:
        Primitive = V::TriangleStrip;
        break;
    case RenderMode::PointList:
        Primitive = V::Points;
        break;
    case RenderMode::LineList:
        Primitive = V::Lines;
        break;
    default:
        Base::AssertMsg(false, "0", "Unkown render mode", "", 0);
        break;
    }
    auto* pVertices = Base::DynamicCast<COpenGLVertexBuffer>(m_pVertexBuffer, true);
    auto* pIndices = Base::DynamicCast<COpenGLIndexBuffer>(m_pIndexBuffer, true);
    if (pVertices == nullptr || pIndices == nullptr)
        return;
    Gl().GetError();
    AssertNoGlError();
    Gl().BindBufferARB(V::ArrayBuffer, pVertices->GetBufferName());
    Gl().BindBufferARB(V::ElementArrayBuffer, pIndices->GetBufferName());
    AssertNoGlError();

    const int64_t iBase = int64_t(_iBaseVertex) * m_Stride;
    // An array this draw does not feed is switched off: left on, it would
    // read an earlier draw's buffer past its end.
    if (m_bUseColor)
    {
        Gl().EnableClientState(V::ColorArray);
        // The colour's bytes lie as blue, green, red, alpha.
        Gl().ColorPointer(GL::Int(V::Bgra), V::UnsignedByte, m_Stride, Offset(iBase + m_ColorOffset));
        AssertNoGlError();
    }
    else
    {
        Gl().DisableClientState(V::ColorArray);
        Base::Assert(false, "m_bUseColor", "", 0);
    }
    if (m_bUseTexture)
    {
        Gl().EnableClientState(V::TextureCoordArray);
        Gl().TexCoordPointer(2, V::FloatType, m_Stride, Offset(iBase + m_UVOffset));
        AssertNoGlError();
    }
    else
    {
        Gl().DisableClientState(V::TextureCoordArray);
    }
    Gl().EnableClientState(V::VertexArray);
    Gl().VertexPointer(3, V::FloatType, m_Stride, Offset(iBase + m_PositionOffset));
    Gl().DrawElements(Primitive, GL::Sizei(_uIndexCount), V::UnsignedShort, Offset(int64_t(_uStartIndex) * 2));
    AssertNoGlError();
}

void COpenGLRenderer::BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color)
{
    const int32_t iSlot = _pTarget->GetTargetSlot();
    const CTargetSlot* pSlot =
        iSlot >= 0 && size_t(iSlot) < m_TargetSlots.size() ? &m_TargetSlots[size_t(iSlot)] : nullptr;
    const CUInt2& Position = _pTarget->GetPosition();
    const CUInt2& Size = _pTarget->GetSize();
    const CRenderTexture* pRenderTexture = Base::DynamicCast<CRenderTexture>(_pTarget);

    float fWidth = 1.0f;
    float fHeight = 1.0f;
    float fFlip = 1.0f;
    if (pSlot != nullptr && pSlot->m_Framebuffer != 0 && pRenderTexture != nullptr && pSlot->m_pTexture != nullptr)
    {
        // Drawn into the atlas: the projection spans the whole texture and
        // the scissor keeps the frame's rectangles; texture rows run top
        // first, as the materials' coordinates expect.
        Gl().BindFramebuffer(V::Framebuffer, pSlot->m_Framebuffer);
        const CTextureDesc& Desc = pSlot->m_pTexture->GetDesc();
        fWidth = float(Desc.m_Width);
        fHeight = float(Desc.m_Height);
        fFlip = -1.0f;
        Gl().Viewport(0, 0, GL::Sizei(Desc.m_Width), GL::Sizei(Desc.m_Height));
        const CPixelRect& Area = pRenderTexture->GetDrawnArea();
        Gl().Enable(V::ScissorTest);
        Gl().Scissor(GL::Int(Area.x0), GL::Int(Area.y0), GL::Sizei(Area.x1 - Area.x0), GL::Sizei(Area.y1 - Area.y0));
    }
    else
    {
        if (Gl().HasFramebufferObjects())
            Gl().BindFramebuffer(V::Framebuffer, 0);
        // GL counts window rows from the bottom.
        const GL::Int iY = GL::Int(m_BackBufferSize.y) - GL::Int(Position.y + Size.y);
        Gl().Viewport(GL::Int(Position.x), iY, GL::Sizei(Size.x), GL::Sizei(Size.y));
        fWidth = float(Size.x != 0 ? Size.x : 1);
        fHeight = float(Size.y != 0 ? Size.y : 1);
        if (const CPixelRect* pLimit = GetDrawLimit())
        {
            // A frame drawn in parts: the clear and the draws stay inside
            // the part at hand.
            const uint32_t x0 = std::max(pLimit->x0, Position.x), y0 = std::max(pLimit->y0, Position.y);
            const uint32_t x1 = std::max(std::min(pLimit->x1, Position.x + Size.x), x0);
            const uint32_t y1 = std::max(std::min(pLimit->y1, Position.y + Size.y), y0);
            Gl().Enable(V::ScissorTest);
            Gl().Scissor(GL::Int(x0), GL::Int(m_BackBufferSize.y) - GL::Int(y1), GL::Sizei(x1 - x0),
                         GL::Sizei(y1 - y0));
        }
        else if (_bClear)
        {
            Gl().Enable(V::ScissorTest);
            Gl().Scissor(GL::Int(Position.x), iY, GL::Sizei(Size.x), GL::Sizei(Size.y));
        }
        else
        {
            Gl().Disable(V::ScissorTest);
        }
    }
    // Half a pixel right and down puts the pixel centres where Direct3D
    // has them; a 256th less keeps edges off the centres, so rows and columns
    // on an edge fall as Direct3D's top-left rule takes them whatever rule
    // the driver has.
    constexpr float fShift = 2.0f * (0.5f - 1.0f / 256.0f);
    m_afClipFix[5] = fFlip;
    m_afClipFix[10] = 2.0f;
    m_afClipFix[12] = fShift / fWidth;
    m_afClipFix[13] = -fFlip * fShift / fHeight;
    m_afClipFix[14] = -1.0f;
    Gl().ClearColor(_Color.r, _Color.g, _Color.b, _Color.a);
    AssertNoGlError();
    if (_bClear)
    {
        Gl().Clear(V::ColorBufferBit | V::DepthBufferBit | V::StencilBufferBit);
        AssertNoGlError();
        if (pRenderTexture == nullptr && GetDrawLimit() == nullptr)
            Gl().Disable(V::ScissorTest);
    }
}

void COpenGLRenderer::Set2DStates()
{
    if (Gl().GetError() != V::NoError)
        Base::Assert(false, "error == GL_NO_ERROR", "", 0);
    Gl().Disable(V::DepthTest);
    Gl().Enable(V::Blend);
    Gl().BlendFunc(V::SrcAlpha, V::OneMinusSrcAlpha);
    Gl().EnableClientState(V::VertexArray);
    AssertNoGlError();
}

int32_t COpenGLRenderer::GetNextTargetSlot()
{
    if (!Gl().HasFramebufferObjects())
        return -1;
    return int32_t(m_TargetSlots.size());
}

void COpenGLRenderer::PushBackBufferTarget()
{
    if (Gl().HasFramebufferObjects())
        m_TargetSlots.push_back(CTargetSlot());
}

void COpenGLRenderer::PushRenderTextureTarget(CTextureAtlas* _pAtlas)
{
    if (!Gl().HasFramebufferObjects())
        return;
    CTargetSlot Slot;
    Slot.m_pTexture = _pAtlas != nullptr ? Base::DynamicCast<COpenGLTexture>(_pAtlas->GetTexture().Get()) : nullptr;
    if (Slot.m_pTexture != nullptr && Slot.m_pTexture->GetName() != COpenGLTexture::NoName)
    {
        Gl().GenFramebuffers(1, &Slot.m_Framebuffer);
        Gl().BindFramebuffer(V::Framebuffer, Slot.m_Framebuffer);
        Gl().FramebufferTexture2D(V::Framebuffer, V::ColorAttachment0, V::Texture2D, Slot.m_pTexture->GetName(), 0);
        if (Gl().CheckFramebufferStatus(V::Framebuffer) != V::FramebufferComplete)
        {
            // The render texture then draws into the window, as it would
            // without framebuffer objects.
            Base::Assert(false, "status == GL_FRAMEBUFFER_COMPLETE", "", 0);
            Gl().DeleteFramebuffers(1, &Slot.m_Framebuffer);
            Slot = CTargetSlot();
        }
        Gl().BindFramebuffer(V::Framebuffer, 0);
        AssertNoGlError();
    }
    m_TargetSlots.push_back(Slot);
}

CVertexDeclaration* COpenGLRenderer::CreateVertexDeclaration(const CVertexMemberList& _Members)
{
    return new CVertexDeclaration(_Members);
}

std::vector<uint8_t> COpenGLRenderer::ReadBackBuffer() const
{
    const uint32_t uWidth = m_BackBufferSize.x;
    const uint32_t uHeight = m_BackBufferSize.y;
    std::vector<uint8_t> Rows(size_t(uWidth) * uHeight * 4);
    if (Rows.empty())
        return Rows;
    if (Gl().HasFramebufferObjects())
        Gl().BindFramebuffer(V::Framebuffer, 0);
    Gl().PixelStorei(V::PackAlignment, 1);
    Gl().ReadPixels(0, 0, GL::Sizei(uWidth), GL::Sizei(uHeight), V::Rgba, V::UnsignedByte, Rows.data());
    AssertNoGlError();
    // GL reads the bottom row first.
    std::vector<uint8_t> Result(Rows.size());
    const size_t uRowBytes = size_t(uWidth) * 4;
    for (uint32_t y = 0; y < uHeight; ++y)
        std::copy_n(Rows.begin() + ptrdiff_t((uHeight - 1 - y) * uRowBytes), uRowBytes,
                    Result.begin() + ptrdiff_t(y * uRowBytes));
    return Result;
}

CWOpenGLRenderer::CWOpenGLRenderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize,
                                   bool _bFullScreen, ProcLoader _pLoader)
    : COpenGLRenderer(_LogicalSize, _WindowSize, _bFullScreen), m_hWnd(_hWnd)
{
    Base::Assert(m_hWnd != nullptr, "m_DC", "", 0);
    ComputeDisplayMode();

    std::string strError;
    m_RC = GL::CContext::Create(m_hWnd, strError);
    if (m_RC == nullptr)
    {
        const Base::CString strMessage = "Error: " + Base::CString(strError.c_str());
        Base::AssertMsg(false, "m_RC", strMessage.c_str(), "", 0);
        // A renderer without a context cannot draw at all: start-up takes
        // the default renderer instead.
        throw Base::CException("m_RC", "OpenGL context cannot be created: " + Base::CString(strError.c_str()));
    }
    m_RC->MakeCurrent();
    ApplySwapInterval();

    GL::CFunctions& Functions = GL::Functions();
    Functions = GL::CFunctions();
    const std::vector<std::string> Missing = Functions.Load(_pLoader);
    if (!Missing.empty())
    {
        const bool bBuffers = Functions.HasBufferObjects();
        std::string strNames;
        for (const std::string& strName : Missing)
            strNames += " " + strName;
        Base::CLogger::GetInstance().Log(("Missing OpenGL entry points:" + strNames).c_str(),
                                         Base::LogLevel::Warning);
        DestroyContext();
        if (!bBuffers)
            throw Base::CException("glBindBuffer && glGenBuffers && glBufferData && glDeleteBuffers && "
                                   "glGetBufferSubData",
                                   "Incompatible OpenGL version, try to update your graphic drivers or launch with "
                                   "DirectX renderer");
        throw Base::CException("OpenGL 1.1", "Incompatible OpenGL version, try to update your graphic drivers or "
                                             "launch with DirectX renderer");
    }
    Functions.m_bContextAlive = true;
    InitStates();
}

CWOpenGLRenderer::~CWOpenGLRenderer()
{
    // Every GL object goes while the context still exists.
    Release();
    DestroyContext();
}

void CWOpenGLRenderer::DestroyContext()
{
    GL::Functions().m_bContextAlive = false;
    delete m_RC;
    m_RC = nullptr;
}

void CWOpenGLRenderer::ComputeDisplayMode()
{
    const Platform::D3D9::CWindowMetrics Metrics = Platform::D3D9::CWindowPlacement::Query(m_hWnd);
    // A borderless (full-screen) window reports no frame: the framed window
    // it goes back to keeps the one measured before.
    if (Metrics.m_FrameWidth != 0 || Metrics.m_FrameHeight != 0)
        m_FrameExtra = CUInt2(Metrics.m_FrameWidth, Metrics.m_FrameHeight);
    CUInt2 Desktop(Metrics.m_DesktopWidth, Metrics.m_DesktopHeight);
    // Without a windowing system there is no desktop to fit into.
    if (Desktop.x == 0 || Desktop.y == 0)
        Desktop = CUInt2(m_WindowSize.x + m_FrameExtra.x, m_WindowSize.y + m_FrameExtra.y);
    ComputeBackBufferSize(Desktop, m_FrameExtra);
    m_bResizePending = true;
}

void CWOpenGLRenderer::ApplyDisplayMode()
{
    ComputeDisplayMode();
    for (CViewport* pViewport : m_Viewports)
        pViewport->SetWindowSize(m_BackBufferSize);
}

void CWOpenGLRenderer::EnableVSync()
{
    m_bVSync = true;
    ApplySwapInterval();
}

void CWOpenGLRenderer::DisableVSync()
{
    m_bVSync = false;
    ApplySwapInterval();
}

void CWOpenGLRenderer::ApplySwapInterval()
{
    if (m_RC == nullptr)
        return;
    const bool bAccepted = m_RC->SetSwapInterval(m_bVSync ? 1 : 0);
    m_uQuickSwaps = 0;
    m_bSelfPaced = false;
    if (m_bVSync && (!bAccepted || !GL::CContext::HasDisplaySync()))
        PaceFramesItself();
}

void CWOpenGLRenderer::PaceFramesItself()
{
    m_bSelfPaced = true;
    if (m_bToldSelfPaced)
        return;
    m_bToldSelfPaced = true;
    Base::CLogger::GetInstance().Log("The OpenGL driver cannot sync frames to the display: the renderer paces "
                                     "them to the display's refresh itself",
                                     Base::LogLevel::Warning);
}

void CWOpenGLRenderer::WaitForRefresh()
{
    const double fRefreshHz = Platform::D3D9::CWindowPlacement::QueryRefreshRate(m_hWnd);
    if (m_bSelfPaced)
    {
        m_Pacer.Wait(fRefreshHz);
        return;
    }
    // A swap the driver really syncs waits for the display; a run of swaps
    // each back well within a refresh means the interval is not honoured.
    constexpr uint32_t QuickSwapsToGiveUp = 30;
    const auto Now = std::chrono::steady_clock::now();
    const double fPeriod = 1.0 / (fRefreshHz >= 1.0 ? fRefreshHz : 60.0);
    if (std::chrono::duration<double>(Now - m_LastSwap).count() < fPeriod / 2)
        ++m_uQuickSwaps;
    else
        m_uQuickSwaps = 0;
    m_LastSwap = Now;
    if (m_uQuickSwaps >= QuickSwapsToGiveUp)
        PaceFramesItself();
}

bool CWOpenGLRenderer::CanRedrawPart() const
{
    return m_RC != nullptr && m_RC->GetShowMode() != GL::CContext::ShowMode::Swap;
}

void CWOpenGLRenderer::Present()
{
    if (m_RC != nullptr && IsFrameKept())
    {
        // Nothing was swapped, so nothing here blocks: the wait is the
        // renderer's own whether or not the driver syncs its swaps.
        if (m_bVSync)
            m_Pacer.Wait(Platform::D3D9::CWindowPlacement::QueryRefreshRate(m_hWnd));
    }
    else if (m_RC != nullptr && m_RC->GetShowMode() != GL::CContext::ShowMode::Swap)
    {
        if (m_RC->GetShowMode() == GL::CContext::ShowMode::Copy)
        {
            // One copy around every redrawn area: each copy is a round trip
            // to the display and a flush of the driver's threads, which
            // costs more than the pixels between the areas.
            const std::vector<CPixelRect>& Areas = GetRedrawnAreas();
            bool bCopied = true;
            const int iWidth = int(m_BackBufferSize.x), iHeight = int(m_BackBufferSize.y);
            if (Areas.empty())
                bCopied = m_RC->Copy(nullptr, 0, iWidth, iHeight);
            else
            {
                CPixelRect Around = Areas.front();
                for (const CPixelRect& Area : Areas)
                    Around = CPixelRect{std::min(Around.x0, Area.x0), std::min(Around.y0, Area.y0),
                                        std::max(Around.x1, Area.x1), std::max(Around.y1, Area.y1)};
                // GL counts window rows from the bottom.
                const int32_t aRect[4] = {int32_t(Around.x0), int32_t(m_BackBufferSize.y) - int32_t(Around.y1),
                                          int32_t(Around.x1 - Around.x0), int32_t(Around.y1 - Around.y0)};
                bCopied = m_RC->Copy(aRect, 1, iWidth, iHeight);
            }
            // Swapped whole instead, while a size change settles: what stays
            // in the back buffer is undefined.
            if (!bCopied)
                RequestRedraw();
        }
        if (Gl().Finish != nullptr)
            Gl().Finish();
        if (m_bVSync)
            m_Pacer.Wait(Platform::D3D9::CWindowPlacement::QueryRefreshRate(m_hWnd));
    }
    else if (m_RC != nullptr)
    {
        m_RC->Swap();
        // Drivers queue frames without limit when nothing waits for them:
        // memory grows, and closing waits for the whole backlog.
        if (Gl().Finish != nullptr)
            Gl().Finish();
        if (m_bVSync)
            WaitForRefresh();
    }
    // The window manager frames a new window only once it is made, and may
    // change the frame later: a window fitted to the desktop without its
    // frame would stand off the desktop's edge.
    if (!m_bFullScreen && !m_bResizePending)
    {
        const Platform::D3D9::CWindowMetrics Now = Platform::D3D9::CWindowPlacement::Query(m_hWnd);
        const CUInt2 Frame(Now.m_FrameWidth, Now.m_FrameHeight);
        if ((Frame.x != 0 || Frame.y != 0) && !(Frame == m_FrameExtra))
            ApplyDisplayMode();
    }
    if (!m_bResizePending)
        return;
    m_bResizePending = false;
    // Windowed, the frame sits in the middle of the desktop, where the
    // default renderer puts it.
    using Platform::D3D9::CWindowPlacement;
    const Platform::D3D9::CWindowMetrics Metrics = CWindowPlacement::Query(m_hWnd);
    const int32_t X = CWindowPlacement::CentredCorner(Metrics.m_DesktopWidth, m_BackBufferSize.x + m_FrameExtra.x);
    const int32_t Y = CWindowPlacement::CentredCorner(Metrics.m_DesktopHeight, m_BackBufferSize.y + m_FrameExtra.y);
    CWindowPlacement::Place(m_hWnd, m_bFullScreen, X, Y, m_BackBufferSize.x, m_BackBufferSize.y);
    // A window of another size shows nothing of the last picture.
    RequestRedraw();
}
} // namespace Engine
