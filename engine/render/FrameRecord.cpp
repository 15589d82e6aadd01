/*
 * Works out which parts of the window differ from the previous frame, so that an unchanged frame
 * or region need not be drawn again. Update serialises the renderer's recorded state into one of
 * two frame slots through Write, then compares it with the other slot. State that affects the
 * whole window goes into a head, where any difference means a full redraw; viewport draws are kept
 * one by one with their bytes, hash and reachable area. Compare matches the two draw lists in
 * order and collects the areas of unmatched draws, which GridAreas and JoinAreas reduce to a few
 * separate rectangles. Update has to run once the frame's draws are recorded and while their
 * geometry pages still hold the data.
 */
#include "engine/render/FrameRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Viewport.h"

namespace Engine
{
namespace
{
// Changed pixels are gathered on a grid of cells before they become
// rectangles: a few larger rectangles cost less than many exact ones. The
// cells are a 48th of the window's shorter side, 4 to 16 pixels.
uint32_t CellSizeFor(const CUInt2& _Size)
{
    // A window of 800 by 600 gives 600 / 48 = 12. One of 1920 by 1080 would give 22 and is held at
    // 16. The lower bound also keeps the divisions in GridAreas away from zero.
    return std::clamp<uint32_t>(std::min(_Size.x, _Size.y) / 48, 4, 16);
}
// Past this many rectangles from the grid, one rectangle around them all.
constexpr size_t MostGridAreas = 64;
// A change covering more of the window than this is drawn whole.
constexpr double MostChangedShare = 0.6;

// Appends raw bytes to a vector it does not own. The result is meant for comparing within one run
// of the program, not for storage: it holds addresses and native byte order.
class CWriter
{
public:
    explicit CWriter(std::vector<uint8_t>& _Bytes) : m_Bytes(_Bytes) {}

    void Bytes(const void* _pData, size_t _uSize)
    {
        if (_uSize == 0)
            return;
        const size_t uAt = m_Bytes.size();
        m_Bytes.resize(uAt + _uSize);
        std::memcpy(m_Bytes.data() + uAt, _pData, _uSize);
    }
    template <class T> void Value(const T& _Value)
    {
        // The value is copied byte by byte, so a type that owns memory would be compared by its
        // pointers and not by its contents.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&_Value, sizeof(T));
    }
    // A size first, so two runs of bytes never read as one.
    void Sized(const void* _pData, size_t _uSize)
    {
        Value(uint64_t(_uSize));
        Bytes(_pData, _uSize);
    }
    void Pointer(const void* _p) { Value(reinterpret_cast<uintptr_t>(_p)); }
    void Color(const CColor& _Color)
    {
        Value(_Color.r);
        Value(_Color.g);
        Value(_Color.b);
        Value(_Color.a);
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

// Mixes eight bytes at a time, then the tail singly. It just narrows the search for equal draws;
// IsSame still compares the bytes, so a collision costs time and not correctness.
uint64_t Hash(const uint8_t* _pBytes, size_t _uSize)
{
    // The size is part of the seed, so runs that differ only in trailing zero bytes start from
    // different values.
    uint64_t uHash = 0x9E3779B97F4A7C15ull ^ _uSize;
    size_t i = 0;
    for (; i + 8 <= _uSize; i += 8)
    {
        uint64_t uWord;
        // Copied rather than read through a cast pointer, since a draw's bytes can start at any
        // offset in the frame's buffer.
        std::memcpy(&uWord, _pBytes + i, 8);
        uHash = (uHash ^ uWord) * 0xFF51AFD7ED558CCDull;
        uHash ^= uHash >> 29;
    }
    for (; i < _uSize; ++i)
        uHash = (uHash ^ _pBytes[i]) * 0x100000001B3ull;
    uHash ^= uHash >> 33;
    uHash *= 0xC4CEB9FE1A85EC53ull;
    return uHash ^ (uHash >> 33);
}

// What a draw shows of its material. The texture's pixels are covered by the
// renderer-wide count of pixel changes; its address alone would not tell a
// new texture from one that died at the same place.
void WriteMaterial(CWriter& _Writer, const CMaterial* _pMaterial)
{
    // The null address is written too, so a draw that gains or loses its material changes its
    // bytes.
    _Writer.Pointer(_pMaterial);
    if (_pMaterial == nullptr)
        return;
    _Writer.Value(_pMaterial->IsValid());
    _Writer.Value(_pMaterial->GetFlags());
    _Writer.Value(_pMaterial->GetUVMin());
    _Writer.Value(_pMaterial->GetUVMax());
    const CTexture* pTexture = _pMaterial->GetDiffuse().Get();
    _Writer.Pointer(pTexture);
    if (pTexture == nullptr)
        return;
    // A texture that finishes loading changes the bytes here even though its address stays the
    // same.
    _Writer.Value(pTexture->IsLoaded());
    _Writer.Value(pTexture->GetDesc().m_Width);
    _Writer.Value(pTexture->GetDesc().m_Height);
    _Writer.Value(pTexture->GetDesc().m_Format);
}

void WriteRecord(CWriter& _Writer, const CRenderTarget::CMaterialBatch& _Batch)
{
    // The page numbers and first positions are left to the caller: WriteRenderTexture adds them,
    // while Write leaves them out for viewport draws and copies the geometry itself. The value ~0u
    // stands for a draw without a declaration.
    _Writer.Value(_Batch.m_DeclarationID.IsValid() ? _Batch.m_DeclarationID.Get() : ~0u);
    _Writer.Value(_Batch.m_VertexCount);
    _Writer.Value(_Batch.m_IndexCount);
    _Writer.Value(_Batch.m_MaterialFlags);
    _Writer.Value(_Batch.m_RenderMode);
    _Writer.Bytes(_Batch.m_BatchTransformation.GetData(), 16 * sizeof(float));
    WriteMaterial(_Writer, _Batch.m_pMaterial.Get());
}

// What the frame wrote into each page; the records point into it.
void WritePages(CWriter& _Writer, CGeomertryBufferManager& _Pages, size_t _uCount,
                CGeometryPage* (CGeomertryBufferManager::*_pGetPage)(int32_t))
{
    // The member pointer selects vertex or index pages, so one loop serves both. The count goes
    // first to keep the two lists apart in the bytes.
    _Writer.Value(uint64_t(_uCount));
    for (size_t i = 0; i < _uCount; ++i)
    {
        const Base::CBuffer& Data = (_Pages.*_pGetPage)(int32_t(i))->m_Data;
        _Writer.Sized(Data.GetData(), Data.GetSize());
    }
}

// A render texture whole: its records as they are, with the pages they
// point into.
void WriteRenderTexture(CWriter& _Writer, const CRenderTexture& _Target)
{
    // This goes into the head, where there is no draw-by-draw comparison: a change anywhere in a
    // render texture leads to a full redraw. Page positions can therefore be written as they are.
    _Writer.Value(_Target.GetTargetSlot());
    _Writer.Value(_Target.GetPosition());
    _Writer.Value(_Target.GetSize());
    _Writer.Color(_Target.GetClearColor());
    _Writer.Value(uint64_t(_Target.GetAims().size()));
    for (const CRenderTexture::SAim& Aim : _Target.GetAims())
    {
        _Writer.Value(Aim.m_Rect);
        _Writer.Value(uint64_t(Aim.m_uFirstBatch));
    }
    const Base::CArray<CRenderTarget::CMaterialBatch>& Batches = _Target.GetBatches();
    _Writer.Value(uint64_t(Batches.GetSize()));
    for (const CRenderTarget::CMaterialBatch& Batch : Batches)
    {
        WriteRecord(_Writer, Batch);
        _Writer.Value(Batch.m_VertexPage);
        _Writer.Value(Batch.m_FirstVertex);
        _Writer.Value(Batch.m_IndexPage);
        _Writer.Value(Batch.m_FirstIndex);
    }
    CGeomertryBufferManager* pPages = _Target.GetGeometryBufferManager();
    WritePages(_Writer, *pPages, pPages->GetVertexPageCount(), &CGeomertryBufferManager::GetVertexPage);
    WritePages(_Writer, *pPages, pPages->GetIndexPageCount(), &CGeomertryBufferManager::GetIndexPage);
}

CPixelRect Intersect(const CPixelRect& _A, const CPixelRect& _B)
{
    CPixelRect Result{std::max(_A.x0, _B.x0), std::max(_A.y0, _B.y0), std::min(_A.x1, _B.x1), std::min(_A.y1, _B.y1)};
    // Rectangles that do not meet would come out inverted, and their unsigned widths would wrap,
    // so an empty one is returned instead.
    if (Result.x0 >= Result.x1 || Result.y0 >= Result.y1)
        return CPixelRect{};
    return Result;
}

bool IsEmpty(const CPixelRect& _Rect)
{
    return _Rect.x0 >= _Rect.x1 || _Rect.y0 >= _Rect.y1;
}

uint64_t AreaOf(const CPixelRect& _Rect)
{
    // Widened before multiplying, so large rectangles do not overflow 32 bits.
    return IsEmpty(_Rect) ? 0 : uint64_t(_Rect.x1 - _Rect.x0) * (_Rect.y1 - _Rect.y0);
}

// The smallest rectangle around both. An empty input still counts with its coordinates and could
// stretch the result, so callers pass non-empty ones.
CPixelRect Union(const CPixelRect& _A, const CPixelRect& _B)
{
    return CPixelRect{std::min(_A.x0, _B.x0), std::min(_A.y0, _B.y0), std::max(_A.x1, _B.x1), std::max(_A.y1, _B.y1)};
}

bool Overlap(const CPixelRect& _A, const CPixelRect& _B)
{
    // The right and bottom edges are exclusive: a rectangle ending at x = 10 and one starting at x
    // = 10 touch but do not overlap.
    return _A.x0 < _B.x1 && _B.x0 < _A.x1 && _A.y0 < _B.y1 && _B.y0 < _A.y1;
}

// The floats of a position member, 0 for a type that is no position.
uint32_t PositionFloats(VertexMemberType::Value _Type)
{
    switch (_Type)
    {
    case VertexMemberType::Float1:
        return 1;
    case VertexMemberType::Float2:
        return 2;
    case VertexMemberType::Float3:
        return 3;
    case VertexMemberType::Float4:
        return 4;
    default:
        return 0;
    }
}

// The back-buffer pixels a record can reach, with a margin for lines, points
// and the back ends' pixel-centre conventions: the projected corners of every
// vertex it indexes, cut to the viewport. A vertex at or behind the eye, or
// one that cannot be read, makes it the whole viewport; a record the flush
// skips reaches nothing.
CPixelRect DrawArea(const CRenderer& _Renderer, const CRenderTarget& _Target,
                    const CRenderTarget::CMaterialBatch& _Batch, const CPixelRect& _Viewport)
{
    const CVertexDeclaration* pDeclaration = _Renderer.FindVertexDeclaration(_Batch.m_DeclarationID);
    CGeomertryBufferManager* pPages = _Target.GetGeometryBufferManager();
    const CGeometryPage* pVertexPage = pPages->GetVertexPage(_Batch.m_VertexPage);
    const CGeometryPage* pIndexPage = pPages->GetIndexPage(_Batch.m_IndexPage);
    // An empty result means the draw has no effect on the window, while the _Viewport returns
    // further down mean its reach is unknown. Mixing them up would leave stale pixels.
    if (pDeclaration == nullptr || pVertexPage == nullptr || pIndexPage == nullptr || _Batch.m_IndexCount == 0)
        return CPixelRect{};

    const CVertexMember* pPosition = nullptr;
    // If several members carry the position usage, the last one counts.
    for (const CVertexMember& Member : pDeclaration->GetMembers())
        if (Member.m_Usage == VertexMemberUsage::Position)
            pPosition = &Member;
    const uint32_t uFloats = pPosition != nullptr ? PositionFloats(pPosition->m_Type) : 0;
    const size_t uStride = pDeclaration->GetVertexSize();
    const Base::CBuffer& Vertices = pVertexPage->m_Data;
    const Base::CBuffer& Indices = pIndexPage->m_Data;
    // Indices are two bytes each. Negative starts are refused before the casts to size_t, which
    // would turn them into huge offsets.
    if (uFloats == 0 || _Batch.m_FirstVertex < 0 || _Batch.m_FirstIndex < 0 ||
        (size_t(_Batch.m_FirstIndex) + _Batch.m_IndexCount) * 2 > Indices.GetSize())
        return _Viewport;

    double M[4][4];
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            M[r][c] = _Batch.m_BatchTransformation.Get(r, c);
    const double fWidth = double(_Target.GetSize().x), fHeight = double(_Target.GetSize().y);
    const double fLeft = double(_Target.GetPosition().x), fTop = double(_Target.GetPosition().y);
    double fMinX = INFINITY, fMinY = INFINITY, fMaxX = -INFINITY, fMaxY = -INFINITY;
    const uint8_t* pIndexBytes = Indices.GetData() + size_t(_Batch.m_FirstIndex) * 2;
    for (uint32_t i = 0; i < _Batch.m_IndexCount; ++i)
    {
        uint16_t uIndex;
        std::memcpy(&uIndex, pIndexBytes + size_t(i) * 2, 2);
        // Index values count from the batch's first vertex, not from the start of the page.
        const size_t uAt = (size_t(_Batch.m_FirstVertex) + uIndex) * uStride + pPosition->m_Offset;
        if (uAt + uFloats * 4 > Vertices.GetSize())
            return _Viewport;
        // Components the vertex lacks keep these defaults: a Float2 position gets z = 0 and w = 1.
        float P[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(P, Vertices.GetData() + uAt, uFloats * 4);
        double Clip[4];
        // The position is a row vector multiplied from the left, so the translation sits in the
        // fourth row of the matrix.
        for (unsigned c = 0; c < 4; ++c)
            Clip[c] = P[0] * M[0][c] + P[1] * M[1][c] + P[2] * M[2][c] + P[3] * M[3][c];
        // Written as a negated comparison so that a NaN in w is caught as well. Beyond the eye the
        // division would flip the point to the wrong side, and the box would no longer contain the
        // drawn shape.
        if (!(Clip[3] > 1.0e-6) || !std::isfinite(Clip[0]) || !std::isfinite(Clip[1]) || !std::isfinite(Clip[3]))
            return _Viewport;
        // Maps -1..1 to pixels: with a width of 800 and a left edge of 0, -1 becomes 0, 0 becomes
        // 400 and 1 becomes 800. The y line is flipped, because clip space points up and pixel
        // rows count down.
        const double fX = (Clip[0] / Clip[3] + 1.0) * 0.5 * fWidth + fLeft;
        const double fY = (1.0 - Clip[1] / Clip[3]) * 0.5 * fHeight + fTop;
        fMinX = std::min(fMinX, fX);
        fMaxX = std::max(fMaxX, fX);
        fMinY = std::min(fMinY, fY);
        fMaxY = std::max(fMaxY, fY);
    }
    constexpr double Margin = 2.0;
    // Clamped before the cast, since converting a negative or too large double to an unsigned
    // integer is undefined.
    auto Pixel = [](double _f) { return uint32_t(std::clamp(_f, 0.0, 1.0e9)); };
    // Rounds outwards, with exclusive right and bottom edges. For x from 10.3 to 20.2 the left
    // edge is floor(8.3) = 8 and the right edge is ceil(22.2) + 1 = 24.
    const CPixelRect Reach{Pixel(std::floor(fMinX - Margin)), Pixel(std::floor(fMinY - Margin)),
                           Pixel(std::ceil(fMaxX + Margin) + 1.0), Pixel(std::ceil(fMaxY + Margin) + 1.0)};
    return Intersect(Reach, _Viewport);
}

// Rectangles over the grid cells the areas touch: runs of cells along each
// row, joined with the run of the same columns in the row above.
void GridAreas(const std::vector<CPixelRect>& _Areas, const CUInt2& _Size, std::vector<CPixelRect>& _Out)
{
    const uint32_t CellSize = CellSizeFor(_Size);
    // Rounded up so that a partial cell at the edge counts. At 800 pixels and cells of 12 there
    // are 67 columns, the last one 8 pixels wide.
    const uint32_t uColumns = (_Size.x + CellSize - 1) / CellSize, uRows = (_Size.y + CellSize - 1) / CellSize;
    std::vector<uint8_t> Cells(size_t(uColumns) * uRows, 0);
    // Areas must not be empty: the last cell comes from the exclusive edge minus one, which would
    // wrap at 0. That minus one also keeps an area ending exactly on a cell border out of the next
    // cell.
    for (const CPixelRect& Area : _Areas)
        for (uint32_t y = Area.y0 / CellSize; y <= (Area.y1 - 1) / CellSize && y < uRows; ++y)
            for (uint32_t x = Area.x0 / CellSize; x <= (Area.x1 - 1) / CellSize && x < uColumns; ++x)
                Cells[size_t(y) * uColumns + x] = 1;
    _Out.clear();
    // Rectangles still open at the row above, by their first column.
    std::vector<size_t> Open;
    // Both lists hold indices into _Out rather than pointers, because _Out can reallocate as it
    // grows.
    std::vector<size_t> NextOpen;
    for (uint32_t y = 0; y < uRows; ++y)
    {
        NextOpen.clear();
        for (uint32_t x = 0; x < uColumns;)
        {
            if (Cells[size_t(y) * uColumns + x] == 0)
            {
                ++x;
                continue;
            }
            uint32_t uEnd = x;
            while (uEnd < uColumns && Cells[size_t(y) * uColumns + uEnd] != 0)
                ++uEnd;
            // Cut to the window, as the last column and row can stick out past it.
            const CPixelRect Run{x * CellSize, y * CellSize, std::min(uEnd * CellSize, _Size.x),
                                 std::min((y + 1) * CellSize, _Size.y)};
            const auto oAbove = std::find_if(Open.begin(), Open.end(), [&](size_t _i) {
                return _Out[_i].x0 == Run.x0 && _Out[_i].x1 == Run.x1;
            });
            if (oAbove != Open.end())
            {
                // With cells of 12, columns 2 to 4 set in row 3 give {24, 36, 60, 48}. The same
                // columns in row 4 only move the bottom edge to 60.
                _Out[*oAbove].y1 = Run.y1;
                NextOpen.push_back(*oAbove);
            }
            else
            {
                NextOpen.push_back(_Out.size());
                _Out.push_back(Run);
            }
            x = uEnd;
        }
        // Rectangles not continued in this row are dropped from the list, so a gap ends them and a
        // later run in the same columns starts a new one.
        Open.swap(NextOpen);
    }
}

// Joins overlapping rectangles, then the pairs that add the fewest pixels,
// until at most _uMost are left, all apart.
void JoinAreas(std::vector<CPixelRect>& _Areas, size_t _uMost)
{
    // Starts over after each join, because the larger rectangle may now overlap ones already
    // passed. Since j is greater than i, the erase leaves the joined rectangle in place.
    auto JoinOverlaps = [&] {
        for (bool bJoined = true; bJoined;)
        {
            bJoined = false;
            for (size_t i = 0; i < _Areas.size() && !bJoined; ++i)
                for (size_t j = i + 1; j < _Areas.size() && !bJoined; ++j)
                    if (Overlap(_Areas[i], _Areas[j]))
                    {
                        _Areas[i] = Union(_Areas[i], _Areas[j]);
                        _Areas.erase(_Areas.begin() + ptrdiff_t(j));
                        bJoined = true;
                    }
        }
    };
    JoinOverlaps();
    while (_Areas.size() > _uMost)
    {
        // Needs at least two rectangles, so _uMost must be 1 or more.
        size_t uBestI = 0, uBestJ = 1;
        uint64_t uBestCost = UINT64_MAX;
        for (size_t i = 0; i < _Areas.size(); ++i)
            for (size_t j = i + 1; j < _Areas.size(); ++j)
            {
                // The pixels the joined rectangle covers beyond the two. Squares of 10 by 10 at x
                // = 0 and x = 20 join to 30 by 10, costing 300 - 200 = 100. As no two overlap
                // here, the unsigned result cannot wrap.
                const uint64_t uCost = AreaOf(Union(_Areas[i], _Areas[j])) - AreaOf(_Areas[i]) - AreaOf(_Areas[j]);
                if (uCost < uBestCost)
                {
                    uBestCost = uCost;
                    uBestI = i;
                    uBestJ = j;
                }
            }
        _Areas[uBestI] = Union(_Areas[uBestI], _Areas[uBestJ]);
        _Areas.erase(_Areas.begin() + ptrdiff_t(uBestJ));
        // The new rectangle can cover others, and the cost above relies on there being no
        // overlaps.
        JoinOverlaps();
    }
}
} // namespace

// Gives one area for each draw of the viewport, in batch order and possibly empty, as of the
// latest Update. An unknown viewport yields a shared empty list.
const std::vector<CPixelRect>& CFrameRecord::GetDrawAreas(size_t _uViewport) const
{
    static const std::vector<CPixelRect> None;
    const SFrame& Frame = m_Frames[m_uCurrent];
    return _uViewport < Frame.m_Areas.size() ? Frame.m_Areas[_uViewport] : None;
}

// Makes the next Update report a whole change, for when the previous picture can no longer be
// built upon.
void CFrameRecord::Forget()
{
    m_bHasLast = false;
}

void CFrameRecord::Write(const CRenderer& _Renderer, SFrame& _Frame)
{
    // The slot still holds an older frame. Clearing the vectors keeps their memory, so steady
    // frames need few allocations.
    _Frame.m_Head.clear();
    _Frame.m_Draws.clear();
    _Frame.m_Bytes.clear();
    _Frame.m_ByHash.clear();

    CWriter Head(_Frame.m_Head);
    Head.Value(_Renderer.GetBackBufferSize());
    Head.Value(_Renderer.IsFullScreen());
    // One counted pixel change in any texture alters the head and so forces a full redraw, as the
    // draws do not record which pixels they sample.
    Head.Value(CTexture::GetPixelSerial());
    // Flushed in this order: the atlases' pictures, then the viewports.
    const Base::CArray<CRenderTexture*>& Textures = _Renderer.GetRenderTextures();
    const Base::CArray<CTextureAtlas*>& Atlases = _Renderer.GetAtlases();
    Head.Value(uint64_t(Textures.GetSize()));
    for (size_t i = 0; i < Textures.GetSize(); ++i)
    {
        Head.Pointer(i < Atlases.GetSize() ? Atlases[i]->GetTexture().Get() : nullptr);
        WriteRenderTexture(Head, *Textures[i]);
    }

    const Base::CArray<CViewport*>& Viewports = _Renderer.GetViewports();
    const CUInt2 BackBuffer = _Renderer.GetBackBufferSize();
    Head.Value(uint64_t(Viewports.GetSize()));
    _Frame.m_Areas.resize(Viewports.GetSize());
    CWriter Bytes(_Frame.m_Bytes);
    for (size_t v = 0; v < Viewports.GetSize(); ++v)
    {
        const CViewport& Viewport = *Viewports[v];
        Head.Value(Viewport.GetTargetSlot());
        Head.Value(Viewport.GetPosition());
        Head.Value(Viewport.GetSize());
        Head.Color(Viewport.GetClearColor());
        // Bounds every draw area of this viewport to the part that lies inside the back buffer.
        const CPixelRect Reach = Intersect(
            CPixelRect{Viewport.GetPosition().x, Viewport.GetPosition().y,
                       Viewport.GetPosition().x + Viewport.GetSize().x, Viewport.GetPosition().y + Viewport.GetSize().y},
            CPixelRect{0, 0, BackBuffer.x, BackBuffer.y});

        std::vector<CPixelRect>& Areas = _Frame.m_Areas[v];
        Areas.clear();
        const Base::CArray<CRenderTarget::CMaterialBatch>& Batches = Viewport.GetBatches();
        CGeomertryBufferManager* pPages = Viewport.GetGeometryBufferManager();
        for (size_t i = 0; i < Batches.GetSize(); ++i)
        {
            const CRenderTarget::CMaterialBatch& Batch = Batches[i];
            SDraw Draw;
            Draw.m_uViewport = uint32_t(v);
            Draw.m_uIndex = uint32_t(i);
            // Records follow each other in one shared buffer, so a draw keeps an offset and a
            // size; a pointer would break when the buffer grows.
            Draw.m_uOffset = uint32_t(_Frame.m_Bytes.size());
            WriteRecord(Bytes, Batch);
            // The geometry it reads, not where in the pages it lies: a draw
            // before it that grew must not make it look changed.
            const CGeometryPage* pVertexPage = pPages->GetVertexPage(Batch.m_VertexPage);
            const CGeometryPage* pIndexPage = pPages->GetIndexPage(Batch.m_IndexPage);
            const CVertexDeclaration* pDeclaration = _Renderer.FindVertexDeclaration(Batch.m_DeclarationID);
            const size_t uStride = pDeclaration != nullptr ? pDeclaration->GetVertexSize() : 0;
            const size_t uVertexAt = size_t(std::max(Batch.m_FirstVertex, 0)) * uStride;
            const size_t uIndexAt = size_t(std::max(Batch.m_FirstIndex, 0)) * 2;
            // When the range does not fit in its page, a marker takes the place of the size. No
            // real run has that size, so the two cannot be confused.
            if (pVertexPage != nullptr && uVertexAt + Batch.m_VertexCount * uStride <= pVertexPage->m_Data.GetSize())
                Bytes.Sized(pVertexPage->m_Data.GetData() + uVertexAt, Batch.m_VertexCount * uStride);
            else
                Bytes.Value(~uint64_t(0));
            if (pIndexPage != nullptr && uIndexAt + size_t(Batch.m_IndexCount) * 2 <= pIndexPage->m_Data.GetSize())
                Bytes.Sized(pIndexPage->m_Data.GetData() + uIndexAt, size_t(Batch.m_IndexCount) * 2);
            else
                Bytes.Value(~uint64_t(0));
            Draw.m_uSize = uint32_t(_Frame.m_Bytes.size() - Draw.m_uOffset);
            // Mixing in the viewport number separates equal draws in different viewports, which
            // must not match each other.
            Draw.m_uHash = Hash(_Frame.m_Bytes.data() + Draw.m_uOffset, Draw.m_uSize) ^ v;
            _Frame.m_ByHash.emplace_back(Draw.m_uHash, uint32_t(_Frame.m_Draws.size()));
            _Frame.m_Draws.push_back(Draw);
            // Empty areas are stored too, because Compare looks an area up by the draw's batch
            // index.
            Areas.push_back(DrawArea(_Renderer, Viewport, Batch, Reach));
        }
    }
    // Pairs sort by hash and then by draw index, the order FindNext needs for its binary search.
    std::sort(_Frame.m_ByHash.begin(), _Frame.m_ByHash.end());
}

// Cheap fields are tested first. The size check must come before memcmp, which reads the same
// length from both buffers.
bool CFrameRecord::IsSame(const SFrame& _A, size_t _uA, const SFrame& _B, size_t _uB)
{
    const SDraw& A = _A.m_Draws[_uA];
    const SDraw& B = _B.m_Draws[_uB];
    return A.m_uHash == B.m_uHash && A.m_uViewport == B.m_uViewport && A.m_uSize == B.m_uSize &&
           std::memcmp(_A.m_Bytes.data() + A.m_uOffset, _B.m_Bytes.data() + B.m_uOffset, A.m_uSize) == 0;
}

// Finds the first draw at or after _uFrom in _In that equals the given draw of _Of. The draw count
// of _In is returned when there is none, also when _uFrom is already past the end.
size_t CFrameRecord::FindNext(const SFrame& _In, size_t _uFrom, const SFrame& _Of, size_t _uDraw)
{
    const uint64_t uHash = _Of.m_Draws[_uDraw].m_uHash;
    auto oIter = std::lower_bound(_In.m_ByHash.begin(), _In.m_ByHash.end(), std::make_pair(uHash, uint32_t(_uFrom)));
    for (; oIter != _In.m_ByHash.end() && oIter->first == uHash; ++oIter)
        if (IsSame(_In, oIter->second, _Of, _uDraw))
            return oIter->second;
    return _In.m_Draws.size();
}

// With A B C last and A X B C now, A matches, X has no partner in the last frame and B is found
// one step on, so only X's area is collected. Swapping A B to B A collects A's area from both
// frames, since the order decides what lies on top.
void CFrameRecord::Compare(const SFrame& _Last, const SFrame& _Current)
{
    // Outside the areas of the draws left unmatched, both frames apply the
    // same draws in the same order to the same cleared window: the pixels
    // there are the same. Any matching in order will do; this one walks
    // both lists and, at a difference, skips whichever side reaches the next
    // match sooner.
    std::vector<CPixelRect>& Areas = m_ChangedAreas;
    Areas.clear();
    auto Add = [&](const SFrame& _Frame, size_t _uDraw) {
        const SDraw& Draw = _Frame.m_Draws[_uDraw];
        const CPixelRect& Area = _Frame.m_Areas[Draw.m_uViewport][Draw.m_uIndex];
        if (!IsEmpty(Area))
            Areas.push_back(Area);
    };
    const size_t uLastCount = _Last.m_Draws.size(), uCount = _Current.m_Draws.size();
    size_t i = 0, j = 0;
    while (i < uLastCount && j < uCount)
    {
        if (IsSame(_Last, i, _Current, j))
        {
            ++i;
            ++j;
            continue;
        }
        // Each side is searched for the draw the other side is waiting at, starting just after the
        // current position.
        const size_t uInLast = FindNext(_Last, i + 1, _Current, j);
        const size_t uInCurrent = FindNext(_Current, j + 1, _Last, i);
        const bool bInLast = uInLast < uLastCount, bInCurrent = uInCurrent < uCount;
        // The shorter skip leaves fewer draws unmatched; on a tie the last frame's draws are
        // skipped.
        if (bInLast && (!bInCurrent || uInLast - i <= uInCurrent - j))
        {
            for (; i < uInLast; ++i)
                Add(_Last, i);
        }
        else if (bInCurrent)
        {
            for (; j < uInCurrent; ++j)
                Add(_Current, j);
        }
        else
        {
            // Neither draw has a partner ahead, so both areas count: the old one to remove its
            // picture, the new one to show it.
            Add(_Last, i++);
            Add(_Current, j++);
        }
    }
    // Draws that vanished from the end still count, since what they left on screen has to be drawn
    // over.
    for (; i < uLastCount; ++i)
        Add(_Last, i);
    for (; j < uCount; ++j)
        Add(_Current, j);
}

CFrameRecord::Change CFrameRecord::Update(const CRenderer& _Renderer)
{
    const size_t uLast = m_uCurrent;
    // The two slots swap roles on each call, so the previous frame is kept without copying.
    m_uCurrent ^= 1;
    SFrame& Current = m_Frames[m_uCurrent];
    const SFrame& Last = m_Frames[uLast];
    Write(_Renderer, Current);
    m_ChangedAreas.clear();
    const bool bHadLast = m_bHasLast;
    m_bHasLast = true;
    // Equal heads also guarantee the same window size and the same viewports, without which the
    // areas of the two frames could not be compared.
    if (!bHadLast || Current.m_Head != Last.m_Head)
        return Change::Whole;

    Compare(Last, Current);
    // Draws that changed but reach no pixel were left out by Compare, so they end up here as well.
    if (m_ChangedAreas.empty())
        return Change::None;
    const CUInt2 Size = _Renderer.GetBackBufferSize();
    std::vector<CPixelRect> Raw;
    // GridAreas clears its output before filling it, so the input must be a different vector.
    Raw.swap(m_ChangedAreas);
    GridAreas(Raw, Size, m_ChangedAreas);
    // JoinAreas searches all pairs again for each join, so this cap also bounds its work.
    if (m_ChangedAreas.size() > MostGridAreas)
    {
        CPixelRect Around = m_ChangedAreas.front();
        for (const CPixelRect& Area : m_ChangedAreas)
            Around = Union(Around, Area);
        m_ChangedAreas.assign(1, Around);
    }
    JoinAreas(m_ChangedAreas, MostAreas);
    // The rectangles are apart after JoinAreas, so no pixel is counted twice.
    uint64_t uChanged = 0;
    for (const CPixelRect& Area : m_ChangedAreas)
        uChanged += AreaOf(Area);
    if (double(uChanged) > MostChangedShare * double(Size.x) * double(Size.y))
    {
        // The list is filled only for a partial change; with None and Whole it is empty.
        m_ChangedAreas.clear();
        return Change::Whole;
    }
    return Change::Part;
}
} // namespace Engine
