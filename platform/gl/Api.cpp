/*
 * Checks the hand-typed enumerant values against the system's GL headers at compile time, and
 * fills the table of GL entry points at run time. Load picks a loader, then Fetch looks up each
 * name and stores the pointer in its member, noting required names that were not found. The table
 * returned by Functions and the default loader are process-wide state, so a replacement loader has
 * to be set before the Load that should use it.
 */
#include "platform/gl/Api.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace Platform::GL
{
// The values above are typed in by hand; the system's headers vouch for them.
static_assert(Value::Triangles == GL_TRIANGLES && Value::TriangleStrip == GL_TRIANGLE_STRIP);
static_assert(Value::Points == GL_POINTS && Value::Lines == GL_LINES);
static_assert(Value::SrcAlpha == GL_SRC_ALPHA && Value::OneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA);
static_assert(Value::CullFace == GL_CULL_FACE && Value::Lighting == GL_LIGHTING);
static_assert(Value::DepthTest == GL_DEPTH_TEST && Value::Blend == GL_BLEND);
static_assert(Value::ScissorTest == GL_SCISSOR_TEST && Value::Texture2D == GL_TEXTURE_2D);
static_assert(Value::UnpackAlignment == GL_UNPACK_ALIGNMENT && Value::PackAlignment == GL_PACK_ALIGNMENT);
static_assert(Value::UnsignedByte == GL_UNSIGNED_BYTE && Value::UnsignedShort == GL_UNSIGNED_SHORT);
static_assert(Value::FloatType == GL_FLOAT && Value::ModelView == GL_MODELVIEW);
static_assert(Value::Projection == GL_PROJECTION && Value::Rgb == GL_RGB && Value::Rgba == GL_RGBA);
static_assert(Value::Renderer == GL_RENDERER && Value::Version == GL_VERSION);
static_assert(Value::Modulate == GL_MODULATE && Value::TextureEnvMode == GL_TEXTURE_ENV_MODE);
static_assert(Value::TextureEnv == GL_TEXTURE_ENV && Value::Linear == GL_LINEAR);
static_assert(Value::TextureMagFilter == GL_TEXTURE_MAG_FILTER && Value::TextureMinFilter == GL_TEXTURE_MIN_FILTER);
static_assert(Value::TextureWrapS == GL_TEXTURE_WRAP_S && Value::TextureWrapT == GL_TEXTURE_WRAP_T);
static_assert(Value::VertexArray == GL_VERTEX_ARRAY && Value::ColorArray == GL_COLOR_ARRAY);
static_assert(Value::TextureCoordArray == GL_TEXTURE_COORD_ARRAY);
static_assert(Value::TextureBinding2D == GL_TEXTURE_BINDING_2D && Value::Bgra == GL_BGRA);
static_assert(Value::ClampToEdge == GL_CLAMP_TO_EDGE);
// The buffer-object values are compared with the ARB names, matching the ARB entry points that
// Load looks up.
static_assert(Value::ArrayBuffer == GL_ARRAY_BUFFER_ARB && Value::ElementArrayBuffer == GL_ELEMENT_ARRAY_BUFFER_ARB);
static_assert(Value::StreamDraw == GL_STREAM_DRAW_ARB);
static_assert(Value::FramebufferComplete == GL_FRAMEBUFFER_COMPLETE);
static_assert(Value::ColorAttachment0 == GL_COLOR_ATTACHMENT0 && Value::Framebuffer == GL_FRAMEBUFFER);
// These are bits to be combined in one Clear call: colour and depth together are 0x4000 | 0x0100 =
// 0x4100.
static_assert(Value::ColorBufferBit == GL_COLOR_BUFFER_BIT && Value::DepthBufferBit == GL_DEPTH_BUFFER_BIT);
static_assert(Value::StencilBufferBit == GL_STENCIL_BUFFER_BIT);

namespace
{
// Gives SDL's lookup the plain signature of ProcLoader, so that it can stand in wherever a loader
// is expected. SDL needs a GL context for the lookup, so create one before a Load that ends up
// here.
void* SdlLoader(const char* _szName)
{
    return SDL_GL_GetProcAddress(_szName);
}

// Null means no replacement is set, and Load falls back to SdlLoader.
CFunctions::ProcLoader s_pDefaultLoader = nullptr;

// F is deduced from the table member, so the untyped address is cast to exactly that member's
// signature; a wrong signature in the table would therefore compile without complaint. A null
// _pMissing marks the entry point as optional.
template <class F> void Fetch(CFunctions::ProcLoader _pLoader, F& _pFunction, const char* _szName,
                              std::vector<std::string>* _pMissing)
{
    // Stored even when null, so loading again for another context leaves no pointer from the
    // previous one behind.
    _pFunction = reinterpret_cast<F>(_pLoader(_szName));
    if (_pFunction == nullptr && _pMissing != nullptr)
        _pMissing->emplace_back(_szName);
}
} // namespace

// The table is built on the first call, with its pointers null until Load has run. Callers share
// this one object, so a pointer replaced through the reference is replaced for everyone.
CFunctions& Functions()
{
    static CFunctions s_Functions;
    return s_Functions;
}

// Only remembers the loader; a table that is already filled keeps its pointers until the next
// Load.
void SetDefaultLoader(CFunctions::ProcLoader _pLoader)
{
    s_pDefaultLoader = _pLoader;
}

// A missing entry point does not stop the loading: the rest are still looked up, and the caller
// decides what a non-empty list means. With a loader that lacks only glFinish, the result is that
// one name and Finish is null. m_bContextAlive is not touched here.
std::vector<std::string> CFunctions::Load(ProcLoader _pLoader)
{
    // The caller's loader comes first, then the one from SetDefaultLoader, then SDL's.
    if (_pLoader == nullptr)
        _pLoader = s_pDefaultLoader != nullptr ? s_pDefaultLoader : &SdlLoader;
    std::vector<std::string> Missing;
    std::vector<std::string>* pMissing = &Missing;
    Fetch(_pLoader, GetError, "glGetError", pMissing);
    Fetch(_pLoader, GetString, "glGetString", pMissing);
    Fetch(_pLoader, Enable, "glEnable", pMissing);
    Fetch(_pLoader, Disable, "glDisable", pMissing);
    Fetch(_pLoader, BlendFunc, "glBlendFunc", pMissing);
    Fetch(_pLoader, ClearColor, "glClearColor", pMissing);
    Fetch(_pLoader, Clear, "glClear", pMissing);
    Fetch(_pLoader, Viewport, "glViewport", pMissing);
    Fetch(_pLoader, Scissor, "glScissor", pMissing);
    Fetch(_pLoader, MatrixMode, "glMatrixMode", pMissing);
    Fetch(_pLoader, LoadIdentity, "glLoadIdentity", pMissing);
    Fetch(_pLoader, LoadMatrixf, "glLoadMatrixf", pMissing);
    Fetch(_pLoader, MultMatrixf, "glMultMatrixf", pMissing);
    Fetch(_pLoader, EnableClientState, "glEnableClientState", pMissing);
    Fetch(_pLoader, DisableClientState, "glDisableClientState", pMissing);
    Fetch(_pLoader, ColorPointer, "glColorPointer", pMissing);
    Fetch(_pLoader, TexCoordPointer, "glTexCoordPointer", pMissing);
    Fetch(_pLoader, VertexPointer, "glVertexPointer", pMissing);
    Fetch(_pLoader, DrawElements, "glDrawElements", pMissing);
    Fetch(_pLoader, GenTextures, "glGenTextures", pMissing);
    Fetch(_pLoader, DeleteTextures, "glDeleteTextures", pMissing);
    Fetch(_pLoader, BindTexture, "glBindTexture", pMissing);
    Fetch(_pLoader, TexImage2D, "glTexImage2D", pMissing);
    Fetch(_pLoader, TexParameteri, "glTexParameteri", pMissing);
    Fetch(_pLoader, TexEnvi, "glTexEnvi", pMissing);
    Fetch(_pLoader, GetIntegerv, "glGetIntegerv", pMissing);
    Fetch(_pLoader, PixelStorei, "glPixelStorei", pMissing);
    Fetch(_pLoader, ReadPixels, "glReadPixels", pMissing);
    Fetch(_pLoader, Finish, "glFinish", pMissing);
    // Looked up by their ARB names only, and listed when absent, so a driver that offers just the
    // unsuffixed names counts as lacking them.
    Fetch(_pLoader, BindBufferARB, "glBindBufferARB", pMissing);
    Fetch(_pLoader, GenBuffersARB, "glGenBuffersARB", pMissing);
    Fetch(_pLoader, BufferDataARB, "glBufferDataARB", pMissing);
    Fetch(_pLoader, DeleteBuffersARB, "glDeleteBuffersARB", pMissing);
    Fetch(_pLoader, GetBufferSubDataARB, "glGetBufferSubDataARB", pMissing);
    // Null in place of the list keeps these five optional. Check HasFramebufferObjects before
    // calling any of them, since it needs all five to be present and Load's result says nothing
    // about them.
    Fetch(_pLoader, GenFramebuffers, "glGenFramebuffers", nullptr);
    Fetch(_pLoader, DeleteFramebuffers, "glDeleteFramebuffers", nullptr);
    Fetch(_pLoader, BindFramebuffer, "glBindFramebuffer", nullptr);
    Fetch(_pLoader, FramebufferTexture2D, "glFramebufferTexture2D", nullptr);
    Fetch(_pLoader, CheckFramebufferStatus, "glCheckFramebufferStatus", nullptr);
    // Names stand in lookup order; an empty list means every required entry point was found.
    return Missing;
}
} // namespace Platform::GL
