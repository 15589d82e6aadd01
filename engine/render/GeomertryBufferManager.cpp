#include "engine/render/GeomertryBufferManager.h"

#include <cstring>

#include "base/Assert.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/Renderer.h"

namespace Engine
{
CGeomertryBufferManager::CGeomertryBufferManager(CRenderer* _pRenderer) : m_pRenderer(_pRenderer)
{
}

CGeomertryBufferManager::~CGeomertryBufferManager()
{
    ReleaseList(PageKind::Vertex);
    ReleaseList(PageKind::Index);
}

void CGeomertryBufferManager::ReportOversize()
{
    if (m_bOversizeReported)
        return;
    m_bOversizeReported = true;
    Base::AssertMsg(false, "count x size <= page size", "Geometry larger than a geometry page is not drawn",
                    "", 0);
}

bool CGeomertryBufferManager::CanHold(uint32_t _uVertexCount, uint32_t _uStride, uint32_t _uIndexCount,
                                      uint32_t _uIndexSize)
{
    if (uint64_t(_uVertexCount) * _uStride <= VertexPageSize &&
        uint64_t(_uIndexCount) * _uIndexSize <= IndexPageSize)
        return true;
    ReportOversize();
    return false;
}

CPageSlot CGeomertryBufferManager::AddVertices(const void* _pData, uint32_t _uCount, uint32_t _uStride)
{
    return AddElements(PageKind::Vertex, _pData, _uCount, _uStride);
}

CPageSlot CGeomertryBufferManager::AddIndices(const void* _pData, uint32_t _uCount,
                                              uint32_t _uElementSize)
{
    return AddElements(PageKind::Index, _pData, _uCount, _uElementSize);
}

CPageSlot CGeomertryBufferManager::AddElements(PageKind _Kind, const void* _pData, uint32_t _uCount,
                                               uint32_t _uElementSize)
{
    const bool bVertex = _Kind == PageKind::Vertex;
    Base::CArray<CGeometryPage*>& Pages = bVertex ? m_VertexPages : m_IndexPages;
    int32_t& iCurrent = bVertex ? m_CurrentVertexPage : m_CurrentIndexPage;
    const uint32_t uPageSize = bVertex ? VertexPageSize : IndexPageSize;
    const uint64_t uBytes = uint64_t(_uCount) * _uElementSize;

    CPageSlot Slot;
    if (_uElementSize == 0)
        return Slot;
    // No page can ever hold it; writing it would run past the device buffer.
    if (uBytes > uPageSize)
    {
        ReportOversize();
        return Slot;
    }

    // Layouts of different strides share a page, and the device finds a draw's
    // first vertex at first x stride: each addition starts on a whole element
    // of its own size, after padding.
    auto FirstElement = [&](const CGeometryPage* _pPage) {
        return (uint64_t(_pPage->m_Data.GetSize()) + _uElementSize - 1) / _uElementSize;
    };
    auto HasRoom = [&](int32_t _iPage) {
        const CGeometryPage* pPage = Pages[size_t(_iPage)];
        return FirstElement(pPage) * _uElementSize + uBytes <= pPage->m_pBuffer->GetSize();
    };

    if (iCurrent == -1 || !HasRoom(iCurrent))
    {
        ++iCurrent;
        if (size_t(iCurrent) >= Pages.GetSize())
        {
            CGeometryBuffer* pBuffer = nullptr;
            if (bVertex)
                pBuffer = m_pRenderer->CreateVertexBuffer(uPageSize);
            else
                pBuffer = m_pRenderer->CreateIndexBuffer(uPageSize);
            if (pBuffer != nullptr)
            {
                auto* pPage = new CGeometryPage;
                pPage->m_pBuffer = pBuffer;
                Pages.Add(pPage);
            }
            else
            {
                --iCurrent;
            }
        }
        // The previous page kept when the device refused a new one may still
        // be too full: the addition is dropped rather than overrun it.
        if (iCurrent == -1 || !HasRoom(iCurrent))
            return Slot;
    }

    CGeometryPage* pPage = Pages[size_t(iCurrent)];
    Slot.m_First = static_cast<uint32_t>(FirstElement(pPage));
    Slot.m_Page = iCurrent;
    pPage->m_Data.Resize(size_t(Slot.m_First) * _uElementSize);
    if (uBytes != 0)
        pPage->m_Data.Append(_pData, static_cast<size_t>(uBytes));
    return Slot;
}

void CGeomertryBufferManager::Upload()
{
    for (Base::CArray<CGeometryPage*>* pPages : {&m_VertexPages, &m_IndexPages})
    {
        for (CGeometryPage* pPage : *pPages)
        {
            const uint32_t uSize = static_cast<uint32_t>(pPage->m_Data.GetSize());
            // A page the frame left empty holds nothing its draws read. Locked
            // with size 0, a device could hand back its whole buffer to be
            // sent again: each spare page a heavy frame left would cost that
            // every frame after it.
            if (uSize == 0)
                continue;
            void* pDest = pPage->m_pBuffer->Lock(0, uSize, 0);
            if (pDest != nullptr && uSize != 0)
                std::memcpy(pDest, pPage->m_Data.GetData(), uSize);
            pPage->m_pBuffer->Unlock();
        }
    }
}

void CGeomertryBufferManager::ResetList(Base::CArray<CGeometryPage*>& _Pages, int32_t& _iCurrent)
{
    if (_iCurrent == -1)
        return;
    for (int32_t i = 0; i <= _iCurrent; ++i)
        _Pages[size_t(i)]->m_Data.Clear();
    _iCurrent = 0;
}

void CGeomertryBufferManager::ResetPages()
{
    ResetList(m_IndexPages, m_CurrentIndexPage);
    ResetList(m_VertexPages, m_CurrentVertexPage);
}

void CGeomertryBufferManager::ReleaseList(PageKind _Kind)
{
    const bool bVertex = _Kind == PageKind::Vertex;
    Base::CArray<CGeometryPage*>& Pages = bVertex ? m_VertexPages : m_IndexPages;
    for (CGeometryPage* pPage : Pages)
    {
        if (bVertex)
            m_pRenderer->DestroyVertexBuffer(static_cast<CVertexBuffer*>(pPage->m_pBuffer));
        else
            m_pRenderer->DestroyIndexBuffer(static_cast<CIndexBuffer*>(pPage->m_pBuffer));
        delete pPage;
    }
    Pages.Clear();
    (bVertex ? m_CurrentVertexPage : m_CurrentIndexPage) = -1;
}

void CGeomertryBufferManager::ReleasePages()
{
    ReleaseList(PageKind::Index);
    ReleaseList(PageKind::Vertex);
}

CGeometryPage* CGeomertryBufferManager::GetVertexPage(int32_t _iPage)
{
    if (_iPage < 0 || size_t(_iPage) >= m_VertexPages.GetSize())
        return nullptr;
    return m_VertexPages[size_t(_iPage)];
}

CGeometryPage* CGeomertryBufferManager::GetIndexPage(int32_t _iPage)
{
    if (_iPage < 0 || size_t(_iPage) >= m_IndexPages.GetSize())
        return nullptr;
    return m_IndexPages[size_t(_iPage)];
}
} // namespace Engine

