// The OpenGL entry points the OpenGL back end calls, as one table of function
// pointers looked up through the windowing layer, and the few enumerant values
// it passes. Nothing above platform/ includes a GL header: the back end goes
// through this table, which also lets tests count or replace single calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::GL
{
using Enum = uint32_t;
using Bitfield = uint32_t;
using Uint = uint32_t;
using Int = int32_t;
using Sizei = int32_t;
using Float = float;
using SizeiPtr = ptrdiff_t;

#if defined(_WIN32)
#define OSTRAVEL_GL_CALL __stdcall
#else
#define OSTRAVEL_GL_CALL
#endif

// The enumerant values of the GL registry that the back end uses.
namespace Value
{
constexpr Enum NoError = 0;
constexpr Enum Points = 0x0000;
constexpr Enum Lines = 0x0001;
constexpr Enum Triangles = 0x0004;
constexpr Enum TriangleStrip = 0x0005;
constexpr Enum Zero = 0;
constexpr Enum One = 1;
constexpr Enum SrcAlpha = 0x0302;
constexpr Enum OneMinusSrcAlpha = 0x0303;
constexpr Enum CullFace = 0x0B44;
constexpr Enum Lighting = 0x0B50;
constexpr Enum DepthTest = 0x0B71;
constexpr Enum Blend = 0x0BE2;
constexpr Enum ScissorTest = 0x0C11;
constexpr Enum UnpackAlignment = 0x0CF5;
constexpr Enum PackAlignment = 0x0D05;
constexpr Enum MaxTextureSize = 0x0D33;
constexpr Enum Texture2D = 0x0DE1;
constexpr Enum UnsignedByte = 0x1401;
constexpr Enum UnsignedShort = 0x1403;
constexpr Enum FloatType = 0x1406;
constexpr Enum ModelView = 0x1700;
constexpr Enum Projection = 0x1701;
constexpr Enum Rgb = 0x1907;
constexpr Enum Rgba = 0x1908;
constexpr Enum Renderer = 0x1F01;
constexpr Enum Version = 0x1F02;
constexpr Enum Modulate = 0x2100;
constexpr Enum TextureEnvMode = 0x2200;
constexpr Enum TextureEnv = 0x2300;
constexpr Enum Linear = 0x2601;
constexpr Enum TextureMagFilter = 0x2800;
constexpr Enum TextureMinFilter = 0x2801;
constexpr Enum TextureWrapS = 0x2802;
constexpr Enum TextureWrapT = 0x2803;
constexpr Enum VertexArray = 0x8074;
constexpr Enum ColorArray = 0x8076;
constexpr Enum TextureCoordArray = 0x8078;
constexpr Enum TextureBinding2D = 0x8069;
constexpr Enum Bgra = 0x80E1;
constexpr Enum ClampToEdge = 0x812F;
constexpr Enum ArrayBuffer = 0x8892;
constexpr Enum ElementArrayBuffer = 0x8893;
constexpr Enum StreamDraw = 0x88E0;
constexpr Enum FramebufferComplete = 0x8CD5;
constexpr Enum ColorAttachment0 = 0x8CE0;
constexpr Enum Framebuffer = 0x8D40;
constexpr Bitfield DepthBufferBit = 0x0100;
constexpr Bitfield StencilBufferBit = 0x0400;
constexpr Bitfield ColorBufferBit = 0x4000;
} // namespace Value

struct CFunctions
{
    Enum(OSTRAVEL_GL_CALL* GetError)() = nullptr;
    const uint8_t*(OSTRAVEL_GL_CALL* GetString)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* Enable)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* Disable)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* BlendFunc)(Enum, Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* ClearColor)(Float, Float, Float, Float) = nullptr;
    void(OSTRAVEL_GL_CALL* Clear)(Bitfield) = nullptr;
    void(OSTRAVEL_GL_CALL* Viewport)(Int, Int, Sizei, Sizei) = nullptr;
    void(OSTRAVEL_GL_CALL* Scissor)(Int, Int, Sizei, Sizei) = nullptr;
    void(OSTRAVEL_GL_CALL* MatrixMode)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* LoadIdentity)() = nullptr;
    void(OSTRAVEL_GL_CALL* LoadMatrixf)(const Float*) = nullptr;
    void(OSTRAVEL_GL_CALL* MultMatrixf)(const Float*) = nullptr;
    void(OSTRAVEL_GL_CALL* EnableClientState)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* DisableClientState)(Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* ColorPointer)(Int, Enum, Sizei, const void*) = nullptr;
    void(OSTRAVEL_GL_CALL* TexCoordPointer)(Int, Enum, Sizei, const void*) = nullptr;
    void(OSTRAVEL_GL_CALL* VertexPointer)(Int, Enum, Sizei, const void*) = nullptr;
    void(OSTRAVEL_GL_CALL* DrawElements)(Enum, Sizei, Enum, const void*) = nullptr;
    void(OSTRAVEL_GL_CALL* GenTextures)(Sizei, Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* DeleteTextures)(Sizei, const Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* BindTexture)(Enum, Uint) = nullptr;
    void(OSTRAVEL_GL_CALL* TexImage2D)(Enum, Int, Int, Sizei, Sizei, Int, Enum, Enum, const void*) = nullptr;
    void(OSTRAVEL_GL_CALL* TexParameteri)(Enum, Enum, Int) = nullptr;
    void(OSTRAVEL_GL_CALL* TexEnvi)(Enum, Enum, Int) = nullptr;
    void(OSTRAVEL_GL_CALL* GetIntegerv)(Enum, Int*) = nullptr;
    void(OSTRAVEL_GL_CALL* PixelStorei)(Enum, Int) = nullptr;
    void(OSTRAVEL_GL_CALL* ReadPixels)(Int, Int, Sizei, Sizei, Enum, Enum, void*) = nullptr;
    void(OSTRAVEL_GL_CALL* Finish)() = nullptr;

    // The buffer-object entry points of the ARB extension, looked up by
    // their extension names.
    void(OSTRAVEL_GL_CALL* BindBufferARB)(Enum, Uint) = nullptr;
    void(OSTRAVEL_GL_CALL* GenBuffersARB)(Sizei, Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* BufferDataARB)(Enum, SizeiPtr, const void*, Enum) = nullptr;
    void(OSTRAVEL_GL_CALL* DeleteBuffersARB)(Sizei, const Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* GetBufferSubDataARB)(Enum, ptrdiff_t, SizeiPtr, void*) = nullptr;

    // Framebuffer objects, for drawing into textures; optional.
    void(OSTRAVEL_GL_CALL* GenFramebuffers)(Sizei, Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* DeleteFramebuffers)(Sizei, const Uint*) = nullptr;
    void(OSTRAVEL_GL_CALL* BindFramebuffer)(Enum, Uint) = nullptr;
    void(OSTRAVEL_GL_CALL* FramebufferTexture2D)(Enum, Enum, Enum, Uint, Int) = nullptr;
    Enum(OSTRAVEL_GL_CALL* CheckFramebufferStatus)(Enum) = nullptr;

    // Finds an entry point by name in the current context; null when absent.
    using ProcLoader = void* (*)(const char* _szName);

    // Fills every pointer through the loader (the default loader when
    // null). Returns the names of the required entry points that were not
    // found; the framebuffer ones may be missing without being listed.
    std::vector<std::string> Load(ProcLoader _pLoader = nullptr);

    // False once the context is gone: objects released after it have died
    // with it, and the library may no longer be loaded.
    bool m_bContextAlive = false;

    bool HasBufferObjects() const
    {
        return BindBufferARB && GenBuffersARB && BufferDataARB && DeleteBuffersARB && GetBufferSubDataARB;
    }
    bool HasFramebufferObjects() const
    {
        return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && FramebufferTexture2D &&
               CheckFramebufferStatus;
    }
};

// The process-wide table: entry points are looked up once per context.
CFunctions& Functions();

// Replaces the windowing layer's lookup for every later Load without a
// loader of its own; null restores it. Lets tests play a driver that lacks
// entry points.
void SetDefaultLoader(CFunctions::ProcLoader _pLoader);
} // namespace Platform::GL
