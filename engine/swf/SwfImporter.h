// The importer of SWF files, registered under "swf" by the importer
// registry. Import chooses what to build from the class of the options:
// skins, animations or composite controllers.
#pragma once

#include <set>

#include "base/Array.h"
#include "base/String.h"
#include "engine/resources/ResourceImporter.h"

namespace Base
{
class CFile;
}

namespace Engine
{
class CAnimation;
class CCompositeControllerData;
class CSkinData;
class CSwfAnimationImporterOptions;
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

    // Opens an SWF file named by data for reading: the name must stay below
    // the data folder, where it is looked for. Throws Swf::CSwfException for
    // a refused name, Base::CFileNotFoundException for a missing file.
    static void OpenSwfFile(Base::CFile& _File, const Base::CFileName& _FileName);

private:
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
};

class CSwfImporterFactory : public CResourceImporterFactory
{
    BASE_DECLARE_TYPE(CSwfImporterFactory, CResourceImporterFactory)
public:
    explicit CSwfImporterFactory(const Base::CCRCString& _Extension)
        : CResourceImporterFactory(_Extension)
    {
    }
    CResourceImporter* Create(const Base::CCRCString& _Extension) override;
    void Destroy(CResourceImporter* _pImporter) override;
};
} // namespace Engine
