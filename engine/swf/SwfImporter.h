// The importer of SWF files, registered under "swf" by the importer
// registry. Import chooses what to build from the class of the options:
// skins, animations or composite controllers.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "base/Array.h"
#include "base/HierarchicalName.h"
#include "base/maths/Rectangle.h"
#include "base/String.h"
#include "engine/resources/ResourceImporter.h"

namespace Base
{
class CFile;
}

namespace Engine
{
namespace Swf
{
// One vertex of an imported mesh; z is 0 and the colour opaque white.
struct CMeshVertex
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_uColor = 0xFFFFFFFFu;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};
} // namespace Swf

class CAnimation;
class CMaterial;
class CSwfTexturedImporterOptions;
class CCompositeControllerData;
class CSkinData;
class CSwfAnimationImporterOptions;
class CSwfImporterOptions;
class CSwfCompositeControllerImporterOptions;
class CSwfSkinImporterOptions;

class CSwfImporter : public CResourceImporter
{
    BASE_DECLARE_TYPE(CSwfImporter, CResourceImporter)
public:
    CSwfImporter() = default;

    // An invalid handle when the file was refused (reported); a missing file
    // throws Base::CFileNotFoundException.
    CResourceHandle Import(CResourceImporterOptions* _pOptions) override;

    // "Pivot", "COL_BOX", "DUMMY_": clips whose full name contains one of
    // them carry data, not geometry.
    static const Base::CArray<Base::CString>& GetReservedNames();
    // Case-sensitive search anywhere in the name.
    static bool IsReservedName(const Base::CString& _strName);

    CTypedResourceHandle<CAnimation> ImportAnimation(CSwfAnimationImporterOptions* _pOptions);
    CTypedResourceHandle<CSkinData> ImportSkin(CSwfSkinImporterOptions* _pOptions);
    CTypedResourceHandle<CCompositeControllerData>
    ImportCompositeController(CSwfCompositeControllerImporterOptions* _pOptions);

    // One quad of two triangles for every shape placed outside a reserved
    // clip. With _bRetrieveSubMaterials the bitmaps are packed into one page,
    // written as an image file beside a material that shows it, and the
    // vertices get each quad's part of the page. Returns the triangle count.
    uint32_t ImportTexturedMaterial(std::vector<Swf::CMeshVertex>* _pVertices, std::vector<uint16_t>* _pIndices,
                                    CSwfImporterOptions* _pOptions, bool _bRetrieveSubMaterials);
    // The material written by ImportTexturedMaterial for the options' file.
    CTypedResourceHandle<CMaterial> LoadMaterial(CSwfTexturedImporterOptions* _pOptions);

    // The directory's path, the SWF file's name, ".", the extension.
    static Base::CFileName MakeOutputName(const Base::CDirName& _Directory, const Base::CFileName& _SwfFile,
                                          const Base::CExtension& _Extension);

    // Opens an SWF file named by data for reading: the name must stay below
    // the data folder, where it is looked for. Throws Swf::CSwfException for
    // a refused name, Base::CFileNotFoundException for a missing file.
    static void OpenSwfFile(Base::CFile& _File, const Base::CFileName& _FileName);

private:
    // Parses the file and copies its clip names and transformations onto the
    // data's skeleton; hands back the quad names and quads when asked.
    static void BuildSkeleton(const Base::CFileName& _FileName, CCompositeControllerData& _Data,
                              std::vector<Base::CHierarchicalName>* _pQuadNames,
                              std::vector<Maths::CRectangle>* _pQuads);

    // The files whose import is running, upper-cased: an animation that leads
    // back to one of them would import it again without end.
    class CImportScope
    {
    public:
        CImportScope(CSwfImporter& _Importer, const Base::CFileName& _FileName);
        ~CImportScope();
        CImportScope(const CImportScope&) = delete;
        CImportScope& operator=(const CImportScope&) = delete;

    private:
        CSwfImporter& m_Importer;
        Base::CString m_strKey;
    };

    std::set<Base::CString> m_Importing;

    // What the files imported so far by the running import gave: a file
    // that it names again is not read again. A chain of files each naming
    // the next one twice would otherwise be read two to the power of its
    // length times. Forgotten when the outermost import ends.
    struct SImported
    {
        CResourceHandle m_Resource;
        CResourceHandle m_Collision;
    };
    static Base::CString ImportedKey(const char* _szKind, const Base::CFileName& _FileName);
    const SImported* FindImported(const char* _szKind, const Base::CFileName& _FileName) const;
    std::map<Base::CString, SImported> m_Imported;
};

using CSwfImporterFactory = CResourceImporterFactoryOf<CSwfImporter>;
} // namespace Engine
