// One render target's vertex and index pages: large device buffers that the
// frame's geometry is copied into on the CPU side and uploaded once, at the
// flush. Pages are kept from frame to frame and refilled from the first.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/Buffer.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CGeometryBuffer;
class CRenderer;

class CGeometryPage
{
public:
    // CVertexBuffer or CIndexBuffer, made and destroyed by the renderer.
    CGeometryBuffer* m_pBuffer = nullptr;
    // What the current frame wrote into the page.
    Base::CBuffer m_Data;
};

// Where an addition landed: its first element inside the page, and the page
// index, -1 when the addition was refused.
struct CPageSlot
{
    uint32_t m_First = 0;
    int32_t m_Page = -1;
};

class CGeomertryBufferManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CGeomertryBufferManager, Base::IUncopyable)
public:
    static constexpr uint32_t VertexPageSize = 0x40000;
    static constexpr uint32_t IndexPageSize = 0x8000;

    explicit CGeomertryBufferManager(CRenderer* _pRenderer);
    ~CGeomertryBufferManager() override;

    // An addition larger than a whole page is refused and reported (once per
    // manager, so a frame loop does not flood the log); one that finds no
    // room because the device refused a new page is refused quietly.
    // False, with the same once-only report, when either part of a geometry
    // is larger than a page: checked before anything is copied, so a refused
    // geometry leaves no vertices behind.
    bool CanHold(uint32_t _uVertexCount, uint32_t _uStride, uint32_t _uIndexCount, uint32_t _uIndexSize);
    CPageSlot AddVertices(const void* _pData, uint32_t _uCount, uint32_t _uStride);
    CPageSlot AddIndices(const void* _pData, uint32_t _uCount, uint32_t _uElementSize);

    // Pages the frame left empty are not locked: their device buffers keep
    // what an earlier frame sent, which no draw of this frame reads.
    void Upload();
    void ResetPages();
    void ReleasePages();

    // Null for an index that is not a page.
    CGeometryPage* GetVertexPage(int32_t _iPage);
    CGeometryPage* GetIndexPage(int32_t _iPage);
    size_t GetVertexPageCount() const { return m_VertexPages.GetSize(); }
    size_t GetIndexPageCount() const { return m_IndexPages.GetSize(); }
    int32_t GetCurrentVertexPage() const { return m_CurrentVertexPage; }
    int32_t GetCurrentIndexPage() const { return m_CurrentIndexPage; }

private:
    enum class PageKind
    {
        Vertex,
        Index
    };

    CPageSlot AddElements(PageKind _Kind, const void* _pData, uint32_t _uCount, uint32_t _uElementSize);
    void ReportOversize();
    void ResetList(Base::CArray<CGeometryPage*>& _Pages, int32_t& _iCurrent);
    void ReleaseList(PageKind _Kind);

    Base::CArray<CGeometryPage*> m_VertexPages;
    Base::CArray<CGeometryPage*> m_IndexPages;
    int32_t m_CurrentVertexPage = -1;
    int32_t m_CurrentIndexPage = -1;
    CRenderer* m_pRenderer;
    bool m_bOversizeReported = false;
};
} // namespace Engine
