#include "engine/resources/data/AhsAnimationLoader.h"

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"

namespace Engine
{
namespace
{
CAnimationKey ReadKey(const CAhsNode& _KeyNode)
{
    CAnimationKey Key;
    Key.m_JointName = Base::CHierarchicalName(
        RequireNode(_KeyNode, "JointName", "pPropertyNode", "Cannot Find JointName node in animation").GetValue());
    Key.m_fTime = Base::ConvertToFloat(
        RequireNode(_KeyNode, "Time", "pPropertyNode", "Cannot Find Time node in animation").GetValue());
    Key.m_Transformation = Base::ConvertToTransformation(
        RequireNode(_KeyNode, "Transformation", "pPropertyNode", "Cannot Find Transformation node in animation")
            .GetValue());
    Key.m_Color = Base::ConvertToColor(
        RequireNode(_KeyNode, "Color", "pPropertyNode", "Cannot Find Color node in animation").GetValue());
    return Key;
}

CAnimationMessage ReadMessage(const CAhsNode& _MessageNode, const CAnimationPlayer& _Player)
{
    CAnimationMessage Message;
    Base::CArray<Base::CString> Pieces;
    _MessageNode.GetValue().Split(" ", Pieces);
    if (Pieces.GetSize() == 0 || Pieces[0].empty())
        throw Base::CException("!pMessageNode->GetValue().IsEmpty()", "An animation message needs a type");
    // An unknown type (letter case counts) is the player's fatal error; from
    // a file it only refuses that file.
    CAnimationMessageHandler* pHandler = _Player.FindMessageHandler(Pieces[0]);
    if (pHandler == nullptr)
        throw Base::CException("0", "'" + Pieces[0] + "' is an unknown messageType");
    Message.m_TypeID = pHandler->GetTypeID();
    if (Pieces.GetSize() >= 2)
        Pieces[1].Split(",", Message.m_ParamArray);
    if (const CAhsNode* pTime = _MessageNode.FindNode("Time"))
        Message.m_fTime = Base::ConvertToFloat(pTime->GetValue());
    // Completes the parameters and loads what the message names; a message
    // it cannot prepare refuses the file.
    pHandler->PreProcess(&Message);
    return Message;
}
} // namespace

CResourceHandle CAhsAnimationLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CAnimation>(_strName);
}

void CAhsAnimationLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CAnimation> Animation(_Resource);
    if (Animation.Get() == nullptr)
        return;
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode& Root = *Document.GetRoot();

    Animation->SetLength(Base::ConvertToFloat(
        RequireNode(Root, "Length", "pLengthNode", "Cannot Find Length node in animation").GetValue()));

    if (const CAhsNode* pKeys = Root.FindNode("Keys"))
    {
        for (const CAhsNode* pKey = pKeys->GetFirstChild(); pKey != nullptr; pKey = pKey->GetNextSibling())
            Animation->AddKey(ReadKey(*pKey));
    }

    if (const CAhsNode* pMessages = Root.FindNode("Messages"))
    {
        CApplication* pApplication = GetApplication();
        const CAnimationPlayer* pPlayer = pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr;
        if (pMessages->GetFirstChild() != nullptr && pPlayer == nullptr)
            throw Base::CException("pAnimationPlayer", "Animation messages need the animation player");
        for (const CAhsNode* pMessage = pMessages->GetFirstChild(); pMessage != nullptr;
             pMessage = pMessage->GetNextSibling())
            Animation->AddMessage(ReadMessage(*pMessage, *pPlayer));
    }
}

} // namespace Engine
