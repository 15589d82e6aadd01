/*
 * Draws through a Direct3D 9 device and keeps that device matched to the window. Changes of
 * display mode, window size or vertical sync are only recorded, with pending flags; Present acts
 * on them once the frame is shown, resetting the device first and placing the window after it.
 * Render targets know their surface by a slot number into m_RenderTargetSurfaces, and Reset renews
 * the surfaces inside the slots so that the numbers stay good. Default-pool resources must be let
 * go before a reset, which is why target surfaces and viewport geometry are released there.
 */
#include "engine/render/D3D9Renderer.h"

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/render/CgShaderManager.h"
#include "engine/render/D3D9GeometryBuffer.h"
#include "engine/render/D3D9MaterialStates.h"
#include "engine/render/D3D9ShaderWrap.h"
#include "engine/render/D3D9Texture.h"
#include "engine/render/D3D9TextureData.h"
#include "engine/render/D3D9VertexDeclaration.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderCompiler.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderParameter.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Viewport.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/DeviceBuffer.h"
#include "platform/d3d9/Factory.h"
#include "platform/d3d9/Shader.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/VertexDeclaration.h"
#include "platform/d3d9/WindowPlacement.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

namespace
{
// The report names the call the device refused: "hr == S_OK failed" alone
// does not tell the reader of the log where to look.
void AssertOk(D3D::Result _Result, const char* _szCall)
{
    if (_Result == D3D::Results::Ok)
        return;
    const Base::CString strMessage = Base::CString("The Direct3D 9 device refused ") + _szCall;
    Base::AssertMsg(false, "hr == S_OK", strMessage.c_str(), "", 0);
}

// Direct3D 9 refuses a viewport that reaches outside the render target, so the report gives both:
// 800x600 at (10, 0) does not fit on an 800x600 target.
void SetViewport(D3D::CDevice* _pDevice, const D3D::CViewport& _Viewport, const D3D::CSurface* _pSurface)
{
    if (_pDevice->SetViewport(&_Viewport) == D3D::Results::Ok)
        return;
    const Base::CString strMessage = Base::CString::Format(
        "The Direct3D 9 device refused the viewport %ux%u at (%u, %u) on a %ux%u render target", _Viewport.m_Width,
        _Viewport.m_Height, _Viewport.m_X, _Viewport.m_Y, _pSurface->GetWidth(), _pSurface->GetHeight());
    Base::AssertMsg(false, "hr == S_OK", strMessage.c_str(), "", 0);
}

void SetState(D3D::CDevice* _pDevice, D3D::RenderState _State, uint32_t _uValue)
{
    _pDevice->SetRenderState(_State, _uValue);
}

template <class E> uint32_t Value(E _Value)
{
    return static_cast<uint32_t>(_Value);
}

CD3D9Renderer::CDesktop QueryDesktop(SDL_Window* _hWnd, const CUInt2& _WindowSize)
{
    const D3D::CWindowMetrics Metrics = D3D::CWindowPlacement::Query(_hWnd);
    CD3D9Renderer::CDesktop Desktop;
    // What the window's frame adds to its content: with an extra of 10x30, an 800x600 back buffer
    // takes up 810x630 of the desktop.
    Desktop.m_FrameExtra = CUInt2(Metrics.m_FrameWidth, Metrics.m_FrameHeight);
    Desktop.m_Size = CUInt2(Metrics.m_DesktopWidth, Metrics.m_DesktopHeight);
    // Without a windowing system there is no desktop to fit into: the window
    // keeps the size it asked for.
    if (Desktop.m_Size.x == 0 || Desktop.m_Size.y == 0)
        Desktop.m_Size = CUInt2(_WindowSize.x + Desktop.m_FrameExtra.x, _WindowSize.y + Desktop.m_FrameExtra.y);
    return Desktop;
}

// Device element type of a member type; an unknown one is reported and read
// as one float.
D3D::DeclType ElementType(VertexMemberType::Value _Type)
{
    switch (_Type)
    {
    // Both are four bytes wide, and the device is told to read either as one float.
    case VertexMemberType::Float1:
    case VertexMemberType::Dword:
        return D3D::DeclType::Float1;
    case VertexMemberType::Float2:
        return D3D::DeclType::Float2;
    case VertexMemberType::Float3:
        return D3D::DeclType::Float3;
    case VertexMemberType::Float4:
        return D3D::DeclType::Float4;
    case VertexMemberType::Color:
        return D3D::DeclType::Color;
    }
    Base::AssertMsg(false, "0", "Vertex type not handled", "", 0);
    return D3D::DeclType::Float1;
}

// Splits a member's use into the device's usage and index, because the device tells sets of
// texture coordinates apart by index alone: TexCoord becomes index 0 and TexCoord1 index 1 of the
// same usage. For an unknown use it returns false and leaves _DeviceUsage as it was.
bool ElementUsage(VertexMemberUsage::Value _Usage, D3D::DeclUsage& _DeviceUsage, uint8_t& _uIndex)
{
    _uIndex = 0;
    switch (_Usage)
    {
    case VertexMemberUsage::Position:
        _DeviceUsage = D3D::DeclUsage::Position;
        return true;
    case VertexMemberUsage::Normal:
        _DeviceUsage = D3D::DeclUsage::Normal;
        return true;
    case VertexMemberUsage::TexCoord:
        _DeviceUsage = D3D::DeclUsage::TexCoord;
        return true;
    case VertexMemberUsage::Color:
        _DeviceUsage = D3D::DeclUsage::Color;
        return true;
    case VertexMemberUsage::BlendWeight:
        _DeviceUsage = D3D::DeclUsage::BlendWeight;
        return true;
    case VertexMemberUsage::TexCoord1:
        _DeviceUsage = D3D::DeclUsage::TexCoord;
        _uIndex = 1;
        return true;
    }
    Base::AssertMsg(false, "0", "Vertex usage not handled", "", 0);
    return false;
}
} // namespace

CD3D9Renderer::CD3D9Renderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize,
                             bool _bFullScreen)
    : CD3D9Renderer(_hWnd, _LogicalSize, _WindowSize, _bFullScreen, QueryDesktop(_hWnd, _WindowSize))
{
    // Raised only after the delegated constructor has finished, which has just been given a fresh
    // measurement. From now on ComputeDisplayMode measures the desktop itself, while a renderer
    // made with a given desktop keeps to that one.
    m_bQueryDesktop = true;
}

CD3D9Renderer::CD3D9Renderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize,
                             bool _bFullScreen, const CDesktop& _Desktop)
    : CRenderer(_LogicalSize, _WindowSize, _bFullScreen), m_hWnd(_hWnd), m_Desktop(_Desktop)
{
    m_pD3dObj = D3D::CFactory::Create();
    if (m_pD3dObj == nullptr)
        throw Base::CException("m_pD3dObj != NULL", "Unable to create DirectX Object");

    m_PresentParameters = D3D::CPresentParams();
    // Must come before CreateDevice, which needs the back buffer size and the windowed flag. It
    // also raises the pending flags, so the first Present resets the device and places the window.
    ComputeDisplayMode();
    // The copy effect leaves the back buffer's content intact after a present, and Direct3D 9
    // accepts a list of dirty areas only with it. Present relies on this when just parts of the
    // frame were redrawn.
    m_PresentParameters.m_SwapEffect = D3D::SwapEffect::Copy;
    // The copy swap effect allows no more than one.
    m_PresentParameters.m_BackBufferCount = 1;
    m_PresentParameters.m_BackBufferFormat = D3D::Format::A8R8G8B8;
    m_PresentParameters.m_bEnableAutoDepthStencil = true;
    m_PresentParameters.m_AutoDepthStencilFormat = D3D::Format::D16;
    // Vertical sync stays off until asked for.
    m_PresentParameters.m_PresentationInterval = D3D::PresentInterval::Immediate;
    // With null, a windowed device presents into the window passed to CreateDevice.
    m_PresentParameters.m_pDeviceWindow = nullptr;

    const D3D::Result Created = m_pD3dObj->CreateDevice(0, m_hWnd, &m_PresentParameters, &m_pDevice);
    if (Created != D3D::Results::Ok)
    {
        // The destructor does not run for an object whose constructor throws, so the factory has
        // to be released here.
        D3D::SafeRelease(m_pD3dObj);
        throw Base::CException("hr == S_OK", "Failed to create Direct3D9 Device (" +
                                                 Base::ConvertToString(static_cast<int32_t>(Created)) + ")");
    }
    SetState(m_pDevice, D3D::RenderState::CullMode, Value(D3D::Cull::None));
    SetState(m_pDevice, D3D::RenderState::Lighting, 0);
    // While these are false, creating a shader returns null and setting one does nothing, so
    // drawing goes through the fixed-function pipeline.
    m_bUseVertexShader = false;
    m_bUsePixelShader = false;
    // The shader runtime's context and both compilers are ready even though
    // shaders stay off; Release deletes them.
    m_pShaderManager = new CCgShaderManager();
    m_pShaderManager->SetVertexCompiler(new CD3D9VertexShaderCompiler());
    m_pShaderManager->SetPixelCompiler(new CD3D9PixelShaderCompiler());
}

CD3D9Renderer::~CD3D9Renderer()
{
    // The targets give their device buffers back through this class.
    Release();
    // The slots hold references of their own, which go before the device, and the device goes
    // before the factory that made it.
    ReleaseTargetSurfaces();
    m_RenderTargetSurfaces.clear();
    D3D::SafeRelease(m_pDevice);
    D3D::SafeRelease(m_pD3dObj);
}

void CD3D9Renderer::Release()
{
    if (m_pShaderManager != nullptr)
    {
        // The compilers go while their manager is still there, ahead of the base class's own
        // release.
        m_pShaderManager->DestroyVertexCompiler();
        m_pShaderManager->DestroyPixelCompiler();
    }
    CRenderer::Release();
}

// Works out the back buffer size from the desktop and the frame and notes that device and window
// have to follow. It makes no device call itself, so the constructor can use it before there is a
// device, and a change of mode in the middle of a frame waits for Present.
void CD3D9Renderer::ComputeDisplayMode()
{
    if (m_bQueryDesktop)
    {
        const CDesktop Desktop = QueryDesktop(m_hWnd, m_WindowSize);
        m_Desktop.m_Size = Desktop.m_Size;
        // A borderless (full-screen) window reports no frame: the framed
        // window it goes back to keeps the one measured before.
        if (Desktop.m_FrameExtra.x != 0 || Desktop.m_FrameExtra.y != 0)
            m_Desktop.m_FrameExtra = Desktop.m_FrameExtra;
    }
    ComputeBackBufferSize(m_Desktop.m_Size, m_Desktop.m_FrameExtra);
    m_PresentParameters.m_BackBufferWidth = m_BackBufferSize.x;
    m_PresentParameters.m_BackBufferHeight = m_BackBufferSize.y;
    m_PresentParameters.m_bWindowed = !m_bFullScreen;
    m_bResetPending = true;
    m_bResizePending = true;
}

void CD3D9Renderer::ApplyDisplayMode()
{
    ComputeDisplayMode();
}

// Adapts the back buffer to a size the window already has. It raises the refit flag instead of the
// resize flag: the device is reset and the viewports take the new size, but Present does not place
// the window again and so does not work against whoever resized it.
void CD3D9Renderer::FollowWindowSize(const CUInt2& _Size)
{
    // A back buffer cannot have an empty side, and an unchanged size would cost a reset for
    // nothing.
    if (_Size.x == 0 || _Size.y == 0 || _Size == m_BackBufferSize)
        return;
    m_BackBufferSize = _Size;
    m_PresentParameters.m_BackBufferWidth = m_BackBufferSize.x;
    m_PresentParameters.m_BackBufferHeight = m_BackBufferSize.y;
    m_bResetPending = true;
    m_bRefitPending = true;
}

void CD3D9Renderer::BeginScene()
{
    m_pDevice->BeginScene();
}

void CD3D9Renderer::EndScene()
{
    m_pDevice->EndScene();
}

CTexture* CD3D9Renderer::CreateTexture()
{
    return new CD3D9Texture(m_pDevice);
}

void CD3D9Renderer::DestroyTexture(CTexture* _pTexture)
{
    if (_pTexture == nullptr)
        return;
    CD3D9Texture* pTexture = Base::DynamicCast<CD3D9Texture>(_pTexture, true);
    // Slots that draw into this texture must forget it, or Reset would follow a pointer to a
    // deleted object. The slots themselves stay, so the numbers of the others do not shift; at the
    // next reset such a slot falls back to the back buffer.
    for (CTargetSurface& Target : m_RenderTargetSurfaces)
    {
        if (Target.m_pTexture == pTexture)
            Target.m_pTexture = nullptr;
    }
    delete pTexture;
}

CTextureData* CD3D9Renderer::CreateTextureData()
{
    return new CD3D9TextureData(m_pDevice);
}

void CD3D9Renderer::DestroyTextureData(CTextureData* _pData)
{
    delete _pData;
}

namespace
{
// The device shader made from assembly text; null when the text does not
// assemble or the device refuses it.
D3D::CShader* MakeDeviceShader(D3D::CDevice* _pDevice, const Base::CString& _strCode, bool _bVertex)
{
    Base::CBuffer Function;
    // Empty code counts as a failure too, so the device is never handed a pointer to no
    // instructions.
    if (D3D::CShaderAssembler::Assemble(_strCode.c_str(), 0, Function) != D3D::Results::Ok || Function.IsEmpty())
        return nullptr;
    D3D::CShader* pShader = nullptr;
    const uint32_t* pFunction = reinterpret_cast<const uint32_t*>(Function.GetData());
    const D3D::Result Made = _bVertex ? _pDevice->CreateVertexShader(pFunction, &pShader)
                                      : _pDevice->CreatePixelShader(pFunction, &pShader);
    return Made == D3D::Results::Ok ? pShader : nullptr;
}
} // namespace

// Expects shader assembly, the output of the shader compiler, not source text. Null can mean that
// vertex shaders are off, that the text did not assemble or that the device refused it; the result
// does not tell these apart.
CLibShaderWrap* CD3D9Renderer::CreateVertexShader(const Base::CString& _strCompiledCode)
{
    if (!m_bUseVertexShader)
        return nullptr;
    D3D::CShader* pShader = MakeDeviceShader(m_pDevice, _strCompiledCode, true);
    return pShader != nullptr ? new CD3D9VertexShaderWrap(pShader) : nullptr;
}

CLibShaderWrap* CD3D9Renderer::CreatePixelShader(const Base::CString& _strCompiledCode)
{
    if (!m_bUsePixelShader)
        return nullptr;
    D3D::CShader* pShader = MakeDeviceShader(m_pDevice, _strCompiledCode, false);
    return pShader != nullptr ? new CD3D9PixelShaderWrap(pShader) : nullptr;
}

void CD3D9Renderer::DestroyVertexShader(CLibShaderWrap* _pShader)
{
    if (_pShader == nullptr)
        return;
    delete Base::DynamicCast<CD3D9VertexShaderWrap>(_pShader, true);
}

void CD3D9Renderer::DestroyPixelShader(CLibShaderWrap* _pShader)
{
    if (_pShader == nullptr)
        return;
    delete Base::DynamicCast<CD3D9PixelShaderWrap>(_pShader, true);
}

void CD3D9Renderer::SetVertexShader(CLibShaderWrap* _pShader)
{
    if (!m_bUseVertexShader)
        return;
    auto* pShader = _pShader != nullptr ? Base::DynamicCast<CD3D9VertexShaderWrap>(_pShader, true) : nullptr;
    // A null shader hands vertex processing back to the fixed-function pipeline.
    AssertOk(m_pDevice->SetVertexShader(pShader != nullptr ? pShader->GetDeviceShader() : nullptr), "the vertex shader");
}

void CD3D9Renderer::SetPixelShader(CLibShaderWrap* _pShader)
{
    if (!m_bUsePixelShader)
        return;
    auto* pShader = _pShader != nullptr ? Base::DynamicCast<CD3D9PixelShaderWrap>(_pShader, true) : nullptr;
    m_pDevice->SetPixelShader(pShader != nullptr ? pShader->GetDeviceShader() : nullptr);
}

void CD3D9Renderer::SetShaderParameter(CShaderParameter* _pParameter, const float* _pfData)
{
    if (!m_bUseVertexShader || _pParameter == nullptr)
        return;
    // The count is in registers of four floats, so _pfData must hold 16 floats, one whole matrix,
    // whatever the parameter is. A parameter at register 4 fills registers 4 to 7.
    m_pDevice->SetVertexShaderConstantF(uint32_t(_pParameter->GetRegisterIndex()), _pfData, 4);
}

CVertexBuffer* CD3D9Renderer::CreateVertexBuffer(uint32_t _uSize)
{
    D3D::CVertexBuffer* pBuffer = nullptr;
    // A default-pool buffer does not outlive a device reset, so its owner has to give it up before
    // one; Reset sees to that for the viewports' geometry.
    if (m_pDevice->CreateVertexBuffer(_uSize, D3D::Usage::Dynamic, 0, D3D::Pool::Default, &pBuffer) !=
        D3D::Results::Ok)
        return nullptr;
    return new CD3D9VertexBuffer(pBuffer, _uSize);
}

void CD3D9Renderer::DestroyVertexBuffer(CVertexBuffer* _pBuffer)
{
    delete _pBuffer;
}

CIndexBuffer* CD3D9Renderer::CreateIndexBuffer(uint32_t _uSize)
{
    D3D::CIndexBuffer* pBuffer = nullptr;
    // The size is in bytes and an index takes two: 600 bytes hold 300 indices, enough for a list
    // of 100 triangles. A draw can reach at most vertex 65535 above its base vertex.
    if (m_pDevice->CreateIndexBuffer(_uSize, D3D::Usage::Dynamic, D3D::Format::Index16, D3D::Pool::Default,
                                     &pBuffer) != D3D::Results::Ok)
        return nullptr;
    return new CD3D9IndexBuffer(pBuffer, _uSize);
}

void CD3D9Renderer::DestroyIndexBuffer(CIndexBuffer* _pBuffer)
{
    delete _pBuffer;
}

void CD3D9Renderer::DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    if (_pDeclaration == nullptr)
        return;
    delete Base::DynamicCast<CD3D9VertexDeclaration>(_pDeclaration, true);
}

// Shows the finished frame, then carries out what is pending, then tries to revive a lost device.
// The order matters: a reset empties the back buffer, so the frame has to be shown before it, and
// the window is placed after the reset so that it takes the size of the new back buffer.
void CD3D9Renderer::Present()
{
    // The window manager frames a new window only once it is made, and may
    // change the frame later: a window fitted to the desktop without its
    // frame would stand off the desktop's edge.
    if (!m_bFullScreen && m_bQueryDesktop && !m_bResizePending)
    {
        const CDesktop Now = QueryDesktop(m_hWnd, m_WindowSize);
        // No extra means a window that has no frame yet or reports none, which is not taken as a
        // change. For a real change ComputeDisplayMode raises the pending flags, and they are
        // dealt with further down in this same call.
        if ((Now.m_FrameExtra.x != 0 || Now.m_FrameExtra.y != 0) && !(Now.m_FrameExtra == m_Desktop.m_FrameExtra))
            ComputeDisplayMode();
    }
    D3D::Result Presented = D3D::Results::Ok;
    // With redrawn areas listed, only these are presented; with none listed, the whole back buffer
    // is. A kept frame presents nothing and waits for the refresh instead, so the main loop still
    // keeps its pace. As no present can report a lost device then, the cooperative level is tested
    // and the loss passed on to the recovery below.
    if (!IsFrameKept() && !GetRedrawnAreas().empty())
    {
        std::vector<D3D::CRect> Dirty;
        for (const CPixelRect& Area : GetRedrawnAreas())
            Dirty.push_back({int32_t(Area.x0), int32_t(Area.y0), int32_t(Area.x1), int32_t(Area.y1)});
        Presented = m_pDevice->Present(Dirty.data(), uint32_t(Dirty.size()));
    }
    else if (!IsFrameKept())
        Presented = m_pDevice->Present();
    else if (m_pDevice->TestCooperativeLevel() == D3D::Results::Ok)
        m_pDevice->WaitForRefresh();
    else
        Presented = D3D::Results::DeviceLost;
    if (m_bResetPending)
    {
        // Cleared before the call, so a request raised during the reset is kept for the next
        // frame.
        m_bResetPending = false;
        // The viewports need the new size after a change of mode or a refit; a change of vertical
        // sync alone resets the device and leaves them as they are.
        Reset(m_bResizePending || m_bRefitPending);
        m_bRefitPending = false;
    }
    if (m_bResizePending)
    {
        m_bResizePending = false;
        PlaceWindow();
    }
    // A lost device can be reset only once it reports DeviceNotReset; until then each frame tests
    // again. After a refusal the same parameters are not tried at every frame. If the pending
    // reset above has already revived the device, the test answers differently and no second reset
    // follows.
    if (Presented == D3D::Results::DeviceLost && !m_bResetRefused &&
        m_pDevice->TestCooperativeLevel() == D3D::Results::DeviceNotReset)
        Reset(false);
}

void CD3D9Renderer::PlaceWindow()
{
    if (m_bFullScreen)
    {
        D3D::CWindowPlacement::Place(m_hWnd, true, 0, 0, m_BackBufferSize.x, m_BackBufferSize.y);
        return;
    }
    // The window is centred by its outer size: an 800x600 back buffer with a frame extra of 10x30
    // is centred as 810x630. The size handed to Place remains that of the back buffer.
    const CUInt2 Frame(m_BackBufferSize.x + m_Desktop.m_FrameExtra.x, m_BackBufferSize.y + m_Desktop.m_FrameExtra.y);
    const int32_t X = D3D::CWindowPlacement::CentredCorner(m_Desktop.m_Size.x, Frame.x);
    const int32_t Y = D3D::CWindowPlacement::CentredCorner(m_Desktop.m_Size.y, Frame.y);
    D3D::CWindowPlacement::Place(m_hWnd, false, X, Y, m_BackBufferSize.x, m_BackBufferSize.y);
}

// Empties the slots but keeps them in the list, because render targets hold on to their slot
// numbers and Reset fills the same slots again.
void CD3D9Renderer::ReleaseTargetSurfaces()
{
    for (CTargetSurface& Target : m_RenderTargetSurfaces)
        D3D::SafeRelease(Target.m_pSurface);
}

// Gives the device the current present parameters and rebuilds what depends on it. Direct3D 9
// fails a reset while default-pool resources are alive, so the target surfaces and the viewports'
// geometry are let go first. With _bResize the viewports also take over the new back buffer size.
void CD3D9Renderer::Reset(bool _bResize)
{
    ReleaseTargetSurfaces();
    for (CViewport* pViewport : m_Viewports)
    {
        pViewport->ReleaseGeometry();
        if (_bResize)
            pViewport->SetWindowSize(m_BackBufferSize);
    }
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    Logger.Log(m_PresentParameters.m_bWindowed ? "true" : "false", Base::LogLevel::Information);
    Logger.Log("Reset", Base::LogLevel::Information);
    // DeviceLost only means that the device is not ready yet, so a later try with the same
    // parameters may work. Any other failure counts as a refusal of these parameters and stops the
    // repeated attempts in Present.
    const D3D::Result ResetResult = m_pDevice->Reset(m_PresentParameters);
    AssertOk(ResetResult, "the reset");
    // Until something changes the parameters (a new pending reset).
    m_bResetRefused = ResetResult != D3D::Results::Ok && ResetResult != D3D::Results::DeviceLost;
    // A reset device starts from an empty back buffer.
    RequestRedraw();

    D3D::CSurface* pBackBuffer = nullptr;
    // If the device has no back buffer to give, the pointer stays null and the slots without a
    // texture hold null, which BeginTarget tests for.
    m_pDevice->GetBackBuffer(0, 0, &pBackBuffer);
    for (CTargetSurface& Target : m_RenderTargetSurfaces)
    {
        // A slot on a texture finds that texture's level again, so what it
        // draws still reaches its atlas.
        if (Target.m_pTexture != nullptr && Target.m_pTexture->GetDeviceTexture() != nullptr &&
            Target.m_pTexture->GetDeviceTexture()->GetSurfaceLevel(0, &Target.m_pSurface) == D3D::Results::Ok)
            continue;
        // Each slot owns a reference of its own. With two such slots the count held here is three,
        // one from GetBackBuffer and two from AddRef; the release after the loop drops the local
        // one and leaves two.
        Target.m_pSurface = pBackBuffer;
        if (pBackBuffer != nullptr)
            pBackBuffer->AddRef();
    }
    D3D::SafeRelease(pBackBuffer);
}

void CD3D9Renderer::EnableVSync()
{
    // The device reads the interval only from the parameters of a reset, so the change takes
    // effect in the next Present.
    m_PresentParameters.m_PresentationInterval = D3D::PresentInterval::One;
    m_bResetPending = true;
}

void CD3D9Renderer::DisableVSync()
{
    m_PresentParameters.m_PresentationInterval = D3D::PresentInterval::Immediate;
    m_bResetPending = true;
}

void CD3D9Renderer::SetMaterial(CMaterial* _pMaterial, int32_t _Flags)
{
    ApplyD3D9MaterialStates(m_pDevice, _pMaterial, _Flags);
}

void CD3D9Renderer::SetTexture(CTexture* _pTexture, uint32_t _uStage)
{
    CD3D9Texture* pTexture = _pTexture != nullptr ? Base::DynamicCast<CD3D9Texture>(_pTexture, true) : nullptr;
    AssertOk(m_pDevice->SetTexture(_uStage, pTexture != nullptr ? pTexture->GetDeviceTexture() : nullptr), "the texture");
}

void CD3D9Renderer::SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride)
{
    // A buffer is required here: the result is used without a test, while SetTexture accepts null
    // to unbind a stage. Offset and stride are in bytes.
    CD3D9VertexBuffer* pBuffer = Base::DynamicCast<CD3D9VertexBuffer>(_pBuffer, true);
    AssertOk(m_pDevice->SetStreamSource(0, pBuffer->GetDeviceBuffer(), _uOffset, _uStride), "the vertex buffer");
}

void CD3D9Renderer::SetVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    CD3D9VertexDeclaration* pDeclaration = Base::DynamicCast<CD3D9VertexDeclaration>(_pDeclaration, true);
    // The device reads every vertex through the declaration's offsets, also
    // without vertex shaders: the flexible-format order (position, normal,
    // colour, texture coordinates) is not the geometry's, which puts normals
    // last.
    AssertOk(m_pDevice->SetVertexDeclaration(pDeclaration->GetDeviceDeclaration()), "the vertex declaration");
}

void CD3D9Renderer::SetIndexBuffer(CIndexBuffer* _pBuffer)
{
    CD3D9IndexBuffer* pBuffer = Base::DynamicCast<CD3D9IndexBuffer>(_pBuffer, true);
    AssertOk(m_pDevice->SetIndices(pBuffer->GetDeviceBuffer()), "the index buffer");
}

void CD3D9Renderer::SetTransform(const Maths::CTransformation& _Matrix)
{
    // The whole model-view-projection product goes into the projection
    // state; view and world stay identity.
    D3D::CMatrix Matrix;
    // Nothing is transposed, so the product must already be in Direct3D's order, in which a row
    // vector is multiplied from the left.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            Matrix.m[r][c] = _Matrix.Get(r, c);
    m_pDevice->SetTransform(D3D::TransformState::Projection, &Matrix);
}

void CD3D9Renderer::DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t /*_uMinIndex*/,
                                uint32_t _uVertexCount, uint32_t _uStartIndex, uint32_t _uIndexCount)
{
    D3D::PrimitiveType Type = D3D::PrimitiveType::TriangleList;
    switch (_Mode)
    {
    case RenderMode::TriangleList:
        break;
    case RenderMode::TriangleStrip:
        Type = D3D::PrimitiveType::TriangleStrip;
        break;
    case RenderMode::PointList:
        Type = D3D::PrimitiveType::PointList;
        break;
    case RenderMode::LineList:
        Type = D3D::PrimitiveType::LineList;
        break;
    }
    // An unknown mode is reported here and counts no primitive.
    const uint32_t uPrimitives = GetPrimitiveCount(_Mode, _uIndexCount);
    // The device counts primitives, not indices: six indices make two triangles in a list but four
    // in a strip. A count of zero is not passed on.
    if (uPrimitives == 0)
        return;
    // The device is told that the vertices in use start at index 0, whatever minimum the caller
    // gave. _uVertexCount therefore has to count from the base vertex: indices 4 to 9 need a count
    // of 10, not 6.
    AssertOk(m_pDevice->DrawIndexedPrimitive(Type, _iBaseVertex, 0, _uVertexCount, _uStartIndex, uPrimitives), "a draw");
}

// Null for a slot number out of range as well as for a slot that has no surface at present. The
// surface is lent without an added reference, so callers must not release it.
D3D::CSurface* CD3D9Renderer::GetTargetSurface(int32_t _iSlot) const
{
    if (_iSlot < 0 || size_t(_iSlot) >= m_RenderTargetSurfaces.size())
        return nullptr;
    return m_RenderTargetSurfaces[size_t(_iSlot)].m_pSurface;
}

// Binds the target's surface, sets viewport and scissor, and clears if asked. The surface has to
// come first, because setting a render target in Direct3D 9 puts viewport and scissor rectangle
// back to the whole surface; the clear comes last, because both of them limit it.
void CD3D9Renderer::BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color)
{
    // Until the device is reset nothing draws: a target placed for a back
    // buffer the device could not make is not refused at every frame.
    if (m_pDevice->TestCooperativeLevel() != D3D::Results::Ok)
        return;
    D3D::CSurface* pSurface = GetTargetSurface(_pTarget->GetTargetSlot());
    Base::Assert(pSurface != nullptr, "pSurface", "", 0);
    if (pSurface == nullptr)
        return;
    AssertOk(m_pDevice->SetRenderTarget(0, pSurface), "the render target");
    // Flat drawing needs no depth, and a depth surface smaller than the render target, as the
    // automatic one can be beside a large atlas, is not allowed with it.
    m_pDevice->SetDepthStencilSurface(nullptr);

    const CUInt2& Position = _pTarget->GetPosition();
    const CUInt2& Size = _pTarget->GetSize();
    // Right and bottom lie just outside the area: position (100, 50) with size 200x80 gives 100,
    // 50, 300, 130.
    const D3D::CRect Rect = {int32_t(Position.x), int32_t(Position.y), int32_t(Position.x + Size.x),
                             int32_t(Position.y + Size.y)};
    if (const CRenderTexture* pTexture = Base::DynamicCast<CRenderTexture>(_pTarget))
    {
        // A render texture projects onto the whole atlas, so the viewport
        // spans the atlas too and the scissor keeps the drawing inside the
        // frame's rectangles: content lands one texel per unit where the
        // materials' texture coordinates point.
        const D3D::CViewport Viewport = {0, 0, pSurface->GetWidth(), pSurface->GetHeight(), 0.0f, 1.0f};
        SetViewport(m_pDevice, Viewport, pSurface);
        const CPixelRect& Area = pTexture->GetDrawnArea();
        const D3D::CRect Scissor = {int32_t(Area.x0), int32_t(Area.y0), int32_t(Area.x1), int32_t(Area.y1)};
        m_pDevice->SetScissorRect(&Scissor);
        SetState(m_pDevice, D3D::RenderState::ScissorTestEnable, 1);
    }
    else
    {
        const D3D::CViewport Viewport = {Position.x, Position.y, Size.x, Size.y, 0.0f, 1.0f};
        SetViewport(m_pDevice, Viewport, pSurface);
        // A frame drawn in parts: the scissor keeps the clear and the draws
        // inside the part at hand, without changing a pixel they draw.
        if (const CPixelRect* pLimit = GetDrawLimit())
        {
            const D3D::CRect Scissor = {int32_t(pLimit->x0), int32_t(pLimit->y0), int32_t(pLimit->x1),
                                        int32_t(pLimit->y1)};
            m_pDevice->SetScissorRect(&Scissor);
            SetState(m_pDevice, D3D::RenderState::ScissorTestEnable, 1);
        }
        else
            SetState(m_pDevice, D3D::RenderState::ScissorTestEnable, 0);
    }
    // Only colour is cleared, as no depth surface is bound. The scissor cuts the clear as well, so
    // the neighbours of a render texture in its atlas keep their content.
    if (_bClear)
        m_pDevice->Clear(1, &Rect, D3D::ClearFlags::Target, PackColor(_Color), 1.0f, 0);
}

// Sets the common state for flat drawing. Without a depth test the order of the draws decides what
// lies on top. The blend factors are only a start: ApplyD3D9MaterialStates sets them again for
// each material.
void CD3D9Renderer::Set2DStates()
{
    SetState(m_pDevice, D3D::RenderState::ZEnable, 0);
    SetState(m_pDevice, D3D::RenderState::CullMode, Value(D3D::Cull::None));
    SetState(m_pDevice, D3D::RenderState::Lighting, 0);
    SetState(m_pDevice, D3D::RenderState::AlphaBlendEnable, 1);
    SetState(m_pDevice, D3D::RenderState::BlendOp, Value(D3D::BlendOp::Add));
    SetState(m_pDevice, D3D::RenderState::SrcBlend, Value(D3D::Blend::SrcAlpha));
    SetState(m_pDevice, D3D::RenderState::DestBlend, Value(D3D::Blend::InvSrcAlpha));
    // Clamping keeps the linear filter from mixing in texels of the opposite edge along a
    // texture's border.
    m_pDevice->SetSamplerState(0, D3D::SamplerState::AddressU, Value(D3D::TextureAddress::Clamp));
    m_pDevice->SetSamplerState(0, D3D::SamplerState::AddressV, Value(D3D::TextureAddress::Clamp));
    m_pDevice->SetSamplerState(0, D3D::SamplerState::MinFilter, Value(D3D::TextureFilter::Linear));
    m_pDevice->SetSamplerState(0, D3D::SamplerState::MagFilter, Value(D3D::TextureFilter::Linear));
}

// The number that the next pushed target will get, so it has to be read before the push. Slots are
// only ever added at the end while the renderer lives, which keeps a number good once given.
int32_t CD3D9Renderer::GetNextTargetSlot()
{
    return static_cast<int32_t>(m_RenderTargetSurfaces.size());
}

void CD3D9Renderer::PushBackBufferTarget()
{
    // The back buffer itself, not whatever surface is bound at the moment: a
    // viewport made while a render texture is bound must still draw on screen.
    CTargetSurface Target;
    // GetBackBuffer adds a reference, which now belongs to the slot. As the slot names no texture,
    // Reset gives it the new back buffer.
    m_pDevice->GetBackBuffer(0, 0, &Target.m_pSurface);
    m_RenderTargetSurfaces.push_back(Target);
}

// Adds a slot even when there is no texture or no surface to be had, so that the number read from
// GetNextTargetSlot still fits. Drawing into such a slot is then caught by the assertion in
// BeginTarget.
void CD3D9Renderer::PushTextureTarget(CD3D9Texture* _pTexture)
{
    CTargetSurface Target;
    Target.m_pTexture = _pTexture;
    if (_pTexture != nullptr && _pTexture->GetDeviceTexture() != nullptr)
        _pTexture->GetDeviceTexture()->GetSurfaceLevel(0, &Target.m_pSurface);
    m_RenderTargetSurfaces.push_back(Target);
}

void CD3D9Renderer::PushRenderTextureTarget(CTextureAtlas* _pAtlas)
{
    PushTextureTarget(_pAtlas != nullptr ? Base::DynamicCast<CD3D9Texture>(_pAtlas->GetTexture().Get()) : nullptr);
}

// Builds two descriptions of the same vertex side by side: the element list, from which the device
// declaration is made, and the flexible-format bits, which are stored with it.
CVertexDeclaration* CD3D9Renderer::CreateVertexDeclaration(const CVertexMemberList& _Members)
{
    std::vector<D3D::CVertexElement> Elements;
    uint32_t uFvf = 0;
    for (size_t i = 0; i < _Members.GetSize(); ++i)
    {
        const CVertexMember& Member = _Members[i];
        // Stream 0 is the one SetVertexBuffer binds. The usage Position is a placeholder that
        // ElementUsage overwrites.
        D3D::CVertexElement Element = {0, uint16_t(Member.m_Offset), ElementType(Member.m_Type), 0,
                                       D3D::DeclUsage::Position, 0};
        // A member of unknown use is reported and left out: nothing reads it.
        if (!ElementUsage(Member.m_Usage, Element.m_Usage, Element.m_UsageIndex))
            continue;
        Elements.push_back(Element);

        // Second texture coordinates and blend weights add no bit here and reach the device
        // through the element list alone. Position, colour and texture coordinates together give
        // Xyz, Diffuse and Tex1.
        switch (Member.m_Usage)
        {
        case VertexMemberUsage::Position:
            uFvf |= D3D::Fvf::Xyz;
            break;
        case VertexMemberUsage::Normal:
            uFvf |= D3D::Fvf::Normal;
            // The format bit by itself stands for three floats, so with any other type the bits
            // would contradict the element list. The same goes for the two floats of the texture
            // coordinates below.
            Base::Assert(Member.m_Type == VertexMemberType::Float3,
                         "_vertexMembers[i].m_Type == VertexMemberType::Float3", "", 0);
            break;
        case VertexMemberUsage::TexCoord:
            uFvf |= D3D::Fvf::Tex1;
            Base::Assert(Member.m_Type == VertexMemberType::Float2,
                         "_vertexMembers[i].m_Type == VertexMemberType::Float2", "", 0);
            break;
        case VertexMemberUsage::Color:
            uFvf |= D3D::Fvf::Diffuse;
            break;
        default:
            break;
        }
    }
    // The device is given no element count and reads up to this marker, so it has to come last.
    Elements.push_back(D3D::DeclEnd);

    D3D::CVertexDeclaration* pDeclaration = nullptr;
    AssertOk(m_pDevice->CreateVertexDeclaration(Elements.data(), &pDeclaration), "a vertex declaration");
    return new CD3D9VertexDeclaration(_Members, pDeclaration, uFvf);
}
} // namespace Engine
