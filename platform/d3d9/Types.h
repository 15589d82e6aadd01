// Values and plain structures of the software graphics device: result codes,
// pixel formats, pools, the render, texture-stage and sampler states it knows,
// and the small records passed to its calls.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform::D3D9
{
// Result codes. Device loss keeps the values the renderer tests for.
using Result = int32_t;
namespace Results
{
constexpr Result Ok = 0;
constexpr Result InvalidCall = static_cast<Result>(0x8876086Cu);
constexpr Result DeviceLost = static_cast<Result>(0x88760868u);
constexpr Result DeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result NotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result OutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result WriteFailed = static_cast<Result>(0x80004005u);
} // namespace Results
inline bool Succeeded(Result _Result) { return _Result >= 0; }

enum class Format : uint32_t
{
    Unknown = 0,
    R8G8B8,   // 3 bytes a pixel: B, G, R in memory
    A8R8G8B8, // 4 bytes a pixel: B, G, R, A in memory (0xAARRGGBB little-endian)
    X8R8G8B8, // as A8R8G8B8, the fourth byte ignored and read as opaque
    D16,      // only accepted as the automatic depth format; there is no depth test
    Index16,
    Index32,
};
uint32_t BytesPerPixel(Format _Format); // 0 for formats without colour pixels

enum class Pool : uint32_t
{
    Default = 0,
    Managed,
    SystemMem,
};

namespace Usage
{
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t WriteOnly = 0x8;
constexpr uint32_t Dynamic = 0x200;
} // namespace Usage

namespace LockFlags
{
constexpr uint32_t ReadOnly = 0x10;
constexpr uint32_t NoOverwrite = 0x1000;
constexpr uint32_t Discard = 0x2000;
} // namespace LockFlags

namespace ClearFlags
{
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
} // namespace ClearFlags

// Flexible vertex format bits: the parts of a vertex, laid out in this order
// (position, normal, diffuse colour, texture coordinate sets of two floats).
namespace Fvf
{
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t TexCountMask = 0xF00;
constexpr uint32_t TexCountShift = 8;
constexpr uint32_t Tex1 = 0x100;
constexpr uint32_t Tex2 = 0x200;
} // namespace Fvf

enum class PrimitiveType : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class RenderState : uint32_t
{
    ZEnable = 7,
    AlphaBlendEnable = 27,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    Lighting = 137,
    BlendOp = 171,
    ScissorTestEnable = 174,
};

enum class Blend : uint32_t
{
    Zero = 1,
    One = 2,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
};

enum class BlendOp : uint32_t
{
    Add = 1,
};

enum class Cull : uint32_t
{
    None = 1,
    Clockwise = 2,
    CounterClockwise = 3,
};

enum class TextureStageState : uint32_t
{
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};

enum class TextureOp : uint32_t
{
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Add = 7,
};

// Stage arguments: at stage 0 "current" is the interpolated vertex colour.
enum class TextureArg : uint32_t
{
    Diffuse = 0,
    Current = 1,
    Texture = 2,
};

enum class SamplerState : uint32_t
{
    AddressU = 1,
    AddressV = 2,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};

enum class TextureAddress : uint32_t
{
    Wrap = 1,
    Clamp = 3,
};

enum class TextureFilter : uint32_t
{
    None = 0,
    Point = 1,
    Linear = 2,
};

enum class TransformState : uint32_t
{
    View = 2,
    Projection = 3,
    World = 256,
};

enum class SwapEffect : uint32_t
{
    Discard = 1,
    Flip = 2,
    Copy = 3,
};

enum class PresentInterval : uint32_t
{
    Default = 0,
    One = 1,
    Immediate = 0x80000000u,
};

// Vertex declaration element types, methods and usages.
enum class DeclType : uint8_t
{
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Color = 4, // packed 0xAARRGGBB
    Unused = 17,
};

enum class DeclUsage : uint8_t
{
    Position = 0,
    BlendWeight = 1,
    Normal = 3,
    TexCoord = 5,
    Color = 10,
};

struct CVertexElement
{
    uint16_t m_Stream;
    uint16_t m_Offset;
    DeclType m_Type;
    uint8_t m_Method;
    DeclUsage m_Usage;
    uint8_t m_UsageIndex;
};
// Closes an element list.
constexpr CVertexElement DeclEnd = {0xFF, 0, DeclType::Unused, 0, DeclUsage::Position, 0};

struct CRect
{
    int32_t m_Left;
    int32_t m_Top;
    int32_t m_Right;
    int32_t m_Bottom;
};

struct CViewport
{
    uint32_t m_X;
    uint32_t m_Y;
    uint32_t m_Width;
    uint32_t m_Height;
    float m_MinZ;
    float m_MaxZ;
};

// Row-vector 4 x 4 matrix: a point is transformed as p x M.
struct CMatrix
{
    float m[4][4];
    static CMatrix Identity();
};

struct CSurfaceDesc
{
    Format m_Format;
    uint32_t m_Usage;
    Pool m_Pool;
    uint32_t m_Width;
    uint32_t m_Height;
};

struct CLockedRect
{
    int32_t m_Pitch;
    void* m_pBits;
};

struct CPresentParams
{
    uint32_t m_BackBufferWidth = 0;
    uint32_t m_BackBufferHeight = 0;
    Format m_BackBufferFormat = Format::A8R8G8B8;
    uint32_t m_BackBufferCount = 1;
    SwapEffect m_SwapEffect = SwapEffect::Copy;
    bool m_bWindowed = true;
    bool m_bEnableAutoDepthStencil = false;
    Format m_AutoDepthStencilFormat = Format::Unknown;
    PresentInterval m_PresentationInterval = PresentInterval::Immediate;
    // Window shown by Present; null presents into memory only.
    SDL_Window* m_pDeviceWindow = nullptr;
};
} // namespace Platform::D3D9
