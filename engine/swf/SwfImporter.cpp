#include "engine/swf/SwfImporter.h"

#include "base/Assert.h"
#include "base/File.h"
#include "base/TypeInfo.h"
#include "engine/animation/Animation.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/SkinData.h"
#include "engine/swf/SwfAnimationParser.h"
#include "engine/swf/SwfImporterOptions.h"
#include "engine/swf/SwfParser.h"
#include "engine/swf/SwfStreamReader.h"

namespace Engine
{
namespace
{
constexpr int32_t kImportMessageType = 2;
constexpr int32_t kSetAnimationMessageType = 4;

// Whether the message's first parameter names an SWF file (any letter case).
bool NamesSwfFile(const CAnimationMessage& _Message, Base::CFileName* _pFileName)
{
    if (_Message.m_ParamArray.GetSize() == 0)
        return false;
    *_pFileName = Base::CFileName(_Message.m_ParamArray[0]);
    return _pFileName->GetExtension().GetText().ToUpper() == "SWF";
}
} // namespace

const Base::CArray<Base::CString>& CSwfImporter::GetReservedNames()
{
    static Base::CArray<Base::CString> s_ReservedNames;
    if (s_ReservedNames.GetSize() == 0)
    {
        s_ReservedNames.Add("Pivot");
        s_ReservedNames.Add("COL_BOX");
        s_ReservedNames.Add("DUMMY_");
    }
    return s_ReservedNames;
}

bool CSwfImporter::IsReservedName(const Base::CString& _strName)
{
    const Base::CArray<Base::CString>& Reserved = GetReservedNames();
    for (uint32_t i = 0; i < Reserved.GetSize(); ++i)
        if (_strName.find(Reserved[i]) != Base::CString::npos)
            return true;
    return false;
}

CSwfImporter::CImportScope::CImportScope(CSwfImporter& _Importer, const Base::CFileName& _FileName)
    : m_Importer(_Importer), m_strKey(_FileName.GetFullFileName().ToUpper())
{
    if (!m_Importer.m_Importing.insert(m_strKey).second)
        throw Swf::CSwfException("m_Importing.insert(strKey).second",
                                 "The SWF file " + _FileName.GetFullFileName() + " imports itself");
}

CSwfImporter::CImportScope::~CImportScope()
{
    m_Importer.m_Importing.erase(m_strKey);
}

void CSwfImporter::OpenSwfFile(Base::CFile& _File, const Base::CFileName& _FileName)
{
    if (!CResourceManager::IsConfinedName(_FileName, "ImportResource"))
        throw Swf::CSwfException("IsConfinedName(m_FileName)",
                                 "Cannot import " + _FileName.GetFullFileName() + " outside the data folder");
    _File.OpenForRead(GetResourceManager().MapToDataFolder(_FileName));
}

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

CTypedResourceHandle<CAnimation> CSwfImporter::ImportAnimation(CSwfAnimationImporterOptions* _pOptions)
{
    const CImportScope Scope(*this, _pOptions->m_FileName);
    CResourceManager& Manager = GetResourceManager();
    CTypedResourceHandle<CAnimation> Animation =
        Manager.GetNamedResource<CAnimation>(_pOptions->m_FileName.GetFullFileName());
    if (!Animation.IsValidHandle())
        throw Swf::CSwfException("Animation.IsValidHandle()", "The name " +
                                                                  _pOptions->m_FileName.GetFullFileName() +
                                                                  " is held by a resource of another class");

    std::vector<CAnimationKey> Keys;
    std::vector<CAnimationMessage> Messages;
    double dLength = 0.0;
    {
        Base::CFile File;
        OpenSwfFile(File, _pOptions->m_FileName);
        Swf::CSwfStreamReader Reader(&File);
        const CApplication* pApplication = GetApplication();
        Swf::CSwfAnimationParser Parser(pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr);
        if (!Parser.Parse(Reader))
            throw Swf::CSwfException("Parser.Parse(Reader)",
                                     "Cannot import the animation " + _pOptions->m_FileName.GetFullFileName());
        Parser.GetKeys(&Keys);
        Parser.GetMessages(&Messages);
        dLength = static_cast<double>(Parser.GetFrameCount()) / static_cast<double>(Parser.GetFrameRate());
    }

    // Nested files are imported before anything is added, so a refused one
    // leaves the animation as it was.
    for (CAnimationMessage& Message : Messages)
    {
        Base::CFileName Nested;
        if (Message.m_TypeID == kImportMessageType && NamesSwfFile(Message, &Nested))
        {
            Nested.SetExtension(_pOptions->m_SkinExtension);
            _pOptions->m_SkinOptions.m_FileName = Nested;
            Message.m_ResourceUsed = Manager.ImportResource(&_pOptions->m_SkinOptions);
        }
        else if (Message.m_TypeID == kSetAnimationMessageType && NamesSwfFile(Message, &Nested))
        {
            CSwfAnimationImporterOptions Copy(*_pOptions);
            Nested.SetExtension(_pOptions->m_AnimationExtension);
            Copy.m_FileName = Nested;
            Message.m_ResourceUsed = Manager.ImportResource(&Copy);
        }
        else
            continue;
        if (!Message.m_ResourceUsed.IsValidHandle())
            throw Swf::CSwfException("m_ResourceUsed.IsValidHandle()",
                                     "Cannot import " + Nested.GetFullFileName() + " named by " +
                                         _pOptions->m_FileName.GetFullFileName());
    }

    Animation->SetLength(static_cast<float>(dLength));
    for (const CAnimationKey& Key : Keys)
        Animation->AddKey(Key);
    for (const CAnimationMessage& Message : Messages)
        Animation->AddMessage(Message);
    return Animation;
}

CTypedResourceHandle<CSkinData> CSwfImporter::ImportSkin(CSwfSkinImporterOptions* _pOptions)
{
    Base::CFile File;
    OpenSwfFile(File, _pOptions->m_FileName);
    throw Swf::CSwfException("0", "Skin import of " + _pOptions->m_FileName.GetFullFileName() +
                                      " is not available yet");
}

CTypedResourceHandle<CCompositeControllerData>
CSwfImporter::ImportCompositeController(CSwfCompositeControllerImporterOptions* _pOptions)
{
    Base::CFile File;
    OpenSwfFile(File, _pOptions->m_FileName);
    throw Swf::CSwfException("0", "Composite controller import of " + _pOptions->m_FileName.GetFullFileName() +
                                      " is not available yet");
}

CResourceImporter* CSwfImporterFactory::Create(const Base::CCRCString& /*_Extension*/)
{
    return new CSwfImporter();
}

void CSwfImporterFactory::Destroy(CResourceImporter* _pImporter)
{
    delete _pImporter;
}
} // namespace Engine
