#include "engine/resources/data/AhsAnimationLoader.h"

#include <vector>

#include "base/Exception.h"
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
    Key.m_fTime = DataNumber::ReadFloat(
        "Time", RequireNode(_KeyNode, "Time", "pPropertyNode", "Cannot Find Time node in animation").GetValue());
    Key.m_Transformation = DataNumber::ReadTransformation(
        "Transformation",
        RequireNode(_KeyNode, "Transformation", "pPropertyNode", "Cannot Find Transformation node in animation")
            .GetValue());
    Key.m_Color = DataNumber::ReadColor(
        "Color", RequireNode(_KeyNode, "Color", "pPropertyNode", "Cannot Find Color node in animation").GetValue());
    return Key;
}

// The message as the file gives it, before its handlers prepare it.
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
        Message.m_fTime = DataNumber::ReadFloat("Time", pTime->GetValue());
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

    // A length below 0 or no number at all would leave a track that never
    // ends, or one whose time cannot be drawn from its span.
    const float fLength = DataNumber::ReadFloat(
        "Length", RequireNode(Root, "Length", "pLengthNode", "Cannot Find Length node in animation").GetValue(),
        {0.0, Base::NumberText::kAnyFloat.m_dMost});

    std::vector<CAnimationKey> Keys;
    if (const CAhsNode* pKeys = Root.FindNode("Keys"))
    {
        for (const CAhsNode* pKey = pKeys->GetFirstChild(); pKey != nullptr; pKey = pKey->GetNextSibling())
            Keys.push_back(ReadKey(*pKey));
    }

    // Every message is read before the first is prepared: preparing loads
    // what a message names, which a file refused further down must not leave
    // behind.
    std::vector<CAnimationMessage> Messages;
    const CAnimationPlayer* pPlayer = nullptr;
    if (const CAhsNode* pMessages = Root.FindNode("Messages"))
    {
        CApplication* pApplication = GetApplication();
        pPlayer = pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr;
        if (pMessages->GetFirstChild() != nullptr && pPlayer == nullptr)
            throw Base::CException("pAnimationPlayer", "Animation messages need the animation player");
        for (const CAhsNode* pMessage = pMessages->GetFirstChild(); pMessage != nullptr;
             pMessage = pMessage->GetNextSibling())
            Messages.push_back(ReadMessage(*pMessage, *pPlayer));
    }

    Animation->SetLength(fLength);
    for (const CAnimationKey& Key : Keys)
        Animation->AddKey(Key);
    // Every handler of the message's type completes its parameters and loads
    // what it names, in the order they were added; a message one of them
    // cannot prepare refuses the file.
    for (CAnimationMessage& Message : Messages)
    {
        for (uint32_t i = 0; i < pPlayer->GetMessageHandlerCount(); ++i)
        {
            CAnimationMessageHandler* pHandler = pPlayer->GetMessageHandler(i);
            if (pHandler->GetTypeID() == Message.m_TypeID)
                pHandler->PreProcess(&Message);
        }
        Animation->AddMessage(Message);
    }
}

} // namespace Engine
