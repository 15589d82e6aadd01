#include "engine/resources/data/AhsRtcLoader.h"

#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/RtcData.h"

namespace Engine
{
CResourceHandle CAhsRtcLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CRtcData>(_strName);
}

void CAhsRtcLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CRtcData> Rtc(_Resource);
    if (Rtc.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode& Root = *Document.GetRoot();

    // Everything required is checked before the first request, so a refused
    // file leaves nothing queued.
    const CAhsNode& Controller =
        RequireNode(Root, "CompositeController", "pNode", "Ahs RTC needs an CompositeController Node");
    const CAhsNode& Scenes = RequireNode(Root, "Scenes", "pScenesNode", "Ahs RTC needs a scene node");
    if (Scenes.GetFirstChild() == nullptr)
        throw Base::CException("pScenesNode->GetFirstChild()", "Ahs RTC needs at least one scene");
    for (const CAhsNode* pScene = Scenes.GetFirstChild(); pScene != nullptr; pScene = pScene->GetNextSibling())
        RequireNode(*pScene, "Animation", "pNode", "Ahs RTC scene needs an Animation Node");

    Maths::CRectangle Area;
    if (const CAhsNode* pPosition = Root.FindNode("Position"))
        Area.m_Min = DataNumber::ReadFloat2("Position", pPosition->GetValue());
    if (const CAhsNode* pSize = Root.FindNode("Size"))
    {
        Area.m_Max = Area.m_Min + DataNumber::ReadFloat2("Size", pSize->GetValue());
    }
    else
    {
        // A tool reading data through a manager of its own has no window:
        // its size is 0 by 0, as an application's is before its window opens.
        const CApplication* pApplication = GetApplication();
        const CFloat2 WindowSize =
            pApplication != nullptr
                ? CFloat2(static_cast<float>(static_cast<uint32_t>(pApplication->GetWidth())),
                          static_cast<float>(static_cast<uint32_t>(pApplication->GetHeight())))
                : CFloat2(0.0f, 0.0f);
        Area.m_Max = Area.m_Min + WindowSize;
    }

    CResourceManager& Manager = GetResourceManager();

    // A name that gives no composite controller (refused, of no known type,
    // or a file of another kind) leaves nothing to play the scenes on: such
    // a cut-scene would never start and never end.
    const CTypedResourceHandle<CCompositeControllerData> CompositeController(
        Manager.LoadResource(Controller.GetValueAsFileName()));
    if (!CompositeController.IsValidHandle())
        throw Base::CException("pCompositeController.IsValidHandle()",
                               "The CompositeController " + Controller.GetValue() +
                                   " is no composite controller or skin");
    Rtc->SetCompositeController(CompositeController);
    Rtc->SetArea(Area);

    for (const CAhsNode* pScene = Scenes.GetFirstChild(); pScene != nullptr; pScene = pScene->GetNextSibling())
    {
        CRtcScene Scene;
        Scene.m_Animation = Manager.LoadResource(pScene->FindNode("Animation")->GetValueAsFileName());
        if (const CAhsNode* pBackground = pScene->FindNode("Background"))
            Scene.m_Background = Manager.LoadResource(pBackground->GetValueAsFileName());
        if (const CAhsNode* pLoop = pScene->FindNode("Loop"))
            Scene.m_bLoop = Base::ConvertToBool(pLoop->GetValue());
        if (const CAhsNode* pCleanAtEnd = pScene->FindNode("CleanAtEnd"))
            Scene.m_bCleanAtEnd = Base::ConvertToBool(pCleanAtEnd->GetValue());
        Rtc->AddScene(Scene);
    }
}
} // namespace Engine
