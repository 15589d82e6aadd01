/*
 * Collects the placements of shapes and sprites while the base class reads the tags, then answers
 * questions about them from the stored records. ProcessTag adds a placement it accepts to
 * m_Shapes, which is keyed by character id, and to m_Placements, which keeps file order; OnEnd
 * then checks the full names. The getters work from these two, the base class's dictionary and
 * m_SpriteParents, so they are meant to be called after Parse has returned true. The quad lists
 * walk m_Placements with the same filter and so stay in step, while the trees and the images
 * follow id order.
 */
#include "engine/swf/SwfMeshParser.h"

#include <atomic>
#include <set>
#include <string>

#include "base/Assert.h"

namespace Engine::Swf
{
namespace
{
// Shared by all parsers in the process, hence atomic. Relaxed order is enough, because it is a
// plain total that orders no other data.
std::atomic<uint64_t> s_uClipPathBytesBuilt{0};
} // namespace

uint64_t CSwfMeshParser::GetClipPathBytesBuilt()
{
    return s_uClipPathBytesBuilt.load(std::memory_order_relaxed);
}

CSwfMeshParser::CSwfMeshParser()
{
    // The main timeline is entered as its own parent. Loops over m_SpriteParents in this class
    // must therefore skip the key -1, or they would treat the main timeline as a clip.
    m_SpriteParents[-1] = -1;
}

CSwfMeshParser::~CSwfMeshParser() = default;

void CSwfMeshParser::OnHeader(const CSwfFileHeader& _Header)
{
    // Throwing here makes Parse answer false before the first tag is read.
    if (_Header.m_FrameCount != 1)
        throw CSwfException("_fileHeader.m_FrameCount == 1",
                            "You try to parse a swf with more than one frame as a mesh. Meshes file should have "
                            "only one frame.");
}

void CSwfMeshParser::OnEnd()
{
    // Every quad and every joint of a clip holds its full name.
    for (const auto& Parent : m_SpriteParents)
    {
        if (Parent.first == -1)
            continue;
        // Adds up the length without building the path: the clip's own name plus, for each
        // ancestor, its name and one separator. For names of 4, 3 and 4 characters nested in each
        // other this gives 4 + (3 + 1) + (4 + 1) = 13. It has to wait for the end of the file,
        // since names come with placements and a later placement can still change a parent.
        size_t uLength = GetShapeName(Parent.first).size();
        for (int Ancestor : GetSpriteAncestors(Parent.first))
            uLength += GetShapeName(Ancestor).size() + 1;
        CheckNameLength(uLength);
    }
}

void CSwfMeshParser::ProcessTag(CTag* _pTag)
{
    // Must run first: it keeps m_CurrentSprite and the dictionary up to date, and both are read
    // below.
    TrackTag(_pTag);
    const int Code = _pTag->GetCode();
    if (Code == Tag::PlaceObject || Code == Tag::PlaceObject3)
    {
        SwfReport("0");
        return;
    }
    if (Code != Tag::PlaceObject2)
        return;
    CPlaceObject2Tag* pPlace = SwfCast<CPlaceObject2Tag>(_pTag, true);
    // A placement without a character only changes something already on the stage, so it adds no
    // quad.
    if (!pPlace->HasCharacter())
        return;
    // A move that also names a character is reported and then handled like a new placement.
    if (pPlace->m_bMove)
        SwfReport("0");
    const int Id = pPlace->GetCharacterID();
    CTag* pCharacter = FindCharacter(Id);
    if (pCharacter == nullptr)
    {
        SwfReport("0", "An SWF placement names a character that is not defined");
        return;
    }
    // The result is dropped; the cast is here for its exception, which ends the parse when the tag
    // is not a character.
    SwfCast<CCharacterTag>(pCharacter, true);
    const int CharacterCode = pCharacter->GetCode();
    if (CharacterCode == Tag::DefineShape)
    {
        const CDefineShapeTag* pShape = SwfCast<CDefineShapeTag>(pCharacter, true);
        const CSwfRect& Bounds = pShape->m_ShapeBounds;
        SShapeEntry& Entry = m_Shapes[Id];
        // The quad is stored with its corner at (0, 0) and the shape's own offset goes into the
        // transformation. Bounds of x 10 to 110 and y 20 to 70 give a quad of 100 by 50 and an
        // offset of (10, 20); an unscaled placement at (5, 5) then makes it (15, 25).
        Maths::CTransformation Origin;
        Origin[12] = Bounds.m_fXMin;
        Origin[13] = Bounds.m_fYMin;
        Entry.m_Transformations.push_back(Origin);
        Entry.m_Quads.emplace_back(CFloat2(0.0f, 0.0f),
                                   CFloat2(Bounds.m_fXMax - Bounds.m_fXMin, Bounds.m_fYMax - Bounds.m_fYMin));
        // The quads, transformations and parents of an entry grow together, so one index fits all
        // three. A shape may be placed many times and gets one element in each list per placement.
        Entry.m_Parents.push_back(m_CurrentSprite);
    }
    else if (CharacterCode == Tag::DefineSprite)
    {
        // A sprite has a single parent and a single name, so a second placement could not be
        // represented. It is refused, and the whole file with it.
        if (m_Shapes.count(Id) != 0)
            throw CSwfException("m_Shapes.Find(pPlaceObjTag->GetCharacterID()) == m_Shapes.End()",
                                "Same clip is present multiple times in your skin: it's illegal!");
        SShapeEntry& Entry = m_Shapes[Id];
        // The empty quad only keeps the three lists the same length; IsShape filters sprites out
        // of the quad getters.
        Entry.m_Quads.emplace_back(CFloat2(0.0f, 0.0f), CFloat2(0.0f, 0.0f));
        Entry.m_Transformations.emplace_back();
        Entry.m_Parents.push_back(m_CurrentSprite);
    }
    else
    {
        SwfReport("0");
        // Another kind of character counts only as a further placement of
        // an entry that already exists.
        if (m_Shapes.count(Id) == 0 || m_Shapes[Id].m_Quads.empty())
            return;
    }
    SShapeEntry& Entry = m_Shapes[Id];
    // Every branch that gets here has left at least one quad in the entry, so the subtraction
    // cannot wrap.
    const uint32_t uIndex = static_cast<uint32_t>(Entry.m_Quads.size() - 1);
    Maths::CTransformation& Transformation = Entry.m_Transformations[uIndex];
    // Added rather than assigned, so that the offset of the shape's bounds set above is kept.
    Transformation[12] += pPlace->m_Matrix.m_fTranslateX;
    Transformation[13] += pPlace->m_Matrix.m_fTranslateY;
    Transformation[0] *= pPlace->m_Matrix.m_fScaleX;
    Transformation[5] *= pPlace->m_Matrix.m_fScaleY;
    m_Placements.emplace_back(Id, uIndex);
    if (!pPlace->GetName().empty() && (CharacterCode == Tag::DefineShape || CharacterCode == Tag::DefineSprite))
    {
        if (!Base::CHierarchicalName::IsValidHierarchicalName(pPlace->GetName()))
            SwfReport("Base::CHierarchicalName::IsValidHierarchicalName(pPlace->GetName())");
        // The name belongs to the character, not to the placement: when a shape is placed several
        // times, the last non-empty name stays. A name that fails the check is reported but still
        // stored.
        Entry.m_strName = pPlace->GetName();
    }
}

bool CSwfMeshParser::IsShape(int _Id) const
{
    const CTag* pTag = FindCharacter(_Id);
    return pTag != nullptr && pTag->GetCode() == Tag::DefineShape;
}

const Base::CString& CSwfMeshParser::GetShapeName(int _Id) const
{
    // Gives the function something to return by reference for an id without an entry, such as a
    // clip that is defined but not placed.
    static const Base::CString s_strEmpty;
    const auto Iter = m_Shapes.find(_Id);
    return Iter == m_Shapes.end() ? s_strEmpty : Iter->second.m_strName;
}

Base::CHierarchicalName CSwfMeshParser::GetClipPath(int _Clip) const
{
    // Shapes placed directly on the main timeline have -1 as their clip and get an empty path.
    if (_Clip == -1)
        return Base::CHierarchicalName();
    // From the main timeline down, joined once.
    const std::vector<int> Ancestors = GetSpriteAncestors(_Clip);
    std::vector<Base::CString> Parts;
    Parts.reserve(Ancestors.size() + 1);
    // The ancestors come innermost first, so they are walked backwards. For clip 7 inside 4 inside
    // 2 the list is {4, 2} and the parts become the names of 2, 4 and 7.
    for (auto Ancestor = Ancestors.rbegin(); Ancestor != Ancestors.rend(); ++Ancestor)
        Parts.push_back(GetShapeName(*Ancestor));
    Parts.push_back(GetShapeName(_Clip));
    Base::CHierarchicalName Path = Base::CHierarchicalName::FromParts(Parts);
    s_uClipPathBytesBuilt.fetch_add(Path.GetName().size(), std::memory_order_relaxed);
    return Path;
}

void CSwfMeshParser::GetQuadShapeIDs(std::vector<uint32_t>* _pQuadShapeIDs) const
{
    BASE_ASSERT(_pQuadShapeIDs);
    if (_pQuadShapeIDs == nullptr)
        return;
    // Appends without clearing the caller's list. An id appears once per placement, so it can
    // repeat.
    for (const auto& Placement : m_Placements)
        if (IsShape(Placement.first))
            _pQuadShapeIDs->push_back(static_cast<uint32_t>(Placement.first));
}

void CSwfMeshParser::GetMeshQuads(std::vector<Maths::CRectangle>* _pMeshQuads) const
{
    BASE_ASSERT(_pMeshQuads);
    if (_pMeshQuads == nullptr)
        return;
    // The second half of a placement is the index into the entry's lists, which picks the quad of
    // that placement.
    for (const auto& Placement : m_Placements)
        if (IsShape(Placement.first))
            _pMeshQuads->push_back(m_Shapes.at(Placement.first).m_Quads[Placement.second]);
}

void CSwfMeshParser::GetQuadNames(std::vector<Base::CHierarchicalName>* _pQuadNames) const
{
    BASE_ASSERT(_pQuadNames);
    if (_pQuadNames == nullptr)
        return;
    // Both lists start empty here, which makes the indexes valid positions in Names whatever the
    // caller's list already holds.
    std::vector<Base::CHierarchicalName> Names;
    std::vector<uint32_t> NameOfQuad;
    GetQuadNameIndexes(&Names, &NameOfQuad);
    for (const uint32_t uName : NameOfQuad)
        _pQuadNames->push_back(Names[uName]);
}

void CSwfMeshParser::GetQuadNameIndexes(std::vector<Base::CHierarchicalName>* _pNames,
                                        std::vector<uint32_t>* _pNameOfQuad) const
{
    BASE_ASSERT(_pNames && _pNameOfQuad);
    if (_pNames == nullptr || _pNameOfQuad == nullptr)
        return;
    std::map<int, uint32_t> NameOfClip;
    for (const auto& Placement : m_Placements)
    {
        if (!IsShape(Placement.first))
            continue;
        const int Clip = m_Shapes.at(Placement.first).m_Parents[Placement.second];
        // The size is taken before the name is appended, so it is the position the new name will
        // get. Placements in clips 3, 5 and 3 give two names and the indexes 0, 1, 0. If the
        // caller's list already has names, the indexes count on from them.
        const auto [oName, bNew] = NameOfClip.try_emplace(Clip, static_cast<uint32_t>(_pNames->size()));
        if (bNew)
            _pNames->push_back(GetClipPath(Clip));
        _pNameOfQuad->push_back(oName->second);
    }
}

void CSwfMeshParser::GetNameAndTransformationTrees(
    Base::CDataNode<Base::CHierarchicalName>* _pNameRootNode,
    Base::CDataNode<Maths::CTransformation>* _pTransformationRootNode) const
{
    BASE_ASSERT(_pNameRootNode);
    BASE_ASSERT(_pTransformationRootNode);
    if (_pNameRootNode == nullptr || _pTransformationRootNode == nullptr)
        return;
    // The caller's roots stand for the main timeline, so clips with parent -1 need no special case
    // when the nodes are linked.
    std::map<int, Base::CDataNode<Base::CHierarchicalName>*> NameNodes = {{-1, _pNameRootNode}};
    std::map<int, Base::CDataNode<Maths::CTransformation>*> TransformationNodes = {{-1, _pTransformationRootNode}};
    // All nodes are made before any is linked. The map goes by id, and a clip may sit inside one
    // with a higher id, whose node would not exist yet in a single pass.
    for (const auto& Parent : m_SpriteParents)
    {
        if (Parent.first == -1)
            continue;
        const CTag* pTag = FindCharacter(Parent.first);
        BASE_ASSERT(pTag != nullptr && pTag->GetCode() == Tag::DefineSprite);
        NameNodes[Parent.first] = new Base::CDataNode<Base::CHierarchicalName>(GetClipPath(Parent.first));
        const auto ShapeIter = m_Shapes.find(Parent.first);
        // A sprite that was never placed has no transformation of its own.
        Maths::CTransformation Transformation;
        if (ShapeIter == m_Shapes.end() || ShapeIter->second.m_Transformations.empty())
            BASE_ASSERT_MSG(0, "An SWF clip is defined but never placed");
        else
            Transformation = ShapeIter->second.m_Transformations.front();
        TransformationNodes[Parent.first] = new Base::CDataNode<Maths::CTransformation>(Transformation);
    }
    for (const auto& Parent : m_SpriteParents)
    {
        if (Parent.first == -1)
            continue;
        // Clips whose nesting does not lead to the main timeline hang from
        // the root, so every node stays in the caller's tree.
        bool bReachesMain = false;
        GetSpriteAncestors(Parent.first, &bReachesMain);
        // Clips that contain each other would form a closed ring that no root holds. Each of them,
        // and each clip below them, is hung straight from the root instead.
        const int Holder = bReachesMain && NameNodes.count(Parent.second) != 0 ? Parent.second : -1;
        // Both trees are linked with the same holder in the same order, so that a clip has the
        // same place in each.
        NameNodes[Holder]->AddChildOnFront(NameNodes[Parent.first]);
        TransformationNodes[Holder]->AddChildOnFront(TransformationNodes[Parent.first]);
    }
    _pNameRootNode->m_Data = Base::CHierarchicalName("Root");
    _pTransformationRootNode->m_Data.SetIdentity();
}

bool CSwfMeshParser::GetImageData(std::vector<CSwfImageData>* _pImgData) const
{
    BASE_ASSERT(_pImgData);
    if (_pImgData == nullptr)
        return false;
    // Holds the bitmap ids already handled. If shapes 3 and 5 both use bitmap 1, one image is
    // added, and it carries the id 3 because m_Shapes is walked in id order.
    std::set<int> Taken;
    for (const auto& Shape : m_Shapes)
    {
        CTag* pTag = FindCharacter(Shape.first);
        if (pTag == nullptr || pTag->GetCode() != Tag::DefineShape)
            continue;
        const CFillStyle& Fill = SwfCast<CDefineShapeTag>(pTag, true)->GetCurrentFillStyle();
        if (!Fill.HasBitmap())
        {
            BASE_ASSERT_MSG(0, ("The SWF shape " + std::to_string(Shape.first) + " has no bitmap fill").c_str());
            // A shape without a bitmap is only left out, whereas the failures below end the call.
            // Images added before such a failure stay in the caller's list.
            continue;
        }
        const int BitmapId = Fill.GetBitmapID();
        if (!Taken.insert(BitmapId).second)
            continue;
        CTag* pImage = FindCharacter(BitmapId);
        if (pImage == nullptr)
        {
            BASE_ASSERT_MSG(0, "A clip makes a reference to an unexported image. Check if all images have the "
                               "right format.");
            return false;
        }
        // Asks for null rather than an exception, so that the message can name the clip; nothing
        // in this function would catch a CSwfException.
        const CDefineBitsLossLess2Tag* pBitmap = SwfCast<CDefineBitsLossLess2Tag>(pImage, false);
        if (pBitmap == nullptr)
        {
            const int Holder = Shape.second.m_Parents.empty() ? -1 : Shape.second.m_Parents.front();
            const Base::CString strMessage = "The image used in part named '" + GetShapeName(Holder) +
                                             "' is either compressed (choose lossless) or without alpha (use "
                                             "images with alpha channels).";
            BASE_ASSERT_MSG(0, strMessage.c_str());
            return false;
        }
        if (pBitmap->IsColorMapped())
        {
            BASE_ASSERT_MSG(0, CDefineBitsLossLess2Tag::ColorMappedMessage);
            return false;
        }
        if (pBitmap->GetData().IsEmpty())
        {
            BASE_ASSERT_MSG(0, "An SWF image has no pixels");
            return false;
        }
        CSwfImageData Image;
        Image.m_Pixels = pBitmap->GetData();
        Image.m_Width = pBitmap->GetWidth();
        Image.m_Height = pBitmap->GetHeight();
        Image.m_ShapeID = static_cast<uint32_t>(Shape.first);
        _pImgData->push_back(Image);
    }
    return true;
}
} // namespace Engine::Swf
