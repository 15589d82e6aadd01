/*
 * Stands in for a graphics device by turning renderer calls into lines of text in m_Calls, in the
 * order they arrive. Objects appear in the lines under short names: buffers by a running number
 * fixed at creation, declarations by their place in the renderer's list, materials and textures by
 * their own names. Textures, buffers and declarations are really allocated and deleted here, while
 * drawing and state calls leave only their line, plus the matrix for a transform. Target slots are
 * merely counted. Shader creation is recorded but yields null, and the other shader calls do
 * nothing.
 */
#include "tests/support/RecordingRenderer.h"

#include <cstdio>
#include <utility>

#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureData.h"
#include "engine/render/Viewport.h"

namespace Engine
{
namespace
{
// Pads to eight digits, so 255 gives "0x000000ff"; these ten characters and the terminator fit the
// array.
std::string Hex(uint32_t _uValue)
{
    char szText[16];
    std::snprintf(szText, sizeof(szText), "0x%08x", _uValue);
    return szText;
}
} // namespace

CRecordingRenderer::CRecordingRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize,
                                       bool _bFullScreen)
    : CRenderer(_LogicalSize, _WindowSize, _bFullScreen), m_DesktopSize(_WindowSize)
{
}

// After this body has run, virtual calls no longer reach the overrides here and m_Calls is
// destroyed, so Release can't be left to the base destructor.
CRecordingRenderer::~CRecordingRenderer()
{
    // The targets give their buffers back through this class.
    Release();
}

void CRecordingRenderer::Record(std::string _strLine)
{
    m_Calls.push_back(std::move(_strLine));
}

// Only stores the sizes and records nothing; they are used at the next ApplyDisplayMode. Until
// this is called the desktop counts as being as large as the window given to the constructor.
void CRecordingRenderer::SetDesktop(const CUInt2& _DesktopSize, const CUInt2& _FrameExtra)
{
    m_DesktopSize = _DesktopSize;
    m_FrameExtra = _FrameExtra;
}

// The number is the declaration's present index in m_VertexDeclarations, not a name it keeps. A
// pointer that isn't in the list, null included, gives "decl?".
std::string CRecordingRenderer::DeclarationName(const CVertexDeclaration* _pDeclaration) const
{
    for (size_t i = 0; i < m_VertexDeclarations.GetSize(); ++i)
    {
        if (m_VertexDeclarations[i] == _pDeclaration)
            return "decl" + std::to_string(i);
    }
    return "decl?";
}

void CRecordingRenderer::BeginScene()
{
    Record("BeginScene");
}

void CRecordingRenderer::EndScene()
{
    Record("EndScene");
}

CTexture* CRecordingRenderer::CreateTexture()
{
    Record("CreateTexture");
    return new CTexture();
}

// Null returns before anything is recorded, so a DestroyTexture line stands for a texture really
// deleted. DestroyTextureData and DropBuffer keep the same rule.
void CRecordingRenderer::DestroyTexture(CTexture* _pTexture)
{
    if (_pTexture == nullptr)
        return;
    Record("DestroyTexture");
    delete Base::DynamicCast<CTexture>(_pTexture, true);
}

CTextureData* CRecordingRenderer::CreateTextureData()
{
    Record("CreateTextureData");
    return new CTextureData();
}

void CRecordingRenderer::DestroyTextureData(CTextureData* _pData)
{
    if (_pData == nullptr)
        return;
    Record("DestroyTextureData");
    delete _pData;
}

// Shaders stay switched off here as in every back end: none is ever made.
CLibShaderWrap* CRecordingRenderer::CreateVertexShader(const Base::CString& /*_strCompiledCode*/)
{
    Record("CreateVertexShader");
    return nullptr;
}

CLibShaderWrap* CRecordingRenderer::CreatePixelShader(const Base::CString& /*_strCompiledCode*/)
{
    Record("CreatePixelShader");
    return nullptr;
}

// These calls leave no line, so a recorded sequence shows attempts to create shaders but not their
// use.
void CRecordingRenderer::DestroyVertexShader(CLibShaderWrap* /*_pShader*/) {}
void CRecordingRenderer::DestroyPixelShader(CLibShaderWrap* /*_pShader*/) {}
void CRecordingRenderer::SetVertexShader(CLibShaderWrap* /*_pShader*/) {}
void CRecordingRenderer::SetPixelShader(CLibShaderWrap* /*_pShader*/) {}
void CRecordingRenderer::SetShaderParameter(CShaderParameter* /*_pParameter*/, const float* /*_pfData*/) {}

// The caller's counter goes up only when a buffer is made, so a refusal uses up no number. Two
// vertex buffers of 64 bytes with a refusal between them give "CreateVertexBuffer(64) vb0",
// "CreateVertexBuffer(64) refused" and "CreateVertexBuffer(64) vb1". The counters never go down,
// so a destroyed buffer's name isn't given out again.
template <class TBuffer>
TBuffer* CRecordingRenderer::MakeBuffer(const char* _szKind, const char* _szPrefix, uint32_t& _uMade,
                                        uint32_t _uSize)
{
    const std::string strCall = std::string("Create") + _szKind + "(" + std::to_string(_uSize) + ") ";
    if (m_bRefuseBuffers)
    {
        Record(strCall + "refused");
        return nullptr;
    }
    const std::string strName = _szPrefix + std::to_string(_uMade++);
    Record(strCall + strName);
    return new TBuffer(_uSize, strName);
}

template <class TBuffer> void CRecordingRenderer::DropBuffer(const char* _szKind, CGeometryBuffer* _pBuffer)
{
    if (_pBuffer == nullptr)
        return;
    auto* pBuffer = Base::DynamicCast<TBuffer>(_pBuffer, true);
    // The line has to be written before the delete, as the name lives in the buffer.
    Record(std::string("Destroy") + _szKind + "(" + pBuffer->GetName() + ")");
    delete pBuffer;
}

CVertexBuffer* CRecordingRenderer::CreateVertexBuffer(uint32_t _uSize)
{
    return MakeBuffer<CRecordingVertexBuffer>("VertexBuffer", "vb", m_uVertexBuffersMade, _uSize);
}

void CRecordingRenderer::DestroyVertexBuffer(CVertexBuffer* _pBuffer)
{
    DropBuffer<CRecordingVertexBuffer>("VertexBuffer", _pBuffer);
}

CIndexBuffer* CRecordingRenderer::CreateIndexBuffer(uint32_t _uSize)
{
    return MakeBuffer<CRecordingIndexBuffer>("IndexBuffer", "ib", m_uIndexBuffersMade, _uSize);
}

void CRecordingRenderer::DestroyIndexBuffer(CIndexBuffer* _pBuffer)
{
    DropBuffer<CRecordingIndexBuffer>("IndexBuffer", _pBuffer);
}

// The name is looked up while the declaration still exists; one already taken off the list is
// recorded as "decl?". Unlike the textures and buffers, a null pointer is recorded too, and
// deleting it does nothing.
void CRecordingRenderer::DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    Record("DestroyVertexDeclaration(" + DeclarationName(_pDeclaration) + ")");
    delete _pDeclaration;
}

void CRecordingRenderer::Present()
{
    Record("Present");
}

void CRecordingRenderer::EnableVSync()
{
    Record("EnableVSync");
}

void CRecordingRenderer::DisableVSync()
{
    Record("DisableVSync");
}

// ComputeBackBufferSize comes before the loop because the viewports are then handed
// m_BackBufferSize. It works from the sizes of the last SetDesktop, so a test sets those first.
void CRecordingRenderer::ApplyDisplayMode()
{
    Record("ApplyDisplayMode");
    ComputeBackBufferSize(m_DesktopSize, m_FrameExtra);
    for (CViewport* pViewport : m_Viewports)
        pViewport->SetWindowSize(m_BackBufferSize);
}

// Null is recorded as "none", which a material of that name would give as well. The flags appear
// as a decimal number.
void CRecordingRenderer::SetMaterial(CMaterial* _pMaterial, int32_t _Flags)
{
    const std::string strName = _pMaterial != nullptr ? std::string(_pMaterial->GetName().c_str()) : "none";
    Record("SetMaterial(" + strName + ", " + std::to_string(_Flags) + ")");
}

void CRecordingRenderer::SetTexture(CTexture* _pTexture, uint32_t _uStage)
{
    const std::string strName = _pTexture != nullptr ? std::string(_pTexture->GetName().c_str()) : "none";
    Record("SetTexture(" + strName + ", " + std::to_string(_uStage) + ")");
}

// The name is read from the buffer itself, so this needs a buffer made by this class; there is no
// "none" as for textures. SetIndexBuffer has the same need.
void CRecordingRenderer::SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride)
{
    auto* pBuffer = Base::DynamicCast<CRecordingVertexBuffer>(_pBuffer, true);
    Record("SetVertexBuffer(" + pBuffer->GetName() + ", " + std::to_string(_uOffset) + ", " +
           std::to_string(_uStride) + ")");
}

void CRecordingRenderer::SetVertexDeclaration(CVertexDeclaration* _pDeclaration)
{
    Record("SetVertexDeclaration(" + DeclarationName(_pDeclaration) + ")");
}

void CRecordingRenderer::SetIndexBuffer(CIndexBuffer* _pBuffer)
{
    auto* pBuffer = Base::DynamicCast<CRecordingIndexBuffer>(_pBuffer, true);
    Record("SetIndexBuffer(" + pBuffer->GetName() + ")");
}

// The line carries no values; the matrix goes to m_Transforms. The nth SetTransform line belongs
// to the nth matrix only until ClearCalls, which empties the lines but not the matrices.
void CRecordingRenderer::SetTransform(const Maths::CTransformation& _Matrix)
{
    Record("SetTransform");
    m_Transforms.push_back(_Matrix);
}

void CRecordingRenderer::DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t _uMinIndex,
                                     uint32_t _uVertexCount, uint32_t _uStartIndex, uint32_t _uIndexCount)
{
    // The count is worked out from the mode and the index count and closes the line, after the
    // arguments in the order they were passed. Six indices drawn as a triangle list, for example,
    // make 2 primitives.
    const uint32_t uPrimitives = GetPrimitiveCount(_Mode, _uIndexCount);
    Record("DrawIndexed(" + std::to_string(int32_t(_Mode)) + ", " + std::to_string(_iBaseVertex) + ", " +
           std::to_string(_uMinIndex) + ", " + std::to_string(_uVertexCount) + ", " +
           std::to_string(_uStartIndex) + ", " + std::to_string(_uIndexCount) + ") " +
           std::to_string(uPrimitives) + " primitives");
}

// A target in slot 0 at the origin, 800 by 600 and not cleared, gives "BeginTarget(0, 0 0 800x600,
// keep)". The colour shows up only when the target is cleared, packed and in hex.
void CRecordingRenderer::BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color)
{
    const CUInt2& Position = _pTarget->GetPosition();
    const CUInt2& Size = _pTarget->GetSize();
    Record("BeginTarget(" + std::to_string(_pTarget->GetTargetSlot()) + ", " +
           std::to_string(Position.x) + " " + std::to_string(Position.y) + " " +
           std::to_string(Size.x) + "x" + std::to_string(Size.y) + ", " +
           (_bClear ? "clear " + Hex(PackColor(_Color)) : std::string("keep")) + ")");
}

void CRecordingRenderer::Set2DStates()
{
    Record("Set2DStates");
}

// Tells the slot the next push will take without reserving it, so two calls with no push between
// them give the same number.
int32_t CRecordingRenderer::GetNextTargetSlot()
{
    return m_iTargetSlots;
}

// Takes a slot without a line of its own. After one back buffer in slot 0, the first render
// texture is therefore recorded as "PushRenderTextureTarget(1)". Slots are not given back here.
void CRecordingRenderer::PushBackBufferTarget()
{
    ++m_iTargetSlots;
}

void CRecordingRenderer::PushRenderTextureTarget(CTextureAtlas* /*_pAtlas*/)
{
    Record("PushRenderTextureTarget(" + std::to_string(m_iTargetSlots) + ")");
    ++m_iTargetSlots;
}

// The declaration isn't added to the list here. The number recorded is the list's size, so it
// matches later lines if the caller appends the result next: with two in the list it reads decl2,
// the index the new one then gets.
CVertexDeclaration* CRecordingRenderer::CreateVertexDeclaration(const CVertexMemberList& _Members)
{
    Record("CreateVertexDeclaration(decl" + std::to_string(m_VertexDeclarations.GetSize()) + ")");
    return new CVertexDeclaration(_Members);
}
} // namespace Engine
