/*
 * Checks Direct3D 9 style calls, records the state they set, and turns clears and draws into work
 * for the tile renderer m_Tiles. Setters only store values and references; a draw validates its
 * input, gathers that state through BuildPipeline and queues it. Presenting, Reset, a simulated
 * loss and destruction finish the queue, because each reads or gives up what the queued work draws
 * on. Draws must lie between BeginScene and EndScene, while presenting must lie outside them.
 * m_Loss cuts across this: while it is not None, presenting fails and valid clears and draws
 * succeed without effect.
 */
#include "platform/d3d9/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/DeviceBuffer.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/WindowPresenter.h"

namespace Platform::D3D9
{
namespace
{
// Each element is a row of _A times a column of _B. With row vectors, as Direct3D uses, the result
// applies _A first and _B second, so the argument order matters.
CMatrix Multiply(const CMatrix& _A, const CMatrix& _B)
{
    CMatrix Out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            Out.m[r][c] = _A.m[r][0] * _B.m[0][c] + _A.m[r][1] * _B.m[1][c] + _A.m[r][2] * _B.m[2][c] +
                          _A.m[r][3] * _B.m[3][c];
    return Out;
}

// Flags arrive as raw integers; 0 and 1 pass, while 2 is refused rather than taken as true.
bool IsBool(uint32_t _uValue) { return _uValue <= 1; }

bool IsBlend(uint32_t _uValue)
{
    // The cast may produce a value with no enumerator. Such a value matches no case and falls
    // through to false, so callers can store the cast result once this has returned true.
    switch (Blend(_uValue))
    {
    case Blend::Zero:
    case Blend::One:
    case Blend::SrcAlpha:
    case Blend::InvSrcAlpha:
        return true;
    }
    return false;
}

// Works like IsBlend for texture operations. SetTextureStageState applies it to later stages too,
// before it looks at which stage is meant.
bool IsStageOp(uint32_t _uValue)
{
    switch (TextureOp(_uValue))
    {
    case TextureOp::Disable:
    case TextureOp::SelectArg1:
    case TextureOp::SelectArg2:
    case TextureOp::Modulate:
    case TextureOp::Add:
        return true;
    }
    return false;
}

// A range test from 0 up to Texture; the value is unsigned, so no lower bound is needed.
bool IsStageArg(uint32_t _uValue) { return _uValue <= uint32_t(TextureArg::Texture); }

// Both formats take 32 bits a pixel, which the presenting code relies on when it reads the back
// buffer as uint32_t.
bool IsBackBufferFormat(Format _Format) { return _Format == Format::A8R8G8B8 || _Format == Format::X8R8G8B8; }

// Indices a draw reads, or 0 for an unknown type.
uint64_t IndexCount(PrimitiveType _Type, uint32_t _uPrimitives)
{
    // The count is 64 bits wide so that a huge primitive count cannot wrap and slip past the index
    // buffer check in DrawIndexedPrimitive. As 32-bit arithmetic, 0x80000000 lines times 2 would
    // give 0.
    switch (_Type)
    {
    case PrimitiveType::PointList:
        return _uPrimitives;
    case PrimitiveType::LineList:
        return uint64_t(_uPrimitives) * 2;
    case PrimitiveType::LineStrip:
        // Neighbouring lines share an end point: 4 lines read 5 indices.
        return uint64_t(_uPrimitives) + 1;
    case PrimitiveType::TriangleList:
        return uint64_t(_uPrimitives) * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        // After the first triangle each further one adds a single index: 4 triangles read 6
        // indices, where a list would read 12.
        return uint64_t(_uPrimitives) + 2;
    }
    return 0;
}
} // namespace

CMatrix CMatrix::Identity()
{
    // The empty braces zero the matrix, so only the diagonal is left to set.
    CMatrix M = {};
    for (int i = 0; i < 4; ++i)
        M.m[i][i] = 1.0f;
    return M;
}

// The device is handed out only once it is complete; on the failure paths after the null check the
// caller finds a null pointer. Defaults are filled in before the checks, so an unknown format is
// replaced rather than refused.
Result CDevice::Create(CPresentParams& _Params, CDevice** _ppDevice)
{
    if (!_ppDevice)
        return Results::InvalidCall;
    *_ppDevice = nullptr;
    if ((_Params.m_BackBufferWidth == 0 || _Params.m_BackBufferHeight == 0) && _Params.m_pDeviceWindow)
    {
        // Each dimension is filled on its own: with width 0 and height 480 only the width comes
        // from the window. The zero start values and the clamp keep a negative size from turning
        // into a huge unsigned one.
        int Width = 0, Height = 0;
        SDL_GetWindowSize(_Params.m_pDeviceWindow, &Width, &Height);
        if (_Params.m_BackBufferWidth == 0)
            _Params.m_BackBufferWidth = uint32_t(std::max(Width, 0));
        if (_Params.m_BackBufferHeight == 0)
            _Params.m_BackBufferHeight = uint32_t(std::max(Height, 0));
    }
    if (_Params.m_BackBufferFormat == Format::Unknown)
        _Params.m_BackBufferFormat = Format::X8R8G8B8;
    // At most one back buffer is allowed, which is why GetBackBuffer knows only index 0.
    if (!IsBackBufferFormat(_Params.m_BackBufferFormat) || _Params.m_BackBufferCount > 1)
        return Results::InvalidCall;
    // Automatic depth creates no surface here. It only sets the starting depth flags in
    // ResetStates, yet the format must still be D16.
    if (_Params.m_bEnableAutoDepthStencil && _Params.m_AutoDepthStencilFormat != Format::D16)
        return Results::InvalidCall;
    CDevice* pDevice = new CDevice();
    pDevice->m_Params = _Params;
    // Must follow the copy of the parameters, because the size and format are read from m_Params.
    const Result Created = pDevice->CreateBackBuffer();
    if (!Succeeded(Created))
    {
        // Dropping the half-built device runs the destructor while its surface and binding
        // pointers are still null.
        pDevice->Release();
        return Created;
    }
    // Without a window there is no presenter, and presented frames reach only the front image.
    if (_Params.m_pDeviceWindow)
        pDevice->m_pPresenter = std::make_unique<CWindowPresenter>(_Params.m_pDeviceWindow);
    // Needs the back buffer, since it becomes the render target and gives the viewport and scissor
    // their size.
    pDevice->ResetStates();
    *_ppDevice = pDevice;
    return Results::Ok;
}

CDevice::~CDevice()
{
    // The queue has to be emptied here: the surfaces are released in this body, which runs before
    // the destructor of m_Tiles.
    m_Tiles.Finish();
    ReleaseBindings();
    SafeRelease(m_pBackBuffer);
}

// The new surface is made before the old one is released, so a failure leaves the device with its
// old back buffer. Reset depends on this when it restores the previous parameters.
Result CDevice::CreateBackBuffer()
{
    CSurface* pSurface = CSurface::Create(m_Params.m_BackBufferWidth, m_Params.m_BackBufferHeight,
                                          m_Params.m_BackBufferFormat, Pool::Default, Usage::RenderTarget);
    if (!pSurface)
        return Results::InvalidCall;
    SafeRelease(m_pBackBuffer);
    m_pBackBuffer = pSurface;
    return Results::Ok;
}

// Drops what the program can bind, the render target included, but not the back buffer, which the
// device keeps for itself. Callers must bind a render target again before further use, as other
// methods read it without a null check.
void CDevice::ReleaseBindings()
{
    SafeRelease(m_pRenderTarget);
    SafeRelease(m_pDeclaration);
    SafeRelease(m_pStream);
    SafeRelease(m_pIndices);
    SafeRelease(m_pTexture);
}

// The device's initial states, also restored by Reset.
void CDevice::ResetStates()
{
    // Comes first because the render target pointer is overwritten below; its old reference would
    // otherwise be lost.
    ReleaseBindings();
    // Draws are refused while depth testing or lighting is on. A program must therefore switch
    // lighting off, and depth testing too if it asked for automatic depth, before its first draw.
    m_bZEnable = m_Params.m_bEnableAutoDepthStencil;
    m_bDepthBound = m_Params.m_bEnableAutoDepthStencil;
    m_bBlend = false;
    m_SrcBlend = Blend::One;
    m_DestBlend = Blend::Zero;
    m_Cull = Cull::CounterClockwise;
    m_bLighting = true;
    m_bScissor = false;
    m_Scissor = {0, 0, int32_t(m_pBackBuffer->GetWidth()), int32_t(m_pBackBuffer->GetHeight())};
    m_ColorOp = TextureOp::Modulate;
    m_ColorArg1 = TextureArg::Texture;
    m_ColorArg2 = TextureArg::Current;
    m_AlphaOp = TextureOp::SelectArg1;
    m_AlphaArg1 = TextureArg::Texture;
    m_AlphaArg2 = TextureArg::Current;
    m_AddressU = m_AddressV = TextureAddress::Wrap;
    m_MagFilter = m_MinFilter = TextureFilter::Point;
    m_MipFilter = TextureFilter::None;
    m_World = m_View = m_Projection = CMatrix::Identity();
    // The cached product still belongs to the old matrices, so the next draw has to rebuild it.
    m_bCombinedDirty = true;
    m_FvfLayout = CVertexLayout();
    m_bUseDeclaration = false;
    m_uStreamOffset = m_uStreamStride = 0;
    // A scene left open across a Reset is closed, and BeginScene is needed again before drawing.
    m_bInScene = false;
    // The surface is held twice, once as back buffer and once as render target, so SetRenderTarget
    // can release its own reference without destroying the back buffer.
    m_pBackBuffer->AddRef();
    m_pRenderTarget = m_pBackBuffer;
    m_Viewport = {0, 0, m_pBackBuffer->GetWidth(), m_pBackBuffer->GetHeight(), 0.0f, 1.0f};
}

Result CDevice::TestCooperativeLevel() const
{
    // Lost means a Reset would still be refused; NotReset means it may be tried.
    switch (m_Loss)
    {
    case Loss::Lost:
        return Results::DeviceLost;
    case Loss::NotReset:
        return Results::DeviceNotReset;
    default:
        return Results::Ok;
    }
}

void CDevice::InjectDeviceLoss(bool _bResettable)
{
    // What was drawn before the loss stays drawn.
    m_Tiles.Finish();
    // A resettable loss goes straight to NotReset, so AllowReset is not needed before Reset.
    m_Loss = _bResettable ? Loss::NotReset : Loss::Lost;
}

void CDevice::AllowReset()
{
    // Only a lost device moves on; a working one stays working.
    if (m_Loss == Loss::Lost)
        m_Loss = Loss::NotReset;
}

// Works on a copy, so the caller's parameters change only on success. A device that was never lost
// may also be reset, for example to change its size, but a failure then leaves it in NotReset and
// it must be reset again before it can present.
Result CDevice::Reset(CPresentParams& _Params)
{
    if (m_Loss == Loss::Lost)
        return Results::DeviceLost;
    CPresentParams Params = _Params;
    if (Params.m_BackBufferWidth == 0 || Params.m_BackBufferHeight == 0)
    {
        int Width = 0, Height = 0;
        if (m_Params.m_pDeviceWindow)
            SDL_GetWindowSize(m_Params.m_pDeviceWindow, &Width, &Height);
        if (Params.m_BackBufferWidth == 0)
            Params.m_BackBufferWidth = uint32_t(std::max(Width, 0));
        if (Params.m_BackBufferHeight == 0)
            Params.m_BackBufferHeight = uint32_t(std::max(Height, 0));
    }
    if (Params.m_BackBufferFormat == Format::Unknown)
        Params.m_BackBufferFormat = Format::X8R8G8B8;
    // A null window means keep the present one.
    if (!Params.m_pDeviceWindow)
        Params.m_pDeviceWindow = m_Params.m_pDeviceWindow;
    if (!IsBackBufferFormat(Params.m_BackBufferFormat) || Params.m_BackBufferCount > 1 ||
        (Params.m_bEnableAutoDepthStencil && Params.m_AutoDepthStencilFormat != Format::D16))
    {
        // A failed reset leaves the device waiting for a good one.
        m_Loss = Loss::NotReset;
        return Results::InvalidCall;
    }
    // Queued work may still draw on the old back buffer, which CreateBackBuffer is about to
    // release.
    m_Tiles.Finish();
    // CreateBackBuffer reads m_Params, so the new values go in before the call and the old ones
    // are kept for putting back if it fails.
    const CPresentParams Previous = m_Params;
    m_Params = Params;
    const Result Created = CreateBackBuffer();
    if (!Succeeded(Created))
    {
        m_Params = Previous;
        m_Loss = Loss::NotReset;
        return Created;
    }
    // The presenter is rebuilt only when the window changes; a new size alone keeps it.
    if (m_Params.m_pDeviceWindow != Previous.m_pDeviceWindow)
        m_pPresenter = m_Params.m_pDeviceWindow ? std::make_unique<CWindowPresenter>(m_Params.m_pDeviceWindow)
                                                : nullptr;
    // Also gives up the render target's reference, which may still be to the old back buffer.
    ResetStates();
    m_Loss = Loss::None;
    // Tells the caller the size, format and window actually used.
    _Params = m_Params;
    return Results::Ok;
}

Result CDevice::Present()
{
    return Present(nullptr, 0);
}

// A dirty count of 0 shows the whole frame, and so does the first present, because the front image
// is still empty and its size does not match.
Result CDevice::Present(const CRect* _pDirtyRects, uint32_t _uDirtyCount)
{
    if (m_bInScene || (_uDirtyCount > 0 && _pDirtyRects == nullptr))
        return Results::InvalidCall;
    // Both loss states give the same result here; TestCooperativeLevel tells them apart.
    if (m_Loss != Loss::None)
        return Results::DeviceLost;
    // A front image of another size has nothing to keep.
    if (_uDirtyCount > 0 && m_FrontImage.size() == size_t(m_pBackBuffer->GetWidth()) * m_pBackBuffer->GetHeight())
        PresentPart(_pDirtyRects, _uDirtyCount);
    else
        PresentWhole();
    // Counts shown frames only; refused presents have returned above.
    ++m_uPresentCount;
    // Nothing below blocks until the display refreshes, so the device waits
    // itself: a program asking for vertical sync sleeps instead of spinning.
    WaitForRefresh();
    return Results::Ok;
}

namespace
{
// What the drawing threads need to copy finished rows, passed to them through a void pointer. It
// lives on the stack of PresentWhole, so it may be used only while FinishRows runs.
struct CFrameCopy
{
    // This pointer and the next refer to the start of the whole image, not to a band; the row
    // range picks the part.
    const uint32_t* m_pSource;
    uint32_t* m_pFront;
    uint32_t m_uWidth;
    // Set for X8R8G8B8, whose top byte carries no alpha; the pixels then go through CopyOpaque
    // instead of a plain copy.
    bool m_bOpaque;
    // Null pixels here mean the bands do not write to the window, and PresentWhole shows the frame
    // afterwards.
    CWindowPresenter::CRows m_Window;
};

// Copies rows from _Top up to but not including _Bottom. Bands that do not overlap write separate
// parts of the front image, so no lock is taken.
void CopyFrameRows(void* _pCopy, int32_t _Top, int32_t _Bottom)
{
    const CFrameCopy& Frame = *static_cast<const CFrameCopy*>(_pCopy);
    // Both values count pixels, not bytes: with a width of 640, rows 10 to 14 start at pixel 6400
    // and cover 2560 pixels.
    const size_t uAt = size_t(_Top) * Frame.m_uWidth, uCount = size_t(_Bottom - _Top) * Frame.m_uWidth;
    if (Frame.m_bOpaque)
        CopyOpaque(Frame.m_pSource + uAt, Frame.m_pFront + uAt, uCount);
    else
        std::memcpy(Frame.m_pFront + uAt, Frame.m_pSource + uAt, uCount * 4);
    if (Frame.m_Window.m_pPixels != nullptr)
        CWindowPresenter::CopyRows(Frame.m_Window, Frame.m_pSource, Frame.m_uWidth, _Top, _Bottom);
}
} // namespace

void CDevice::PresentWhole()
{
    // The threads that draw the frame copy each band's rows to the front
    // image and the window as soon as the band is drawn, while the rows are
    // still in their caches, instead of this thread copying the frame twice
    // once every band is done.
    const uint32_t uWidth = m_pBackBuffer->GetWidth(), uHeight = m_pBackBuffer->GetHeight();
    // Resizing may move the storage, so it must come before the data pointer is taken for the
    // copy.
    m_FrontImage.resize(size_t(uWidth) * uHeight);
    // BeginRows is called before the queue runs so that the bands already have the window's pixels
    // to write to.
    CFrameCopy Copy{reinterpret_cast<const uint32_t*>(m_pBackBuffer->GetBitsForDrawing()), m_FrontImage.data(), uWidth,
                    m_Params.m_BackBufferFormat == Format::X8R8G8B8,
                    m_pPresenter ? m_pPresenter->BeginRows(*m_pBackBuffer) : CWindowPresenter::CRows{}};
    // The queued clears and draws are completed here, with CopyFrameRows called for the finished
    // rows.
    m_Tiles.FinishRows(int32_t(uHeight), &CopyFrameRows, &Copy);
    if (!m_pPresenter)
        return;
    // If BeginRows gave pixels, the rows are already in place and EndRows closes that access.
    // Otherwise the presenter is given the finished back buffer as a whole.
    if (Copy.m_Window.m_pPixels != nullptr)
        m_pPresenter->EndRows();
    else
        m_pPresenter->Present(*m_pBackBuffer);
}

void CDevice::PresentPart(const CRect* _pDirtyRects, uint32_t _uDirtyCount)
{
    // The pixels are read directly below, so the queued drawing must be complete first.
    m_Tiles.Finish();
    const uint32_t uWidth = m_pBackBuffer->GetWidth(), uHeight = m_pBackBuffer->GetHeight();
    const uint32_t* pPixels = reinterpret_cast<const uint32_t*>(m_pBackBuffer->GetBits());
    const bool bOpaque = m_Params.m_BackBufferFormat == Format::X8R8G8B8;
    std::vector<CRect> Dirty;
    for (uint32_t i = 0; i < _uDirtyCount; ++i)
    {
        const CRect& R = _pDirtyRects[i];
        // Cuts the rectangle to the back buffer. At 640 by 480, left -10, top 470, right 50,
        // bottom 500 becomes 0, 470, 50, 480.
        const CRect Cut = {std::max(R.m_Left, 0), std::max(R.m_Top, 0), std::min(R.m_Right, int32_t(uWidth)),
                           std::min(R.m_Bottom, int32_t(uHeight))};
        // A rectangle wholly outside comes out with crossed edges, such as left 700 and right 640.
        // It is dropped here, as its negative width would become an enormous count in the copy
        // below.
        if (Cut.m_Left < Cut.m_Right && Cut.m_Top < Cut.m_Bottom)
            Dirty.push_back(Cut);
    }
    for (const CRect& R : Dirty)
        for (int32_t y = R.m_Top; y < R.m_Bottom; ++y)
        {
            // Pixel offset of the row's first dirty pixel: at width 640, row 2 and left 5 give
            // 1285. Rectangles are copied one by one, so pixels shared by two of them are copied
            // twice.
            const size_t uAt = size_t(y) * uWidth + size_t(R.m_Left);
            const size_t uCount = size_t(R.m_Right - R.m_Left);
            if (bOpaque)
                CopyOpaque(pPixels + uAt, m_FrontImage.data() + uAt, uCount);
            else
                std::memcpy(m_FrontImage.data() + uAt, pPixels + uAt, uCount * 4);
        }
    if (m_pPresenter)
        m_pPresenter->Present(*m_pBackBuffer, Dirty.data(), uint32_t(Dirty.size()));
}

void CDevice::WaitForRefresh()
{
    // Other intervals return at once. Without a window there is no display to ask, so the pacer is
    // given a rate of 0.
    if (m_Params.m_PresentationInterval == PresentInterval::One)
        m_Pacer.Wait(m_pPresenter ? m_pPresenter->GetRefreshRate() : 0.0);
}

Result CDevice::BeginScene()
{
    // Scenes do not nest: a second BeginScene is refused and the open scene stays open.
    if (m_bInScene)
        return Results::InvalidCall;
    m_bInScene = true;
    return Results::Ok;
}

Result CDevice::EndScene()
{
    if (!m_bInScene)
        return Results::InvalidCall;
    // Only the flag changes; the queue is finished later, when the frame is presented.
    m_bInScene = false;
    return Results::Ok;
}

Result CDevice::Clear(uint32_t _uCount, const CRect* _pRects, uint32_t _uFlags, uint32_t _uColor,
                      float /*_fZ*/, uint32_t /*_uStencil*/)
{
    // One unknown flag bit refuses the whole call, even if the known ones are valid.
    constexpr uint32_t uKnown = ClearFlags::Target | ClearFlags::ZBuffer | ClearFlags::Stencil;
    if (_uFlags == 0 || (_uFlags & ~uKnown) || (_uCount > 0 && !_pRects))
        return Results::InvalidCall;
    // Depth and stencil clears need depth to be bound, which holds only when automatic depth was
    // asked for and SetDepthStencilSurface has not removed it since.
    if ((_uFlags & (ClearFlags::ZBuffer | ClearFlags::Stencil)) && !m_bDepthBound)
        return Results::InvalidCall;
    // Comes after the checks, so bad arguments are reported even while the device is lost. A clear
    // of depth or stencil alone succeeds and changes nothing, as there is no such buffer.
    if (m_Loss != Loss::None || !(_uFlags & ClearFlags::Target))
        return Results::Ok;
    CRect Bounds = {int32_t(m_Viewport.m_X), int32_t(m_Viewport.m_Y),
                    int32_t(m_Viewport.m_X + m_Viewport.m_Width), int32_t(m_Viewport.m_Y + m_Viewport.m_Height)};
    if (m_bScissor)
        Bounds = {std::max(Bounds.m_Left, m_Scissor.m_Left), std::max(Bounds.m_Top, m_Scissor.m_Top),
                  std::min(Bounds.m_Right, m_Scissor.m_Right), std::min(Bounds.m_Bottom, m_Scissor.m_Bottom)};
    // With no rectangles the loop runs once and fills the full bounds.
    const uint32_t uRects = (_uCount == 0 || !_pRects) ? 1 : _uCount;
    for (uint32_t r = 0; r < uRects; ++r)
    {
        CRect Rect = Bounds;
        if (_uCount > 0)
            Rect = {std::max(Bounds.m_Left, _pRects[r].m_Left), std::max(Bounds.m_Top, _pRects[r].m_Top),
                    std::min(Bounds.m_Right, _pRects[r].m_Right), std::min(Bounds.m_Bottom, _pRects[r].m_Bottom)};
        // The fill is queued for the target bound now. The rectangle is passed on even if cutting
        // left nothing of it.
        m_Tiles.AddFill(m_pRenderTarget, Rect, _uColor);
    }
    return Results::Ok;
}

// Checks the value before storing it, so a refused call leaves the state as it was. BuildPipeline
// reads the stored states at each draw; setting one queues nothing.
Result CDevice::SetRenderState(RenderState _State, uint32_t _uValue)
{
    switch (_State)
    {
    case RenderState::ZEnable:
        if (!IsBool(_uValue))
            return Results::InvalidCall;
        m_bZEnable = _uValue != 0;
        return Results::Ok;
    case RenderState::AlphaBlendEnable:
        if (!IsBool(_uValue))
            return Results::InvalidCall;
        m_bBlend = _uValue != 0;
        return Results::Ok;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
        // Source and destination accept the same factors, so they share the test and differ only
        // in the member assigned.
        if (!IsBlend(_uValue))
            return Results::InvalidCall;
        (_State == RenderState::SrcBlend ? m_SrcBlend : m_DestBlend) = Blend(_uValue);
        return Results::Ok;
    case RenderState::CullMode:
        // Relies on the cull modes being numbered without gaps from None to CounterClockwise.
        if (_uValue < uint32_t(Cull::None) || _uValue > uint32_t(Cull::CounterClockwise))
            return Results::InvalidCall;
        m_Cull = Cull(_uValue);
        return Results::Ok;
    case RenderState::Lighting:
        if (!IsBool(_uValue))
            return Results::InvalidCall;
        m_bLighting = _uValue != 0;
        return Results::Ok;
    case RenderState::BlendOp:
        // Addition is the only blend operation, so there is nothing to store and GetRenderState
        // answers with the constant.
        return _uValue == uint32_t(BlendOp::Add) ? Results::Ok : Results::InvalidCall;
    case RenderState::ScissorTestEnable:
        if (!IsBool(_uValue))
            return Results::InvalidCall;
        m_bScissor = _uValue != 0;
        return Results::Ok;
    }
    return Results::InvalidCall;
}

// Reads back what SetRenderState or ResetStates stored, with flags as 0 or 1. On failure the
// output is left untouched.
Result CDevice::GetRenderState(RenderState _State, uint32_t* _pValue) const
{
    if (!_pValue)
        return Results::InvalidCall;
    switch (_State)
    {
    case RenderState::ZEnable:
        *_pValue = m_bZEnable;
        return Results::Ok;
    case RenderState::AlphaBlendEnable:
        *_pValue = m_bBlend;
        return Results::Ok;
    case RenderState::SrcBlend:
        *_pValue = uint32_t(m_SrcBlend);
        return Results::Ok;
    case RenderState::DestBlend:
        *_pValue = uint32_t(m_DestBlend);
        return Results::Ok;
    case RenderState::CullMode:
        *_pValue = uint32_t(m_Cull);
        return Results::Ok;
    case RenderState::Lighting:
        *_pValue = m_bLighting;
        return Results::Ok;
    case RenderState::BlendOp:
        *_pValue = uint32_t(BlendOp::Add);
        return Results::Ok;
    case RenderState::ScissorTestEnable:
        *_pValue = m_bScissor;
        return Results::Ok;
    }
    return Results::InvalidCall;
}

Result CDevice::SetTextureStageState(uint32_t _uStage, TextureStageState _State, uint32_t _uValue)
{
    // Eight stages exist as numbers, but only stage 0 has stored state.
    if (_uStage >= 8)
        return Results::InvalidCall;
    const bool bOp = _State == TextureStageState::ColorOp || _State == TextureStageState::AlphaOp;
    const bool bArg = _State == TextureStageState::ColorArg1 || _State == TextureStageState::ColorArg2 ||
                      _State == TextureStageState::AlphaArg1 || _State == TextureStageState::AlphaArg2;
    // The value must suit the kind of state, an operation or an argument. This is checked before
    // the stage number matters, so an invalid operation is refused on stage 3 just as on stage 0.
    if ((!bOp && !bArg) || (bOp && !IsStageOp(_uValue)) || (bArg && !IsStageArg(_uValue)))
        return Results::InvalidCall;
    // Only stage 0 blends; later stages may only be switched off.
    if (_uStage > 0)
        return (bOp && TextureOp(_uValue) == TextureOp::Disable) ? Results::Ok : Results::InvalidCall;
    // Only stage 0 gets this far, with a value already checked, so the casts below need no further
    // test.
    switch (_State)
    {
    case TextureStageState::ColorOp:
        m_ColorOp = TextureOp(_uValue);
        break;
    case TextureStageState::ColorArg1:
        m_ColorArg1 = TextureArg(_uValue);
        break;
    case TextureStageState::ColorArg2:
        m_ColorArg2 = TextureArg(_uValue);
        break;
    case TextureStageState::AlphaOp:
        m_AlphaOp = TextureOp(_uValue);
        break;
    case TextureStageState::AlphaArg1:
        m_AlphaArg1 = TextureArg(_uValue);
        break;
    case TextureStageState::AlphaArg2:
        m_AlphaArg2 = TextureArg(_uValue);
        break;
    }
    return Results::Ok;
}

Result CDevice::SetSamplerState(uint32_t _uSampler, SamplerState _State, uint32_t _uValue)
{
    if (_uSampler != 0)
        return Results::InvalidCall;
    switch (_State)
    {
    case SamplerState::AddressU:
    case SamplerState::AddressV:
        // Other addressing modes are refused, which lets BuildPipeline reduce each direction to a
        // single clamp flag.
        if (TextureAddress(_uValue) != TextureAddress::Wrap && TextureAddress(_uValue) != TextureAddress::Clamp)
            return Results::InvalidCall;
        (_State == SamplerState::AddressU ? m_AddressU : m_AddressV) = TextureAddress(_uValue);
        return Results::Ok;
    case SamplerState::MagFilter:
    case SamplerState::MinFilter:
        // None is refused for these two filters, so not linear can be read as point when the
        // pipeline is built.
        if (TextureFilter(_uValue) != TextureFilter::Point && TextureFilter(_uValue) != TextureFilter::Linear)
            return Results::InvalidCall;
        (_State == SamplerState::MagFilter ? m_MagFilter : m_MinFilter) = TextureFilter(_uValue);
        return Results::Ok;
    case SamplerState::MipFilter:
        // Accepted and ignored: textures have one level.
        if (_uValue > uint32_t(TextureFilter::Linear))
            return Results::InvalidCall;
        m_MipFilter = TextureFilter(_uValue);
        return Results::Ok;
    }
    return Results::InvalidCall;
}

Result CDevice::SetTransform(TransformState _State, const CMatrix* _pMatrix)
{
    if (!_pMatrix)
        return Results::InvalidCall;
    switch (_State)
    {
    case TransformState::World:
        m_World = *_pMatrix;
        break;
    case TransformState::View:
        m_View = *_pMatrix;
        break;
    case TransformState::Projection:
        m_Projection = *_pMatrix;
        break;
    default:
        // Returns before the dirty flag is set, since no matrix has changed.
        return Results::InvalidCall;
    }
    // The product is left for the next draw, so setting world, view and projection in a row costs
    // one rebuild instead of three.
    m_bCombinedDirty = true;
    return Results::Ok;
}

// Returns a reference to the cached product, which a later rebuild overwrites;
// DrawIndexedPrimitive copies it into its call for that reason.
const CMatrix& CDevice::CombinedTransform()
{
    if (m_bCombinedDirty)
    {
        // A vertex goes through world, then view, then projection; another order would give a
        // different transform.
        m_Combined = Multiply(Multiply(m_World, m_View), m_Projection);
        m_bCombinedDirty = false;
    }
    return m_Combined;
}

Result CDevice::SetViewport(const CViewport* _pViewport)
{
    // The viewport must not be empty and must fit the current render target. The sums are 64 bits
    // wide: as 32-bit values, X 0xFFFFFFF0 plus width 32 would wrap to 16 and pass.
    if (!_pViewport || _pViewport->m_Width == 0 || _pViewport->m_Height == 0 ||
        uint64_t(_pViewport->m_X) + _pViewport->m_Width > m_pRenderTarget->GetWidth() ||
        uint64_t(_pViewport->m_Y) + _pViewport->m_Height > m_pRenderTarget->GetHeight())
        return Results::InvalidCall;
    // Lasts until the next SetRenderTarget or Reset, both of which replace it, so a program sets
    // its viewport after choosing the target.
    m_Viewport = *_pViewport;
    return Results::Ok;
}

Result CDevice::GetViewport(CViewport* _pViewport) const
{
    if (!_pViewport)
        return Results::InvalidCall;
    *_pViewport = m_Viewport;
    return Results::Ok;
}

Result CDevice::SetScissorRect(const CRect* _pRect)
{
    // Crossed edges are refused but an empty rectangle is allowed, and with the test on it cuts
    // everything away. The rectangle may reach beyond the target, as it is intersected with the
    // viewport when used.
    if (!_pRect || _pRect->m_Left > _pRect->m_Right || _pRect->m_Top > _pRect->m_Bottom)
        return Results::InvalidCall;
    m_Scissor = *_pRect;
    return Results::Ok;
}

Result CDevice::GetBackBuffer(uint32_t _uSwapChain, uint32_t _uIndex, CSurface** _ppSurface)
{
    if (!_ppSurface)
        return Results::InvalidCall;
    *_ppSurface = nullptr;
    // There is one swap chain with one back buffer, so both numbers must be 0.
    if (_uSwapChain != 0 || _uIndex != 0)
        return Results::InvalidCall;
    // The caller receives its own reference and must release it. A surface still held across a
    // Reset stays alive but is no longer the device's back buffer.
    m_pBackBuffer->AddRef();
    *_ppSurface = m_pBackBuffer;
    return Results::Ok;
}

Result CDevice::GetRenderTarget(uint32_t _uIndex, CSurface** _ppSurface)
{
    if (!_ppSurface)
        return Results::InvalidCall;
    *_ppSurface = nullptr;
    if (_uIndex != 0)
        return Results::InvalidCall;
    // As with GetBackBuffer, the reference added here belongs to the caller.
    m_pRenderTarget->AddRef();
    *_ppSurface = m_pRenderTarget;
    return Results::Ok;
}

Result CDevice::SetRenderTarget(uint32_t _uIndex, CSurface* _pSurface)
{
    if (_uIndex != 0 || !_pSurface || !_pSurface->IsRenderTarget())
        return Results::InvalidCall;
    // Taken before the old target is released: if the same surface is set again, releasing first
    // could destroy it.
    _pSurface->AddRef();
    SafeRelease(m_pRenderTarget);
    m_pRenderTarget = _pSurface;
    // The old viewport might not fit the new surface. The scissor rectangle is left as it was.
    m_Viewport = {0, 0, _pSurface->GetWidth(), _pSurface->GetHeight(), 0.0f, 1.0f};
    return Results::Ok;
}

Result CDevice::SetDepthStencilSurface(CSurface* _pSurface)
{
    if (_pSurface)
        return Results::InvalidCall;
    // Depth and stencil clears are refused from here on, until a Reset with automatic depth. The
    // depth test state is not changed.
    m_bDepthBound = false;
    return Results::Ok;
}

// The device keeps no record of the textures and buffers made here and below; it holds a reference
// only once they are bound.
Result CDevice::CreateTexture(uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels, uint32_t _uUsage,
                              Format _Format, Pool _Pool, CTexture** _ppTexture)
{
    return CTexture::Create(_uWidth, _uHeight, _uLevels, _uUsage, _Format, _Pool, _ppTexture);
}

Result CDevice::CreateVertexBuffer(uint32_t _uLength, uint32_t _uUsage, uint32_t _uFvf, Pool _Pool,
                                   CVertexBuffer** _ppBuffer)
{
    return CVertexBuffer::Create(_uLength, _uUsage, _uFvf, _Pool, _ppBuffer);
}

Result CDevice::CreateIndexBuffer(uint32_t _uLength, uint32_t _uUsage, Format _Format, Pool _Pool,
                                  CIndexBuffer** _ppBuffer)
{
    return CIndexBuffer::Create(_uLength, _uUsage, _Format, _Pool, _ppBuffer);
}

Result CDevice::CreateOffscreenPlainSurface(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool,
                                            CSurface** _ppSurface)
{
    // Usage 0 means the surface is made without the render target flag the back buffer gets. The
    // factory reports failure by a null pointer, which is turned into an error result here.
    if (!_ppSurface)
        return Results::InvalidCall;
    *_ppSurface = CSurface::Create(_uWidth, _uHeight, _Format, _Pool, 0);
    return *_ppSurface ? Results::Ok : Results::InvalidCall;
}

Result CDevice::CreateVertexDeclaration(const CVertexElement* _pElements, CVertexDeclaration** _ppDeclaration)
{
    return CVertexDeclaration::Create(_pElements, _ppDeclaration);
}

Result CDevice::CreateVertexShader(const uint32_t* /*_pFunction*/, CShader** _ppShader)
{
    // Clears the output so that a caller ignoring the result does not go on with an uninitialised
    // pointer.
    if (_ppShader)
        *_ppShader = nullptr;
    return Results::NotAvailable;
}

Result CDevice::CreatePixelShader(const uint32_t* /*_pFunction*/, CShader** _ppShader)
{
    if (_ppShader)
        *_ppShader = nullptr;
    return Results::NotAvailable;
}

Result CDevice::SetFVF(uint32_t _uFvf)
{
    // Decoded into a local first, so a refused format leaves the previous layout in use.
    CVertexLayout Layout;
    if (!CVertexLayout::FromFvf(_uFvf, Layout))
        return Results::InvalidCall;
    m_FvfLayout = Layout;
    // The latest of SetFVF and SetVertexDeclaration decides the layout. A declaration set earlier
    // stays referenced but is not read.
    m_bUseDeclaration = false;
    return Results::Ok;
}

Result CDevice::SetVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    // The new reference is taken before the old is dropped, so setting the same declaration again
    // is harmless; the stream, index and texture setters follow the same order.
    if (_pDeclaration)
        _pDeclaration->AddRef();
    SafeRelease(m_pDeclaration);
    m_pDeclaration = _pDeclaration;
    // Null goes back to the layout of the last SetFVF. The flag is true only while m_pDeclaration
    // is set, which the draw relies on when it follows the pointer.
    m_bUseDeclaration = _pDeclaration != nullptr;
    return Results::Ok;
}

Result CDevice::SetStreamSource(uint32_t _uStream, CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride)
{
    // Only stream 0 exists, and the offset must fall inside the buffer. A stride of 0 is accepted
    // here but makes a later draw fail.
    if (_uStream != 0 || (_pBuffer && _uOffset >= _pBuffer->GetSize()))
        return Results::InvalidCall;
    if (_pBuffer)
        _pBuffer->AddRef();
    SafeRelease(m_pStream);
    m_pStream = _pBuffer;
    m_uStreamOffset = _uOffset;
    m_uStreamStride = _uStride;
    return Results::Ok;
}

Result CDevice::SetIndices(CIndexBuffer* _pBuffer)
{
    if (_pBuffer)
        _pBuffer->AddRef();
    SafeRelease(m_pIndices);
    m_pIndices = _pBuffer;
    return Results::Ok;
}

Result CDevice::SetTexture(uint32_t _uStage, CTexture* _pTexture)
{
    // Later stages accept null only, so a program may clear all eight in a loop while real
    // textures go to stage 0.
    if (_uStage >= 8 || (_uStage > 0 && _pTexture))
        return Results::InvalidCall;
    if (_uStage > 0)
        return Results::Ok;
    if (_pTexture)
        _pTexture->AddRef();
    SafeRelease(m_pTexture);
    m_pTexture = _pTexture;
    return Results::Ok;
}

// Turns the recorded state into what one draw needs. It returns false before writing to _State, so
// the caller must not use _State after a refusal.
bool CDevice::BuildPipeline(CPipelineState& _State) const
{
    // Depth testing and lighting are not implemented: a draw that needs
    // them is refused instead of drawn wrongly.
    if (m_bZEnable || m_bLighting)
        return false;
    _State.m_pTarget = m_pRenderTarget;
    int32_t Left = int32_t(m_Viewport.m_X), Top = int32_t(m_Viewport.m_Y);
    int32_t Right = int32_t(m_Viewport.m_X + m_Viewport.m_Width), Bottom = int32_t(m_Viewport.m_Y + m_Viewport.m_Height);
    Right = std::min(Right, int32_t(m_pRenderTarget->GetWidth()));
    Bottom = std::min(Bottom, int32_t(m_pRenderTarget->GetHeight()));
    // Taken before the scissor is applied, so it stays at the viewport's edge: with the viewport
    // at 0 and a scissor from 100, m_SpanLeft is 0 while m_ClipLeft is 100.
    _State.m_SpanLeft = Left;
    if (m_bScissor)
    {
        Left = std::max(Left, m_Scissor.m_Left);
        Top = std::max(Top, m_Scissor.m_Top);
        Right = std::min(Right, m_Scissor.m_Right);
        Bottom = std::min(Bottom, m_Scissor.m_Bottom);
    }
    _State.m_ClipLeft = Left;
    _State.m_ClipTop = Top;
    _State.m_ClipRight = Right;
    _State.m_ClipBottom = Bottom;
    // The viewport is passed uncut beside the clip rectangle, so the scissor trims the picture
    // without shifting or scaling it.
    _State.m_ViewportX = float(m_Viewport.m_X);
    _State.m_ViewportY = float(m_Viewport.m_Y);
    _State.m_ViewportWidth = float(m_Viewport.m_Width);
    _State.m_ViewportHeight = float(m_Viewport.m_Height);
    // Null when no texture is bound. This pointer and the target are passed without adding a
    // reference here.
    _State.m_pTexture = m_pTexture ? m_pTexture->GetSurface() : nullptr;
    _State.m_bClampU = m_AddressU == TextureAddress::Clamp;
    _State.m_bClampV = m_AddressV == TextureAddress::Clamp;
    _State.m_bMagLinear = m_MagFilter == TextureFilter::Linear;
    _State.m_bMinLinear = m_MinFilter == TextureFilter::Linear;
    _State.m_ColorOp = m_ColorOp;
    _State.m_ColorArg1 = m_ColorArg1;
    _State.m_ColorArg2 = m_ColorArg2;
    _State.m_AlphaOp = m_AlphaOp;
    _State.m_AlphaArg1 = m_AlphaArg1;
    _State.m_AlphaArg2 = m_AlphaArg2;
    _State.m_bBlend = m_bBlend;
    _State.m_SrcBlend = m_SrcBlend;
    _State.m_DestBlend = m_DestBlend;
    _State.m_Cull = m_Cull;
    return true;
}

// The checks run from cheap to costly, and nothing is queued until they have all passed, so a
// refused draw leaves the queue as it was.
Result CDevice::DrawIndexedPrimitive(PrimitiveType _Type, int32_t _BaseVertex, uint32_t _uMinIndex,
                                     uint32_t _uNumVertices, uint32_t _uStartIndex, uint32_t _uPrimitiveCount)
{
    if (!m_bInScene)
        return Results::InvalidCall;
    const uint64_t uIndexCount = IndexCount(_Type, _uPrimitiveCount);
    if (uIndexCount == 0 || _uNumVertices == 0)
        return Results::InvalidCall;
    // Points at the layout in force; the contents are copied into the call further down.
    const CVertexLayout* pLayout = m_bUseDeclaration ? &m_pDeclaration->GetLayout() : &m_FvfLayout;
    if (!pLayout->IsValid() || !m_pStream || !m_pIndices || m_uStreamStride == 0)
        return Results::InvalidCall;
    // Indices are 2 bytes each: two listed triangles from start index 6 need (6 + 6) * 2 = 24
    // bytes.
    if ((uint64_t(_uStartIndex) + uIndexCount) * 2 > m_pIndices->GetSize())
        return Results::InvalidCall;
    // Every vertex the index range may reach must lie inside the stream.
    const int64_t FirstVertex = int64_t(_BaseVertex) + _uMinIndex;
    // With base 100, lowest index 4 and 8 vertices, the range runs from 104 to 111. At stride 24,
    // extent 24 and offset 0 the stream must then hold 111 * 24 + 24 = 2688 bytes. The signed
    // 64-bit type lets a negative base be detected instead of wrapping.
    const int64_t LastVertex = FirstVertex + _uNumVertices - 1;
    if (FirstVertex < 0 ||
        uint64_t(LastVertex) * m_uStreamStride + m_uStreamOffset + pLayout->m_uExtent > m_pStream->GetSize())
        return Results::InvalidCall;
    const uint8_t* pIndexBytes = m_pIndices->GetData() + size_t(_uStartIndex) * 2;
    for (uint64_t i = 0; i < uIndexCount; ++i)
    {
        uint16_t uIndex;
        // Copied rather than read through a cast pointer, which keeps the access valid whatever
        // the alignment of the bytes.
        std::memcpy(&uIndex, pIndexBytes + i * 2, 2);
        // The range check above covered only the promised vertices, so each index must keep the
        // promise. With lowest index 4 and 8 vertices, 4 to 11 pass and 12 is refused, as 12 - 4
        // is not below 8.
        if (uIndex < _uMinIndex || uIndex - _uMinIndex >= _uNumVertices)
            return Results::InvalidCall;
    }
    CPipelineState State;
    if (!BuildPipeline(State))
        return Results::InvalidCall;
    // Tested after validation, so a wrong draw is reported even on a lost device, while a valid
    // one succeeds and draws nothing.
    if (m_Loss != Loss::None)
        return Results::Ok;

    // The vertices are transformed and the primitives clipped when the
    // queue runs, from copies of what the call reads.
    m_Tiles.SetState(State);
    // The base vertex has no field of its own, because it is already part of the vertex address
    // below.
    CDrawCall Call;
    Call.m_Type = _Type;
    Call.m_uPrimitives = _uPrimitiveCount;
    Call.m_Transform = CombinedTransform();
    Call.m_Layout = *pLayout;
    Call.m_uStride = m_uStreamStride;
    // Points at the first vertex of the range, not at vertex 0 of the stream. m_uMinIndex goes
    // along so that an index can be made relative to it: with lowest index 4, index 4 means the
    // first vertex here.
    Call.m_pVertices = m_pStream->GetData() + m_uStreamOffset + size_t(FirstVertex) * m_uStreamStride;
    Call.m_uVertexCount = _uNumVertices;
    Call.m_pIndices = pIndexBytes;
    // The narrowing loses nothing: the count has passed the check against the index buffer, whose
    // length was given in 32 bits.
    Call.m_uIndexCount = uint32_t(uIndexCount);
    Call.m_uMinIndex = _uMinIndex;
    m_Tiles.AddDraw(Call);
    return Results::Ok;
}
} // namespace Platform::D3D9
