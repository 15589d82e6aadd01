#include "gui/style/StyleLoader.h"

#include <memory>

#include "base/Array.h"
#include "base/Assert.h"
#include "base/maths/MathsText.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "gui/core/GuiManager.h"
#include "gui/style/Style.h"
#include "gui/style/StyleClass.h"

namespace GUI
{
namespace
{
const Engine::CResourceTypeRow kStyleRow = {
    "ahszriss", Engine::ResourceEncoding::Ascii, "ahs", "zriss", 1, true,
    &Engine::NewLoaderFactory<CStyleLoaderFactory>, nullptr};

// How the style being read is named in reports.
Base::CString NameOf(const Engine::IResource& _Style)
{
    return _Style.GetFileName().IsValid() ? _Style.GetFileName().GetShownName() : _Style.GetName();
}

// A resource made in memory (or loaded before) is found by its name;
// otherwise the value is its file. A file that cannot be served is told here,
// where the style and the key that name it are known, and left out: the
// style goes on without it, where a queued load would fail later naming the
// file alone.
Engine::CResourceHandle Resolve(const Engine::IResource& _Style, const char* _szKey, const Base::CString& _strValue)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Engine::CResourceHandle Resource = Manager.GetLoadedResource(_strValue);
    if (Resource.IsValidHandle() || _strValue.empty())
        return Resource;
    // A name that is no file name was reported by its own check already.
    const Base::CFileName FileName(_strValue);
    const Base::CString strProblem =
        FileName.IsValid() ? Manager.GetRequestProblem(FileName, Base::CTypeID()) : "it is not a valid file name";
    if (!strProblem.empty())
    {
        const Base::CString strMessage = "The style " + NameOf(_Style) + ": \"" + _szKey + "\" names " + _strValue +
                                         ", which is left out: " + strProblem;
        Base::AssertMsg(false, "GetRequestProblem(FileName).IsEmpty()", strMessage.c_str(), "", 0);
        return Engine::CResourceHandle();
    }
    return Manager.LoadResource(FileName);
}

Engine::CResourceHandle Resolve(const Engine::IResource& _Style, const Engine::CAhsNode& _Node)
{
    return Resolve(_Style, _Node.GetName().c_str(), _Node.GetValue());
}

// Only direct children of the class node count: a state class's own
// properties below "States" never leak into its class.
void ReadProperties(const Engine::IResource& _Style, const Engine::CAhsNode& _ClassNode, CStyleClass& _Class)
{
    if (const Engine::CAhsNode* pImage = _ClassNode.FindChild("Image"))
        _Class.SetImage(Engine::CTypedResourceHandle<Engine::CMaterial>(Resolve(_Style, *pImage)));
    if (const Engine::CAhsNode* pFont = _ClassNode.FindChild("Font"))
        _Class.SetFont(Engine::CTypedResourceHandle<Engine::CFont>(Resolve(_Style, *pFont)));
    if (const Engine::CAhsNode* pOrientation = _ClassNode.FindChild("Orientation"))
        _Class.SetOrientation(OrientationFromString(pOrientation->GetValue()));
    if (const Engine::CAhsNode* pSize = _ClassNode.FindChild("FontSize"))
        _Class.SetFontSize(Engine::DataNumber::ReadFloat("FontSize", pSize->GetValue()));
    if (const Engine::CAhsNode* pAlign = _ClassNode.FindChild("TextAlign"))
        _Class.SetTextAlign(TextAlignFromString(pAlign->GetValue()));
    if (const Engine::CAhsNode* pFore = _ClassNode.FindChild("ForeColor"))
        _Class.SetForeColor(Engine::DataNumber::ReadColor("ForeColor", pFore->GetValue()));
    if (const Engine::CAhsNode* pBack = _ClassNode.FindChild("BackColor"))
        _Class.SetBackColor(Engine::DataNumber::ReadColor("BackColor", pBack->GetValue()));
}

// The GUI manager keeps every font a style file loads for the rest of its
// life, so classes reach them by the names the file gives them.
void KeepStyleFont(const Engine::CResourceHandle& _Font)
{
    if (CGuiManager* pManager = GetGuiManager())
        pManager->AddFont(_Font);
}

void ReadFonts(const Engine::IResource& _Style, const Engine::CAhsNode& _Fonts)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    for (const Engine::CAhsNode* pLine = _Fonts.GetFirstChild(); pLine != nullptr; pLine = pLine->GetNextSibling())
    {
        Base::CArray<Base::CString> params;
        pLine->GetValue().Split(" ", params);
        BASE_ASSERT(params.GetSize() == 2);
        // A line without a name and a file names nothing to load.
        if (params.GetSize() < 2)
            continue;
        Engine::CResourceHandle Font = Resolve(_Style, "Fonts", params[1]);
        if (!Font.IsValidHandle())
            continue;
        Manager.RenameResource(Font, params[0]);
        KeepStyleFont(Font);
    }
}
} // namespace

Engine::CResourceHandle CStyleLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CStyle>(_strName);
}

void CStyleLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    Engine::CTypedResourceHandle<CStyle> Style(_Resource);
    if (Style.Get() == nullptr)
        return;
    const Engine::CAhsNode* pRoot = Document.GetRoot();

    // "StyleName" is read past: nothing uses it.
    const Engine::CAhsNode* pSet = pRoot->FindNode("CreationInstructionSet");
    BASE_ASSERT_MSG(pSet, "Style file without CreationInstructionSet");
    if (pSet != nullptr)
        Style->SetCreationInstructionSetName(pSet->GetValue());
    if (pSet != nullptr)
        Style->SetCreationInstructionSet(
            Engine::CTypedResourceHandle<CComponentCreationInstructionSet>(Resolve(*Style.GetResource(), *pSet)));

    if (const Engine::CAhsNode* pFonts = pRoot->FindNode("Fonts"))
        ReadFonts(*Style.GetResource(), *pFonts);

    const Engine::CAhsNode* pClasses = pRoot->FindNode("Classes");
    BASE_ASSERT_MSG(pClasses, "Style file without Classes");
    if (pClasses == nullptr)
        return;
    for (const Engine::CAhsNode* pClassNode = pClasses->GetFirstChild(); pClassNode != nullptr;
         pClassNode = pClassNode->GetNextSibling())
    {
        // Held until the style takes them: a file named inside may fail to
        // load and refuse the whole style half-way.
        const Base::CCRCString Name(pClassNode->GetName());
        auto pClass = std::make_unique<CStyleClass>(Name);
        ReadProperties(*Style.GetResource(), *pClassNode, *pClass);
        if (const Engine::CAhsNode* pStates = pClassNode->FindNode("States"))
        {
            for (const Engine::CAhsNode* pStateNode = pStates->GetFirstChild(); pStateNode != nullptr;
                 pStateNode = pStateNode->GetNextSibling())
            {
                auto pState = std::make_unique<CStyleStateClass>(Name, StatesFromString(pStateNode->GetValue()));
                ReadProperties(*Style.GetResource(), *pStateNode, *pState);
                pClass->AddStateClass(pState.release());
            }
        }
        Style->AddStyleClass(pClass.release());
    }
}

const Engine::CResourceTypeRow& GetStyleLoaderType()
{
    return kStyleRow;
}
} // namespace GUI
