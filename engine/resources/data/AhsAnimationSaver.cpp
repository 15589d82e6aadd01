/*
 * Turns an animation into an ahs document and hands the finished tree to WriteDocument. The
 * length, key count and keys go in first, then the messages if there are any, with type names
 * supplied by the application's animation player. The whole tree is built in memory before the
 * writer is used, so an animation refused on the way has put nothing into the stream.
 */
#include "engine/resources/data/AhsAnimationSaver.h"

#include "base/Assert.h"
#include "base/maths/MathsText.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
void CAhsAnimationSaver::Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    Base::Assert(_Resource.IsValidHandle(), "_pResource.IsValidHandle()", "", 0);
    CTypedResourceHandle<CAnimation> Animation(_Resource);
    // Refuse must not return here or below, because the code after it dereferences what was just
    // found to be null.
    if (Animation.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");

    CAhsDocument Document;
    CAhsNode* pRoot = Document.GetRoot();
    pRoot->AddChild("Length")->SetValue(Animation->GetLength());
    // The loader does not read this count; it takes as many keys as "Keys" has children.
    pRoot->AddChild("KeyCount")->SetValue(Animation->GetKeyCount());
    CAhsNode* pKeys = pRoot->AddChild("Keys");
    for (uint32_t i = 0; i < Animation->GetKeyCount(); ++i)
    {
        const CAnimationKey& Key = Animation->GetKey(i);
        CAhsNode* pKey = pKeys->AddChild("Key" + Base::ConvertToString(i));
        pKey->AddChild("Time")->SetValue(Key.m_fTime);
        pKey->AddChild("JointName")->SetValue(Key.m_JointName.GetName());
        pKey->AddChild("Transformation")->SetValue(Base::ConvertToString(Key.m_Transformation));
        pKey->AddChild("Color")->SetValue(Base::ConvertToString(Key.m_Color));
    }

    if (Animation->GetMessageCount() != 0)
    {
        CApplication* pApplication = GetApplication();
        const CAnimationPlayer* pPlayer = pApplication != nullptr ? pApplication->GetAnimationPlayer() : nullptr;
        // Without the player the type names are unknown: no file rather than
        // one that cannot be read back.
        BASE_ASSERT_MSG(pPlayer != nullptr, "Animation messages need the animation player");
        if (pPlayer == nullptr)
            Refuse(_Resource, "animation messages need the animation player");
        CAhsNode* pMessages = pRoot->AddChild("Messages");
        for (uint32_t i = 0; i < Animation->GetMessageCount(); ++i)
        {
            const CAnimationMessage& Message = Animation->GetMessage(i);
            Base::CString strValue = pPlayer->GetMessageTypeName(Message.m_TypeID);
            // The first parameter follows a space and the rest follow commas: type T with a and b
            // gives "T a,b", and without parameters just "T". The loader splits at the space, then
            // at the commas.
            for (size_t uParam = 0; uParam < Message.m_ParamArray.GetSize(); ++uParam)
            {
                strValue += uParam == 0 ? " " : ",";
                strValue += Message.m_ParamArray[uParam];
            }
            CAhsNode* pMessage = pMessages->AddChild("Message" + Base::ConvertToString(i));
            pMessage->SetValue(strValue);
            pMessage->AddChild("Time")->SetValue(Message.m_fTime);
        }
    }
    WriteDocument(_Resource, Document, _Writer);
}

} // namespace Engine
