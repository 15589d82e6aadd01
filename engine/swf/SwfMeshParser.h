// Reads a one-frame SWF file that describes a flat mesh of textured quads:
// every placed shape is a rectangle filled with a lossless bitmap, every
// placed sprite a part of a hierarchy. Gives the placed shapes with their
// quads and clip paths, the trees of clip names and transformations, and the
// bitmaps the shapes use, each once.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/Buffer.h"
#include "base/DataNode.h"
#include "base/HierarchicalName.h"
#include "base/String.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Transformation.h"
#include "engine/swf/SwfParser.h"

namespace Engine::Swf
{
struct CSwfImageData
{
    // A, R, G, B per pixel.
    Base::CBuffer m_Pixels;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Format = 3;
    uint32_t m_ShapeID = 0;
    uint32_t m_UseCount = 1;
};

class CSwfMeshParser : public CSwfParser
{
    BASE_DECLARE_TYPE(CSwfMeshParser, CSwfParser)
public:
    struct SShapeEntry
    {
        std::vector<Maths::CRectangle> m_Quads;
        std::vector<Maths::CTransformation> m_Transformations;
        Base::CString m_strName;
        std::vector<int> m_Parents;
    };

    CSwfMeshParser();
    ~CSwfMeshParser() override;

    // The three lists are parallel: one element per placement of a shape.
    void GetQuadShapeIDs(std::vector<uint32_t>* _pQuadShapeIDs) const;
    void GetMeshQuads(std::vector<Maths::CRectangle>* _pMeshQuads) const;
    void GetQuadNames(std::vector<Base::CHierarchicalName>* _pQuadNames) const;
    // The same names, each built once however many shapes its clip places:
    // the distinct names, and for every placement of a shape the index of
    // its name among them. A caller may count or refuse the quads before it
    // pays for a name per quad.
    void GetQuadNameIndexes(std::vector<Base::CHierarchicalName>* _pNames, std::vector<uint32_t>* _pNameOfQuad) const;
    // Builds the clip trees under the caller's roots, which then own the nodes.
    void GetNameAndTransformationTrees(Base::CDataNode<Base::CHierarchicalName>* _pNameRootNode,
                                       Base::CDataNode<Maths::CTransformation>* _pTransformationRootNode) const;
    // False, with a report, when a shape's bitmap is missing, of another
    // kind than lossless with alpha, or without pixels.
    bool GetImageData(std::vector<CSwfImageData>* _pImgData) const;

    const std::map<int, SShapeEntry>& GetShapes() const { return m_Shapes; }
    // The bytes of the clip paths every mesh parser built, since the start,
    // for tests.
    static uint64_t GetClipPathBytesBuilt();

protected:
    void OnHeader(const CSwfFileHeader& _Header) override;
    void ProcessTag(CTag* _pTag) override;
    void OnEnd() override;

private:
    // The names of the clips from the main timeline down to _Clip.
    Base::CHierarchicalName GetClipPath(int _Clip) const;
    const Base::CString& GetShapeName(int _Id) const;
    bool IsShape(int _Id) const;

    std::map<int, SShapeEntry> m_Shapes;
    std::vector<std::pair<int, uint32_t>> m_Placements;
};
} // namespace Engine::Swf
