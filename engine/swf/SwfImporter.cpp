/*
 * Builds engine resources from SWF files: animations, skins with their material, texture page and
 * collision boxes, and composite controllers. Import picks the method by the type of the options
 * and turns a CSwfException into an empty handle. A skin reads its file twice, once in
 * BuildSkeleton for joints and quads and once in ImportTexturedMaterial for the mesh and bitmaps,
 * and then binds the vertices to the joints by name. An animation imports the SWF files its labels
 * name through the resource manager. Nested imports share m_Importing, which stops cycles, and
 * m_Imported, which hands out files already done.
 */
#include "engine/swf/SwfImporter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <string>

#include "base/2DBinPacker.h"
#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/File.h"
#include "base/PngWriter.h"
#include "base/TypeInfo.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/SkinData.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/swf/SwfMeshParser.h"
#include "engine/swf/SwfAnimationParser.h"
#include "engine/swf/SwfImporterOptions.h"
#include "engine/swf/SwfParser.h"
#include "engine/swf/SwfStreamReader.h"

namespace Engine
{
namespace
{
// Both values are compared with the type ID that the animation parser copied from a message
// handler, so they have to stay equal to the IDs of the handlers meant. This one leads to a nested
// skin import, the next to a nested animation import.
constexpr int32_t kImportMessageType = 2;
constexpr int32_t kSetAnimationMessageType = 4;

// Whether the message's first parameter names an SWF file (any letter case).
bool NamesSwfFile(const CAnimationMessage& _Message, Base::CFileName* _pFileName)
{
    if (_Message.m_ParamArray.GetSize() == 0)
        return false;
    *_pFileName = Base::CFileName(_Message.m_ParamArray[0]);
    // The name has been filled in by now even when the answer is false, so callers use it only
    // after true.
    return _pFileName->GetExtension().GetText().ToUpper() == "SWF";
}
// The resource registered under the name, or a new empty one; a name held
// by a resource of another class refuses the import.
template <class T>
CTypedResourceHandle<T> GetNamedOrRefuse(const Base::CFileName& _FileName)
{
    CTypedResourceHandle<T> Resource = GetResourceManager().GetNamedResource<T>(_FileName.GetFullFileName());
    if (!Resource.IsValidHandle())
        throw Swf::CSwfException("Resource.IsValidHandle()",
                                 "The name " + _FileName.GetFullFileName() + " is held by a resource of another class");
    return Resource;
}
} // namespace

const Base::CArray<Base::CString>& CSwfImporter::GetReservedNames()
{
    static Base::CArray<Base::CString> s_ReservedNames;
    // Filled by the first call and shared by all later ones.
    if (s_ReservedNames.GetSize() == 0)
    {
        s_ReservedNames.Add("Pivot");
        s_ReservedNames.Add("COL_BOX");
        s_ReservedNames.Add("DUMMY_");
    }
    return s_ReservedNames;
}

// A reserved word counts wherever it stands in the name: "Arm_COL_BOX1" is reserved just as
// "COL_BOX" is. Quads with such names never reach the mesh.
bool CSwfImporter::IsReservedName(const Base::CString& _strName)
{
    const Base::CArray<Base::CString>& Reserved = GetReservedNames();
    for (uint32_t i = 0; i < Reserved.GetSize(); ++i)
        if (_strName.find(Reserved[i]) != Base::CString::npos)
            return true;
    return false;
}

// Marks a file as being imported for as long as the object lives. The key is in upper case, so
// spellings that differ only in letter case are the same file.
CSwfImporter::CImportScope::CImportScope(CSwfImporter& _Importer, const Base::CFileName& _FileName)
    : m_Importer(_Importer), m_strKey(_FileName.GetFullFileName().ToUpper())
{
    // If A names B and B names A, the second import of A finds its key here and is refused. A
    // constructor that throws has no destructor run, so the key of the outer import stays in
    // place.
    if (!m_Importer.m_Importing.insert(m_strKey).second)
        throw Swf::CSwfException("m_Importing.insert(strKey).second",
                                 "The SWF file " + _FileName.GetFullFileName() + " imports itself");
}

CSwfImporter::CImportScope::~CImportScope()
{
    m_Importer.m_Importing.erase(m_strKey);
    // Results are shared only within one outermost import. Once that ends, by return or by
    // exception, the next import reads its files anew and so picks up changes to them.
    if (m_Importer.m_Importing.empty())
        m_Importer.m_Imported.clear();
}

// The kind is part of the key because a skin and an animation may come from the same name:
// hero.swf gives "skin:HERO.SWF" and "animation:HERO.SWF".
Base::CString CSwfImporter::ImportedKey(const char* _szKind, const Base::CFileName& _FileName)
{
    return Base::CString(_szKind) + ":" + _FileName.GetFullFileName().ToUpper();
}

// The pointer leads into m_Imported and lasts only as long as its entry, so callers copy the
// handles out at once.
const CSwfImporter::SImported* CSwfImporter::FindImported(const char* _szKind, const Base::CFileName& _FileName) const
{
    const auto oFound = m_Imported.find(ImportedKey(_szKind, _FileName));
    return oFound != m_Imported.end() ? &oFound->second : nullptr;
}

void CSwfImporter::OpenSwfFile(Base::CFile& _File, const Base::CFileName& _FileName)
{
    // The name may come from a frame label inside another SWF file, so it is checked before it is
    // mapped to a path and opened.
    if (!CResourceManager::IsConfinedName(_FileName, "ImportResource"))
        throw Swf::CSwfException("IsConfinedName(m_FileName)",
                                 "Cannot import " + _FileName.GetFullFileName() + " outside the data folder");
    _File.OpenForRead(GetResourceManager().MapToDataFolder(_FileName));
}

// Options of the wrong type, and the mesh and model kinds, are fatal errors; only a CSwfException
// gives an empty handle. Other exceptions pass through to the caller.
CResourceHandle CSwfImporter::Import(CResourceImporterOptions* _pOptions)
{
    if (_pOptions == nullptr)
        Base::AssertMsg(false, "_pOptions", "Cannot import resource, resource options given is NULL", "", 0);
    if (_pOptions == nullptr || !_pOptions->IsTypeOf(CSwfImporterOptions::GetStaticType()))
        Base::FatalError("pOptions", "Cannot import resource, resource option given is not a swf one");

    try
    {
        if (_pOptions->IsTypeOf(CSwfMeshImporterOptions::GetStaticType()))
            Base::FatalError("0", "Trying to import a mesh");
        if (_pOptions->IsTypeOf(CSwfModelImporterOptions::GetStaticType()))
            Base::FatalError("0", "Trying to import a model");
        if (_pOptions->IsTypeOf(CSwfSkinImporterOptions::GetStaticType()))
            return ImportSkin(Base::DynamicCast<CSwfSkinImporterOptions>(_pOptions, true));
        if (_pOptions->IsTypeOf(CSwfAnimationImporterOptions::GetStaticType()))
            return ImportAnimation(Base::DynamicCast<CSwfAnimationImporterOptions>(_pOptions, true));
        if (_pOptions->IsTypeOf(CSwfCompositeControllerImporterOptions::GetStaticType()))
            return ImportCompositeController(
                Base::DynamicCast<CSwfCompositeControllerImporterOptions>(_pOptions, true));
    }
    catch (const Swf::CSwfException&)
    {
        // Already reported when it was made; the caller reports the refusal.
        return CResourceHandle();
    }
    Base::FatalError("0", "Unkown swf resource type");
}

// Parses the file into local lists, imports the files its messages name, and only then replaces
// the contents of the animation resource.
CTypedResourceHandle<CAnimation> CSwfImporter::ImportAnimation(CSwfAnimationImporterOptions* _pOptions)
{
    // Two labels that name the same file have it parsed once. The test comes before the scope
    // object, as a finished file needs no mark.
    if (const SImported* pDone = FindImported("animation", _pOptions->m_FileName))
        return CTypedResourceHandle<CAnimation>(pDone->m_Resource);
    const CImportScope Scope(*this, _pOptions->m_FileName);
    CResourceManager& Manager = GetResourceManager();
    CTypedResourceHandle<CAnimation> Animation = GetNamedOrRefuse<CAnimation>(_pOptions->m_FileName);

    std::vector<CAnimationKey> Keys;
    std::vector<CAnimationMessage> Messages;
    double dLength = 0.0;
    {
        // The block ends the life of the file, the reader and the parser before nested imports
        // begin, so a chain of files does not keep them all in use.
        Base::CFile File;
        OpenSwfFile(File, _pOptions->m_FileName);
        Swf::CSwfStreamReader Reader(&File);
        const CApplication* pApplication = GetApplication();
        // Without an application there is no player to type the messages, and a file with any
        // frame label is refused.
        Swf::CSwfAnimationParser Parser(pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr);
        if (!Parser.Parse(Reader))
            throw Swf::CSwfException("Parser.Parse(Reader)",
                                     "Cannot import the animation " + _pOptions->m_FileName.GetFullFileName());
        Parser.GetKeys(&Keys);
        Parser.GetMessages(&Messages);
        // 50 frames at 25 a second last 2 seconds. The divisor is above 0, as the parser refuses
        // any other rate.
        dLength = static_cast<double>(Parser.GetFrameCount()) / static_cast<double>(Parser.GetFrameRate());
    }

    // Nested files are imported before anything is added, so a refused one
    // leaves the animation as it was.
    for (CAnimationMessage& Message : Messages)
    {
        Base::CFileName Nested;
        if (Message.m_TypeID == kImportMessageType && NamesSwfFile(Message, &Nested))
        {
            // The label's own extension only selects this branch; the one from the options takes
            // its place before the import.
            Nested.SetExtension(_pOptions->m_SkinExtension);
            _pOptions->m_SkinOptions.m_FileName = Nested;
            Message.m_ResourceUsed = Manager.ImportResource(&_pOptions->m_SkinOptions);
        }
        else if (Message.m_TypeID == kSetAnimationMessageType && NamesSwfFile(Message, &Nested))
        {
            // Works on a copy because m_FileName of the original is still needed below, for the
            // error text and for the key in m_Imported. The copy hands the same extensions and
            // skin options down to the nested file.
            CSwfAnimationImporterOptions Copy(*_pOptions);
            Nested.SetExtension(_pOptions->m_AnimationExtension);
            Copy.m_FileName = Nested;
            Message.m_ResourceUsed = Manager.ImportResource(&Copy);
        }
        else
            continue;
        // A nested refusal arrives as an empty handle, since Import catches the exception.
        // Throwing again here carries it up, so one bad file refuses the whole chain that leads to
        // it.
        if (!Message.m_ResourceUsed.IsValidHandle())
            throw Swf::CSwfException("m_ResourceUsed.IsValidHandle()",
                                     "Cannot import " + Nested.GetFullFileName() + " named by " +
                                         _pOptions->m_FileName.GetFullFileName());
    }

    // A file imported before says it all again.
    Animation->ClearKeysAndMessages();
    Animation->SetLength(static_cast<float>(dLength));
    for (const CAnimationKey& Key : Keys)
        Animation->AddKey(Key);
    for (const CAnimationMessage& Message : Messages)
        Animation->AddMessage(Message);
    // Complete now, as a loaded one would be: players and skins use it.
    Animation->SetLoaded();
    // Recorded last, so that a refused import is never found as a finished one. The second handle
    // is for collision data, which an animation does not have.
    m_Imported[ImportedKey("animation", _pOptions->m_FileName)] = SImported{Animation, CResourceHandle()};
    return Animation;
}

// Nothing is put between directory and name, so the directory's path has to end in its own
// separator: "tex/" with hero.swf and the extension png gives "tex/hero.png".
Base::CFileName CSwfImporter::MakeOutputName(const Base::CDirName& _Directory, const Base::CFileName& _SwfFile,
                                             const Base::CExtension& _Extension)
{
    return Base::CFileName(_Directory.GetPath() + _SwfFile.GetFileNameNoExt() + "." + _Extension.GetText());
}

namespace
{
// The largest quad count whose vertices 16-bit indices can address.
constexpr size_t kMaxQuads = 16384;
// Limit for the width and the height of the one texture page, in texels.
constexpr uint32_t kMaxPageSize = 1024;

// The placements' names, each built once, and whether each is reserved. A
// mesh whose other quads are more than 16-bit indices address is refused
// here, before a name is built per quad: each is a copy of its clip's full
// name, and a clip may place thousands of shapes.
struct SQuadNames
{
    std::vector<Base::CHierarchicalName> m_Names;
    // One entry per quad, an index into m_Names. m_Reserved runs parallel to m_Names, so the
    // reserved test is made once per name and not once per quad.
    std::vector<uint32_t> m_NameOfQuad;
    std::vector<bool> m_Reserved;

    SQuadNames(const Swf::CSwfMeshParser& _Parser, const Base::CFileName& _FileName)
    {
        _Parser.GetQuadNameIndexes(&m_Names, &m_NameOfQuad);
        for (const Base::CHierarchicalName& Name : m_Names)
            m_Reserved.push_back(CSwfImporter::IsReservedName(Name.GetName()));
        // Reserved quads are left out of the count because they get no vertices.
        const size_t uKept = static_cast<size_t>(
            std::count_if(m_NameOfQuad.begin(), m_NameOfQuad.end(), [this](uint32_t _uName) { return !m_Reserved[_uName]; }));
        // 16384 quads have 65536 vertices, numbered 0 to 65535, which is exactly what a 16-bit
        // index can hold.
        if (uKept > kMaxQuads)
            throw Swf::CSwfException("Quads.size() <= 16384", "The SWF file " + _FileName.GetFullFileName() +
                                                                  " places more shapes than 16-bit indices address");
    }
    const Base::CHierarchicalName& Of(size_t _uQuad) const { return m_Names[m_NameOfQuad[_uQuad]]; }
    bool IsReserved(size_t _uQuad) const { return m_Reserved[m_NameOfQuad[_uQuad]]; }
};

void CheckOutputName(const Base::CFileName& _FileName)
{
    if (!_FileName.IsValid() || !CResourceManager::IsConfinedName(_FileName, "ImportResource"))
        throw Swf::CSwfException("IsConfinedName(FileName)",
                                 "Cannot write " + _FileName.GetFullFileName() + " outside the data folder");
}

// Writes the page, held as A, R, G, B texels, as an RGBA PNG file; the file
// appears whole or not at all.
void WritePagePng(const Base::CBuffer& _Page, uint32_t _uWidth, uint32_t _uHeight, const Base::CFileName& _FileName)
{
    // The cast comes first so that the product is formed in size_t and not in 32 bits.
    std::vector<uint8_t> Rgba(static_cast<size_t>(_uWidth) * _uHeight * 4);
    const uint8_t* pSrc = _Page.GetData();
    for (size_t i = 0; i < Rgba.size(); i += 4)
    {
        // Alpha moves from the first byte to the last: the bytes 255, 10, 20, 30 become 10, 20,
        // 30, 255.
        Rgba[i + 0] = pSrc[i + 1];
        Rgba[i + 1] = pSrc[i + 2];
        Rgba[i + 2] = pSrc[i + 3];
        Rgba[i + 3] = pSrc[i + 0];
    }
    Base::CBuffer Png;
    // Encoding is finished in memory before the file is created, so a failure here leaves a page
    // from an earlier import untouched.
    if (!Base::CPngWriter::Encode(Rgba.data(), _uWidth, _uHeight, _uWidth * 4, Base::CPngWriter::ColorType::RGBA,
                                  Png))
        throw Swf::CSwfException("CPngWriter::Encode", "Cannot encode the page " + _FileName.GetFullFileName());
    Base::CFile File;
    File.OpenForCreation(GetResourceManager().MapToDataFolder(_FileName));
    File.Write(Png);
    File.Close();
}
} // namespace

// Appends four vertices and six indices for each quad whose name is not reserved, and returns the
// number of triangles. With _bRetrieveSubMaterials it also packs the bitmaps into one page, writes
// that page as a PNG file, and creates and saves a material that uses it; the UVs then point into
// the page. Without it no bitmap is read and the UVs keep their default rectangle. Indices count
// from 0, so the caller passes empty vectors.
uint32_t CSwfImporter::ImportTexturedMaterial(std::vector<Swf::CMeshVertex>* _pVertices,
                                              std::vector<uint16_t>* _pIndices, CSwfImporterOptions* _pOptions,
                                              bool _bRetrieveSubMaterials)
{
    Base::AssertMsg(!_bRetrieveSubMaterials || _pOptions->IsTypeOf(CSwfTexturedImporterOptions::GetStaticType()),
                    "!_bRetrieveSubMaterials || _pOptions->IsTypeOf(CSwfTexturedImporterOptions::GetStaticType())",
                    "Trying to retrieve submaterials from a non textured element", "", 0);
    BASE_ASSERT(_pVertices);
    BASE_ASSERT(_pIndices);

    std::vector<Maths::CRectangle> Quads;
    std::vector<Base::CHierarchicalName> QuadNames;
    // Needs the parser to be built, yet is used after the parser is gone, hence the optional. It
    // holds copies of the names.
    std::optional<SQuadNames> Names;
    std::vector<uint32_t> QuadIDs;
    std::vector<Swf::CSwfImageData> Images;
    {
        Base::CFile File;
        OpenSwfFile(File, _pOptions->m_FileName);
        Swf::CSwfStreamReader Reader(&File);
        Swf::CSwfMeshParser Parser;
        if (!Parser.Parse(Reader))
            throw Swf::CSwfException("Parser.Parse(Reader)",
                                     "Cannot import the mesh " + _pOptions->m_FileName.GetFullFileName());
        Parser.GetMeshQuads(&Quads);
        Names.emplace(Parser, _pOptions->m_FileName);
        if (_bRetrieveSubMaterials)
        {
            Parser.GetQuadShapeIDs(&QuadIDs);
            if (!Parser.GetImageData(&Images))
                throw Swf::CSwfException("Parser.GetImageData(&Images)",
                                         "Cannot import the bitmaps of " + _pOptions->m_FileName.GetFullFileName());
            // Shapes that share a bitmap share its one image, which carries the
            // first such shape's ID: every quad is looked up under that ID.
            std::map<uint32_t, int> ShapeBitmaps;
            for (const auto& Shape : Parser.GetShapes())
            {
                const auto Entry = Parser.GetDictionary().find(Shape.first);
                const Swf::CDefineShapeTag* pShape = Entry != Parser.GetDictionary().end()
                                                         ? Swf::SwfCast<Swf::CDefineShapeTag>(Entry->second.m_pTag, false)
                                                         : nullptr;
                if (pShape != nullptr && pShape->GetCurrentFillStyle().HasBitmap())
                    ShapeBitmaps[static_cast<uint32_t>(Shape.first)] = pShape->GetCurrentFillStyle().GetBitmapID();
            }
            std::map<int, uint32_t> BitmapImages;
            for (const Swf::CSwfImageData& Image : Images)
                if (const auto Found = ShapeBitmaps.find(Image.m_ShapeID); Found != ShapeBitmaps.end())
                    BitmapImages[Found->second] = Image.m_ShapeID;
            // If shapes 3 and 7 both use bitmap 12 and its image carries ID 3, a quad of shape 7
            // is changed to 3 here. Without this step it would find no image.
            for (uint32_t& uQuadID : QuadIDs)
                if (const auto Found = ShapeBitmaps.find(uQuadID); Found != ShapeBitmaps.end())
                    if (const auto Image = BitmapImages.find(Found->second); Image != BitmapImages.end())
                        uQuadID = Image->second;
        }
    }
    if (_bRetrieveSubMaterials)
    {
        // An image is used by every placement of its shape, so a reserved
        // placement does not take it from an ordinary one.
        std::unordered_map<uint32_t, uint32_t> Uses;
        // Counted after the IDs were unified, so an image's count covers the quads of all shapes
        // that share its bitmap.
        for (uint32_t uID : QuadIDs)
            ++Uses[uID];
        for (Swf::CSwfImageData& Image : Images)
        {
            const auto oUses = Uses.find(Image.m_ShapeID);
            Image.m_UseCount = oUses != Uses.end() ? oUses->second : 0;
        }
    }

    // One pass, each list closed up once: the images by their shape's ID
    // (each ID has one image), those whose last use goes dropped at the end.
    {
        std::unordered_map<uint32_t, size_t> ImageOfShape;
        for (size_t j = 0; j < Images.size(); ++j)
            ImageOfShape.emplace(Images[j].m_ShapeID, j);
        std::vector<bool> Dropped(Images.size(), false);
        const size_t uIDs = QuadIDs.size();
        size_t uKept = 0;
        size_t uKeptIDs = 0;
        // Closes the gaps left by reserved quads while keeping the order. From the quads Arm,
        // COL_BOX, Leg the lists become Arm, Leg, and QuadIDs moves in step, so index i means the
        // same quad in Quads, QuadNames and QuadIDs.
        for (size_t i = 0; i < Quads.size(); ++i)
        {
            if (!Names->IsReserved(i))
            {
                if (uKept != i)
                    Quads[uKept] = Quads[i];
                QuadNames.push_back(Names->Of(i));
                ++uKept;
                if (i < uIDs)
                    QuadIDs[uKeptIDs++] = QuadIDs[i];
                continue;
            }
            if (!_bRetrieveSubMaterials || i >= uIDs)
                continue;
            const auto oImage = ImageOfShape.find(QuadIDs[i]);
            if (oImage == ImageOfShape.end() || Dropped[oImage->second])
                continue;
            Swf::CSwfImageData& Image = Images[oImage->second];
            // A reserved quad gives back its use of the image. A shape placed once normally and
            // once as a box goes from 2 to 1 and stays; one placed only as a box goes from 1 to 0
            // and is left off the page.
            if (Image.m_UseCount > 0)
                --Image.m_UseCount;
            if (Image.m_UseCount == 0)
                Dropped[oImage->second] = true;
        }
        // IDs without a quad are carried along, so a difference in length is still there to be
        // reported further down.
        for (size_t i = Quads.size(); i < uIDs; ++i)
            QuadIDs[uKeptIDs++] = QuadIDs[i];
        Quads.resize(uKept);
        QuadIDs.resize(uKeptIDs);
        size_t uKeptImages = 0;
        for (size_t j = 0; j < Images.size(); ++j)
        {
            if (Dropped[j])
                continue;
            // Skips moving an image onto itself, which could leave it without its pixels.
            if (uKeptImages != j)
                Images[uKeptImages] = std::move(Images[j]);
            ++uKeptImages;
        }
        Images.resize(uKeptImages);
    }
    std::vector<Maths::CRectangle> UVs(Quads.size(), Maths::CRectangle());
    if (_bRetrieveSubMaterials)
    {
        CSwfTexturedImporterOptions* pOptions = Base::DynamicCast<CSwfTexturedImporterOptions>(_pOptions, true);
        const Base::CFileName PageName =
            MakeOutputName(pOptions->m_TextureDirectory, pOptions->m_FileName, pOptions->m_TextureExtension);
        const Base::CFileName MaterialName =
            MakeOutputName(pOptions->m_MaterialDirectory, pOptions->m_FileName, pOptions->m_MaterialExtension);
        // Both names are checked before any packing, so a bad material name does not leave a page
        // file behind.
        CheckOutputName(PageName);
        CheckOutputName(MaterialName);

        // The options give the starting size of the page; the limit set next is how far either
        // side may grow.
        Base::C2DBinPacker Packer(pOptions->m_TextureSize[0], pOptions->m_TextureSize[1]);
        Packer.SetMaxBinSize(kMaxPageSize, kMaxPageSize);
        Packer.SetPadding(3, 1, 1);
        // Largest first; equal areas keep the file's order.
        std::stable_sort(Images.begin(), Images.end(), [](const Swf::CSwfImageData& _A, const Swf::CSwfImageData& _B) {
            return _A.m_Width * _A.m_Height > _B.m_Width * _B.m_Height;
        });
        bool bAllPlaced = true;
        // The image's position in the sorted list is its ID in the packer, so Images must keep
        // this order until the last GetElementRect. Insert stands to the left of && so that it is
        // called for every image, even after one has failed.
        for (size_t j = 0; j < Images.size(); ++j)
            bAllPlaced = Packer.Insert(static_cast<int32_t>(j), Images[j].m_Width, Images[j].m_Height) && bAllPlaced;
        // A bitmap too large for any page is as unusable as one needing a
        // second page: the file is refused before anything is written.
        if (Packer.GetBinCount() != 1 || !bAllPlaced)
            throw Swf::CSwfException("packer.GetBinCount() == 1",
                                     "More than one (or none) 1024 has been created on import, this case is not handled");
        const Base::C2DBin* pBin = Packer.GetBin(0);
        const uint32_t uPageWidth = pBin->GetSize().m_uWidth;
        const uint32_t uPageHeight = pBin->GetSize().m_uHeight;

        Base::CBuffer Page(static_cast<size_t>(uPageWidth) * uPageHeight * 4);
        for (size_t j = 0; j < Images.size(); ++j)
        {
            Base::C2DBinRect Rect;
            pBin->GetElementRect(static_cast<int32_t>(j), &Rect);
            const Swf::CSwfImageData& Image = Images[j];
            const size_t RowBytes = static_cast<size_t>(Image.m_Width) * 4;
            // The row copies below trust the stated size: a 10 by 4 image needs 160 bytes, and
            // with fewer they would read past its end.
            if (Image.m_Pixels.GetSize() < RowBytes * Image.m_Height)
                throw Swf::CSwfException("m_Pixels.GetSize() == w * h * 4", "A bitmap of " +
                                                                                 _pOptions->m_FileName.GetFullFileName() +
                                                                                 " lacks pixels");
            const uint8_t* pSrc = Image.m_Pixels.GetData();
            uint8_t* pDst = Page.GetData();
            // Copied row by row because a page row is longer than an image row. On a page 256
            // wide, row 1 of an image placed at x 8, y 2 starts at texel 3 * 256 + 8 = 776, which
            // is byte 3104.
            for (uint32_t y = 0; y < Image.m_Height; ++y)
                std::copy_n(pSrc + y * RowBytes, RowBytes,
                            pDst + (static_cast<size_t>(Rect.m_uY0 + y) * uPageWidth + Rect.m_uX0) * 4);
        }

        // The mismatch is reported and the import goes on; the loop below stops at the shorter
        // list, and quads past it keep the default UVs.
        if (QuadIDs.size() != Quads.size())
            Base::AssertMsg(false, "quadIDs.GetSize() == quadsArray.GetSize()", "", "", 0);
        // Built anew, because dropping and sorting have changed the positions of the images since
        // the first such map.
        std::unordered_map<uint32_t, size_t> SortedImageOfShape;
        for (size_t j = 0; j < Images.size(); ++j)
            SortedImageOfShape.emplace(Images[j].m_ShapeID, j);
        for (size_t i = 0; i < Quads.size() && i < QuadIDs.size(); ++i)
        {
            const auto oImage = SortedImageOfShape.find(QuadIDs[i]);
            const size_t j = oImage != SortedImageOfShape.end() ? oImage->second : Images.size();
            if (j >= Images.size())
            {
                // Shown with the page's first texel rather than with a
                // rectangle that was never placed.
                Base::AssertMsg(false, "j < imgDataArray.GetSize()",
                                ("The SWF shape " + std::to_string(QuadIDs[i]) + " of " +
                                 _pOptions->m_FileName.GetFullFileName() + " has no image")
                                    .c_str(),
                                "", 0);
                continue;
            }
            Base::C2DBinRect Rect;
            pBin->GetElementRect(static_cast<int32_t>(j), &Rect);
            // Texel positions are divided by the page size: a rectangle from x 64 to 128 on a page
            // 256 wide runs from 0.25 to 0.5.
            UVs[i].m_Min.x = static_cast<float>(Rect.m_uX0) / static_cast<float>(uPageWidth);
            UVs[i].m_Min.y = static_cast<float>(Rect.m_uY0) / static_cast<float>(uPageHeight);
            UVs[i].m_Max.x = static_cast<float>(Rect.m_uX1) / static_cast<float>(uPageWidth);
            UVs[i].m_Max.y = static_cast<float>(Rect.m_uY1) / static_cast<float>(uPageHeight);
        }

        // Has to come before LoadResource below, which reads this file back as the texture.
        WritePagePng(Page, uPageWidth, uPageHeight, PageName);

        CResourceManager& Manager = GetResourceManager();
        CTypedResourceHandle<CMaterial> Material = GetNamedOrRefuse<CMaterial>(MaterialName);
        // The page is needed now, not at some later frame.
        const bool bDeferred = Manager.IsDeferredLoading();
        // The former setting is put back directly after the load and ahead of the check that may
        // throw, so a refused texture does not leave deferred loading switched off.
        Manager.SetDeferredLoading(false);
        CTypedResourceHandle<CTexture> Diffuse(Manager.LoadResource(PageName));
        Manager.SetDeferredLoading(bDeferred);
        if (!Diffuse.IsValidHandle() || !Diffuse->IsCreated())
            throw Swf::CSwfException("pDiffuse->IsValid()",
                                     "The page " + PageName.GetFullFileName() + " is no texture of the renderer");
        Material->SetUVMin(Maths::C2DVector<float>(0.0f, 0.0f));
        Material->SetUVMax(Maths::C2DVector<float>(1.0f, 1.0f));
        Material->SetDiffuse(Diffuse);
        Material->SetLoaded();
        // LoadMaterial later asks the manager for the material under this same name.
        Manager.SaveResource(Material, MaterialName);
    }

    for (size_t q = 0; q < Quads.size(); ++q)
    {
        const Maths::CRectangle& Quad = Quads[q];
        const Maths::CRectangle& UV = UVs[q];
        // The corners come in the order top of the range last: min-min, max-min, min-max, max-max
        // in x and y. The index pattern below relies on it. All vertices are opaque white at depth
        // 0.
        _pVertices->push_back({Quad.m_Min.x, Quad.m_Min.y, 0.0f, 0xFFFFFFFFu, UV.m_Min.x, UV.m_Min.y});
        _pVertices->push_back({Quad.m_Max.x, Quad.m_Min.y, 0.0f, 0xFFFFFFFFu, UV.m_Max.x, UV.m_Min.y});
        _pVertices->push_back({Quad.m_Min.x, Quad.m_Max.y, 0.0f, 0xFFFFFFFFu, UV.m_Min.x, UV.m_Max.y});
        _pVertices->push_back({Quad.m_Max.x, Quad.m_Max.y, 0.0f, 0xFFFFFFFFu, UV.m_Max.x, UV.m_Max.y});
        // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6 and 5, 7, 6. The cast loses
        // nothing, as SQuadNames allows at most 16384 quads and the last one starts at 65532.
        const uint16_t uBase = static_cast<uint16_t>(4 * q);
        for (uint16_t uOffset : {0, 1, 2, 1, 3, 2})
            _pIndices->push_back(static_cast<uint16_t>(uBase + uOffset));
    }
    return static_cast<uint32_t>(2 * Quads.size());
}

// Rebuilds the name under which ImportTexturedMaterial saved the material from the same three
// options, so it has to be called after that method.
CTypedResourceHandle<CMaterial> CSwfImporter::LoadMaterial(CSwfTexturedImporterOptions* _pOptions)
{
    const Base::CFileName MaterialName =
        MakeOutputName(_pOptions->m_MaterialDirectory, _pOptions->m_FileName, _pOptions->m_MaterialExtension);
    return CTypedResourceHandle<CMaterial>(GetResourceManager().LoadResource(MaterialName));
}

namespace
{
// Copies the shape of a tree onto a joint tree, breadth first, giving each
// joint its node's value; joints beyond a node's children stay as they are.
template <class T, class FSet>
void CopyTreeToJoints(const Base::CDataNode<T>& _Root, CJoint* _pDestRoot, FSet _Set)
{
    BASE_ASSERT(_pDestRoot != NULL);
    if (_pDestRoot == nullptr)
        return;
    _Set(_pDestRoot, _Root.m_Data);
    std::vector<std::pair<const Base::CDataNode<T>*, CJoint*>> Queue{{&_Root, _pDestRoot}};
    for (size_t i = 0; i < Queue.size(); ++i)
    {
        // Taken out by value, because emplace_back below may move the queue's storage while the
        // node and the joint are still in use.
        const auto [pNode, pJoint] = Queue[i];
        CJoint* pJointChild = pJoint->GetFirstChild();
        for (const Base::CDataNode<T>* pChild = pNode->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling())
        {
            // Existing joints are reused in order and missing ones created: three child nodes over
            // a joint with two children rename those two and add a third.
            if (pJointChild == nullptr)
                pJointChild = pJoint->CreateChild();
            _Set(pJointChild, pChild->m_Data);
            Queue.emplace_back(pChild, pJointChild);
            pJointChild = pJointChild->GetNextSibling();
        }
    }
}

// The joints below a skeleton's root by name, the first of a name in
// depth-first order as the root's FindJointByPath finds it, while dummy
// joints are taken out: one walk for all the quads of a file rather than one
// per quad. Joints taken out stay allocated until this is destroyed, so no
// new joint takes the address of one still listed.
class CQuadJoints
{
public:
    // Starts below the root, so the root is not in the lists and Find returns it only for an empty
    // name.
    explicit CQuadJoints(CJoint* _pRoot) : m_pRoot(_pRoot)
    {
        for (CJoint* pChild = _pRoot->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
            pChild->VisitPreOrder([this](CJoint* _pJoint) {
                Add(_pJoint);
                return true;
            });
    }
    CQuadJoints(const CQuadJoints&) = delete;
    CQuadJoints& operator=(const CQuadJoints&) = delete;
    ~CQuadJoints()
    {
        // Remove only detaches joints, which leaves this object as their owner; the children go
        // first, then the joint itself.
        for (CJoint* pJoint : m_Removed)
        {
            pJoint->DestroyAllChildren();
            delete pJoint;
        }
    }

    // Appended at the end, so joints added later rank behind those of the same name found by the
    // first walk.
    void Add(CJoint* _pJoint) { m_Joints[_pJoint->GetName().GetName()].m_Joints.push_back(_pJoint); }

    // A shape on the main timeline (no name) follows the root; a name no
    // joint has is reported and gives null.
    CJoint* Find(const Base::CHierarchicalName& _Name)
    {
        if (_Name.IsEmpty())
            return m_pRoot;
        CJoint* pFound = nullptr;
        if (const auto oIter = m_Joints.find(_Name.GetName()); oIter != m_Joints.end())
        {
            SNamed& Named = oIter->second;
            // Joints are not erased from the lists when they are removed, only skipped here.
            // m_uFirst remembers how far this got, which holds because a joint never leaves
            // m_Gone, so each is stepped over once however many quads ask for the name.
            while (Named.m_uFirst < Named.m_Joints.size() && m_Gone.count(Named.m_Joints[Named.m_uFirst]) != 0)
                ++Named.m_uFirst;
            if (Named.m_uFirst < Named.m_Joints.size())
                pFound = Named.m_Joints[Named.m_uFirst];
        }
        if (pFound == nullptr)
            Base::AssertMsg(false, "pJoint", ("No joint is named " + _Name.GetName()).c_str(), "", 0);
        return pFound;
    }

    // Takes the joint and all below it out of the skeleton and of the names.
    void Remove(CJoint* _pJoint)
    {
        // The whole subtree is marked, since joints below the removed one are listed under their
        // own names and would still be found. The joint must have a parent, which the caller
        // tests.
        _pJoint->VisitPreOrder([this](CJoint* _pGone) {
            m_Gone.insert(_pGone);
            return true;
        });
        _pJoint->GetParent()->RemoveChild(_pJoint);
        m_Removed.push_back(_pJoint);
    }

private:
    struct SNamed
    {
        std::vector<CJoint*> m_Joints;
        // Those before it are gone.
        size_t m_uFirst = 0;
    };
    CJoint* m_pRoot;
    std::unordered_map<std::string, SNamed> m_Joints;
    // Holds the removed joints and all their descendants, while m_Removed holds only the tops of
    // the detached subtrees, so that no joint is deleted twice.
    std::unordered_set<const CJoint*> m_Gone;
    std::vector<CJoint*> m_Removed;
};

// Moves the quad's first corner by the joint's world translation and scales its width and height
// by elements 0 and 5; rotation and skew are not applied. With translation (100, 50) and scale 2,
// a quad from (0, 0) to (10, 5) becomes (100, 50) to (120, 60). A negative scale puts the second
// corner before the first.
Maths::CRectangle SkinRectangle(CJoint* _pJoint, const Maths::CRectangle& _Quad)
{
    const Maths::CTransformation& World = _pJoint->GetWorldTransformation();
    Maths::CRectangle Rect;
    Rect.m_Min.x = World[12] + _Quad.m_Min.x;
    Rect.m_Min.y = World[13] + _Quad.m_Min.y;
    Rect.m_Max.x = Rect.m_Min.x + (_Quad.m_Max.x - _Quad.m_Min.x) * World[0];
    Rect.m_Max.y = Rect.m_Min.y + (_Quad.m_Max.y - _Quad.m_Min.y) * World[5];
    return Rect;
}
} // namespace

// Parses the file and lays its clip tree over the skeleton of _Data, reusing the joints already
// there. Either output list may be null; when both are given, entry q of each belongs to the same
// quad, reserved quads included. A parse that fails throws before any joint is changed.
void CSwfImporter::BuildSkeleton(const Base::CFileName& _FileName, CCompositeControllerData& _Data,
                                 std::vector<Base::CHierarchicalName>* _pQuadNames,
                                 std::vector<Maths::CRectangle>* _pQuads)
{
    Base::CDataNode<Base::CHierarchicalName> NameRoot;
    Base::CDataNode<Maths::CTransformation> TransformationRoot;
    {
        Base::CFile File;
        OpenSwfFile(File, _FileName);
        Swf::CSwfStreamReader Reader(&File);
        Swf::CSwfMeshParser Parser;
        if (!Parser.Parse(Reader))
            throw Swf::CSwfException("Parser.Parse(Reader)", "Cannot import the skeleton of " +
                                                                 _FileName.GetFullFileName());
        if (_pQuadNames != nullptr)
        {
            // Building the names also applies the limit on the number of quads, so an oversized
            // file is refused before its skeleton is touched.
            const SQuadNames Names(Parser, _FileName);
            for (size_t q = 0; q < Names.m_NameOfQuad.size(); ++q)
                _pQuadNames->push_back(Names.Of(q));
        }
        Parser.GetNameAndTransformationTrees(&NameRoot, &TransformationRoot);
        if (_pQuads != nullptr)
            Parser.GetMeshQuads(_pQuads);
    }
    CJoint* pRoot = _Data.GetSkeleton()->GetRoot();
    CopyTreeToJoints(NameRoot, pRoot,
                     [](CJoint* _pJoint, const Base::CHierarchicalName& _Name) { _pJoint->SetName(_Name); });
    // The second pass walks the joints that the first pass named or created and gives them their
    // transformations. It depends on both trees having the same shape.
    CopyTreeToJoints(TransformationRoot, pRoot, [](CJoint* _pJoint, const Maths::CTransformation& _Transformation) {
        _pJoint->SetLocalTransformation(_Transformation);
    });
    NameRoot.DestroyChildren();
    TransformationRoot.DestroyChildren();
}

// Builds the skeleton, turns reserved quads into collision boxes and corner joints, creates mesh
// and material, and binds each vertex to the joint its quad is named after. The collision data is
// handed back through the options.
CTypedResourceHandle<CSkinData> CSwfImporter::ImportSkin(CSwfSkinImporterOptions* _pOptions)
{
    if (const SImported* pDone = FindImported("skin", _pOptions->m_FileName))
    {
        // The options are the way the collision data reaches the caller, so a repeated request has
        // to fill them too.
        _pOptions->m_CollisionData = CTypedResourceHandle<C2DCollisionData>(pDone->m_Collision);
        return CTypedResourceHandle<CSkinData>(pDone->m_Resource);
    }
    const CImportScope Scope(*this, _pOptions->m_FileName);
    CTypedResourceHandle<CSkinData> Skin = GetNamedOrRefuse<CSkinData>(_pOptions->m_FileName);
    // A skin imported before is held on: its skeleton is about to be renamed
    // and to lose joints, so its mesh goes first, whether or not this import
    // gets as far as a new one.
    if (Skin->GetVertices().GetSize() != 0 || Skin->GetIndices().GetSize() != 0)
    {
        // Vertices hold pointers to joints, and a joint removed below is deleted when this method
        // ends.
        Skin->SetIndices(Base::CArray<uint16_t>());
        Skin->SetVertices(Base::CArray<CSkinVertex>(), Skin->UsesVertexColor(), Skin->UsesUVs(), Skin->UsesNormals());
    }
    std::vector<Base::CHierarchicalName> QuadNames;
    std::vector<Maths::CRectangle> Quads;
    BuildSkeleton(_pOptions->m_FileName, *Skin, &QuadNames, &Quads);
    CJoint* pRoot = Skin->GetSkeleton()->GetRoot();

    const Base::CFileName CollisionName =
        MakeOutputName(_pOptions->m_CollisionDirectory, _pOptions->m_FileName, _pOptions->m_CollisionExtension);
    // Only the handle is set at this point; the contents stay as they were until the end of the
    // method.
    _pOptions->m_CollisionData = GetNamedOrRefuse<C2DCollisionData>(CollisionName);

    // Kept aside until the import succeeds, then they replace the boxes the
    // collision resource held: a skin imported again has one set of boxes,
    // and the disks its file gave stay.
    std::vector<Maths::CRectangle> CollisionRects;
    CQuadJoints QuadJoints(pRoot);
    // Each quad has one of three outcomes: a COL_BOX quad gives a collision rectangle, a DUMMY_
    // quad has its joint replaced by four corner joints, and any other changes nothing here.
    for (size_t q = 0; q < Quads.size() && q < QuadNames.size(); ++q)
    {
        const Base::CString& strName = QuadNames[q].GetName();
        CJoint* pJoint = QuadJoints.Find(QuadNames[q]);
        if (pJoint == nullptr)
            continue;
        const Maths::CRectangle Rect = SkinRectangle(pJoint, Quads[q]);
        // Tested ahead of DUMMY_, so a name that contains both words is a collision box.
        if (strName.find("COL_BOX") != Base::CString::npos)
        {
            CollisionRects.push_back(Rect);
            continue;
        }
        const float fWidth = Rect.m_Max.x - Rect.m_Min.x;
        const float fHeight = Rect.m_Max.y - Rect.m_Min.y;
        // One side is enough: a quad 0 wide and 5 high counts as sized. Absolute values are used
        // because a negative scale gives negative sizes.
        const bool bSized = std::fabs(fWidth) >= 0.000001f || std::fabs(fHeight) >= 0.000001f;
        CJoint* pParent = pJoint->GetParent();
        // The corners become children of the joint's parent, so the root, or a joint without a
        // parent, cannot be replaced.
        if (strName.find("DUMMY_") == Base::CString::npos || !bSized || pJoint == pRoot || pParent == nullptr)
            continue;
        // A width of 20 and a height of 10 give the offsets (0, 0), (20, 0), (0, 10) and (20, 10).
        const float Offsets[4][2] = {{0.0f, 0.0f}, {fWidth, 0.0f}, {0.0f, fHeight}, {fWidth, fHeight}};
        for (int c = 0; c < 4; ++c)
        {
            CJoint* pCorner = new CJoint();
            Base::CString strCorner = strName;
            strCorner += "_";
            // DUMMY_gun is replaced by DUMMY_gun_0 to DUMMY_gun_3.
            strCorner += static_cast<char>('0' + c);
            pCorner->SetName(Base::CHierarchicalName(strCorner));
            pCorner->SetLocalTransformation(pJoint->GetLocalTransformation());
            pCorner->Translate(Offsets[c][0], Offsets[c][1], 0.0f);
            if (c == 0)
                pParent->AddChildOnFront(pCorner);
            else
                pParent->AddChildOnEnd(pCorner);
            // Makes the corner known to Find, so that a later quad of that name gets it.
            QuadJoints.Add(pCorner);
        }
        // Done after the corners have copied the joint's transformation. A later quad of the same
        // name then finds the next joint that has it, if there is one.
        QuadJoints.Remove(pJoint);
    }

    // Drops names by the same rule that ImportTexturedMaterial applies to quads, so that entry n
    // here is the name of quad n in the mesh it returns. The binding of vertices below rests on
    // this match.
    std::erase_if(QuadNames, [](const Base::CHierarchicalName& _Name) { return IsReservedName(_Name.GetName()); });
    // A skin binds its vertices by their joints' names, and the root's name
    // brings back the root: a clip of that name could not keep its shapes.
    for (const Base::CHierarchicalName& Name : QuadNames)
        if (Name == pRoot->GetName())
            throw Swf::CSwfException("QuadName != RootName", "The SWF file " + _pOptions->m_FileName.GetFullFileName() +
                                                                 " has a clip named " + Name.GetName() +
                                                                 ", the name of the skeleton's root");

    std::vector<Swf::CMeshVertex> MeshVertices;
    std::vector<uint16_t> MeshIndices;
    // Parses the file a second time and writes the page and the material to disk, which is why the
    // checks on names come before it.
    ImportTexturedMaterial(&MeshVertices, &MeshIndices, _pOptions, true);

    // Made only now, when the dummy joints have been exchanged for their corners.
    const CSkinJoints Joints(pRoot);
    Base::CArray<CSkinVertex> Vertices;
    for (size_t k = 0; k < MeshVertices.size(); ++k)
    {
        const Swf::CMeshVertex& Mesh = MeshVertices[k];
        CSkinVertex Vertex;
        Vertex.m_Position = CFloat3(Mesh.m_fX, Mesh.m_fY, Mesh.m_fZ);
        Vertex.m_Normal = CFloat3(0.0f, 0.0f, 0.0f);
        Vertex.m_uColor = Mesh.m_uColor;
        Vertex.m_UV = CFloat2(Mesh.m_fU, Mesh.m_fV);
        Vertex.m_fWeight = 1.0f;
        // A quad without a joint of its own stays with the root.
        if (k / 4 < QuadNames.size() && !QuadNames[k / 4].IsEmpty())
        {
            // Four vertices in a row belong to one quad: vertex 9 belongs to quad 9 / 4 = 2.
            Vertex.m_pJoint = Joints.Find(QuadNames[k / 4].GetName());
            // The test on k % 4 reports a missing joint once for the quad and not once for each of
            // its vertices.
            if (Vertex.m_pJoint == nullptr && k % 4 == 0)
                Base::AssertMsg(false, "pJoint", ("No joint is named " + QuadNames[k / 4].GetName()).c_str(), "", 0);
        }
        // Every vertex needs a joint, so those of unnamed quads and of names not found follow the
        // root.
        if (Vertex.m_pJoint == nullptr)
            Vertex.m_pJoint = pRoot;
        Vertices.Add(Vertex);
    }
    Base::CArray<uint16_t> Indices;
    for (uint16_t uIndex : MeshIndices)
        Indices.Add(uIndex);
    Skin->SetIndices(Indices);
    Skin->SetVertices(Vertices, true, true, Skin->UsesNormals());

    const CTypedResourceHandle<CMaterial> Material = LoadMaterial(_pOptions);
    Skin->SetMaterial(Material);
    if (!Material.IsValidHandle())
        throw Swf::CSwfException("_pMaterial.IsValidHandle()", "The material of " +
                                                                   _pOptions->m_FileName.GetFullFileName() +
                                                                   " does not load");
    // Nothing from here on throws a refusal of its own, so the old boxes are given up only once
    // mesh and material are in place.
    _pOptions->m_CollisionData->ClearRects();
    for (const Maths::CRectangle& Rect : CollisionRects)
        _pOptions->m_CollisionData->AddRect(Rect);
    _pOptions->m_CollisionData->SetLoaded();
    Skin->SetLoaded();
    // Both handles are stored, so a second request within the same outer import gets the collision
    // data along with the skin.
    m_Imported[ImportedKey("skin", _pOptions->m_FileName)] = SImported{Skin, _pOptions->m_CollisionData};
    return Skin;
}

// Takes only the joint tree from the file. It does not look in m_Imported, so each call parses the
// file again.
CTypedResourceHandle<CCompositeControllerData>
CSwfImporter::ImportCompositeController(CSwfCompositeControllerImporterOptions* _pOptions)
{
    const CImportScope Scope(*this, _pOptions->m_FileName);
    CTypedResourceHandle<CCompositeControllerData> Data =
        GetNamedOrRefuse<CCompositeControllerData>(_pOptions->m_FileName);
    // With both lists null no quad names are built, and the limit on the number of quads does not
    // apply.
    BuildSkeleton(_pOptions->m_FileName, *Data, nullptr, nullptr);
    Data->SetLoaded();
    return Data;
}

} // namespace Engine
