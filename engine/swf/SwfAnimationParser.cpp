/*
 * Collects animation keys and messages while the base class feeds it the tags of one SWF file.
 * OnHeader has to run first, as it sets the frame duration that key and message times are
 * multiplied from. ProcessTag counts the frames of each timeline and passes placements and labels
 * on to methods that append to the two lists. Keys carry no joint name until OnEnd, which names
 * them after their sprite's ancestors and sorts them, so GetKeys is meant for after the parse.
 * Content that cannot be animated is refused with a CSwfException.
 */
#include "engine/swf/SwfAnimationParser.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/swf/SwfTypes.h"

namespace Engine::Swf
{
CSwfAnimationParser::CSwfAnimationParser(const CAnimationPlayer* _pPlayer) : m_pPlayer(_pPlayer) {}

CSwfAnimationParser::~CSwfAnimationParser() = default;

void CSwfAnimationParser::GetKeys(std::vector<CAnimationKey>* _pKeysArray) const
{
    BASE_ASSERT(_pKeysArray);
    if (_pKeysArray != nullptr)
        *_pKeysArray = m_Keys;
}

void CSwfAnimationParser::GetMessages(std::vector<CAnimationMessage>* _pMessagesArray) const
{
    BASE_ASSERT(_pMessagesArray);
    if (_pMessagesArray != nullptr)
        *_pMessagesArray = m_Messages;
}

void CSwfAnimationParser::OnHeader(const CSwfFileHeader& _Header)
{
    m_uFrameCount = _Header.m_FrameCount;
    m_fFrameRate = _Header.m_fFrameRate;
    // A rate of 0 or below gives endless or negative times.
    if (!(m_fFrameRate > 0.0f))
        throw CSwfException("m_fFrameRate > 0.0f", "The SWF frame rate must be above 0");
    // At 25 frames a second this is 0.04 seconds, so a tag read after ten ShowFrame tags of its
    // timeline is timed at 0.4.
    m_fFrameDuration = 1.0f / m_fFrameRate;
}

void CSwfAnimationParser::ProcessTag(CTag* _pTag)
{
    TrackTag(_pTag);
    switch (_pTag->GetCode())
    {
    case Tag::RemoveObject:
    case Tag::RemoveObject2:
        // Either removal tag refuses the whole file: a key holds a transformation, a colour and a
        // time, but nothing that says its joint is gone.
        throw CSwfException("0", "An object has been removed, or its name changed in frame #" +
                                     std::to_string(GetCurrentFrame()));
    case Tag::PlaceObject2:
        ProcessPlacement(SwfCast<CPlaceObject2Tag>(_pTag, true));
        return;
    case Tag::DefineSprite:
        // Authoring tools define a symbol just before the frame that first
        // uses it: its keys are timed from its own first frame all the same.
        m_TimelineFrames[m_CurrentSprite] = 0;
        return;
    case Tag::ShowFrame:
    {
        // Each timeline counts its own frames: a sprite's control tags leave
        // the main timeline's count as it was.
        const uint32_t uFrame = ++m_TimelineFrames[m_CurrentSprite];
        // The header's count is only a lower bound: with 10 frames in the header and a sprite of
        // 24, the animation gets 24.
        m_uFrameCount = std::max(m_uFrameCount, uFrame);
        return;
    }
    case Tag::FrameLabel:
        ProcessLabel(SwfCast<CFrameLabelTag>(_pTag, true));
        return;
    default:
        return;
    }
}

uint32_t CSwfAnimationParser::GetCurrentFrame() const
{
    const auto Iter = m_TimelineFrames.find(m_CurrentSprite);
    return Iter == m_TimelineFrames.end() ? 0u : Iter->second;
}

// Finds the character that is placed or moved, keeps its name up to date, then appends a key if it
// is a sprite. A placement that neither names a character nor moves one is ignored.
void CSwfAnimationParser::ProcessPlacement(CPlaceObject2Tag* _pPlace)
{
    // Only reported: the branch on HasCharacter comes first, so the tag is then handled as a new
    // placement.
    if (_pPlace->m_bMove && _pPlace->HasCharacter())
        SwfReport("!(pPlaceObjTag->m_bMove && pPlaceObjTag->HasCharacter())");
    CCharacterTag* pCharacter = nullptr;
    if (_pPlace->HasCharacter())
    {
        // A character that no earlier tag defined cannot be animated.
        pCharacter = SwfCast<CCharacterTag>(FindCharacter(_pPlace->GetCharacterID()), false);
        if (pCharacter == nullptr)
        {
            SwfReport("0", "An SWF placement names a character that is not defined");
            return;
        }
        // Keys get their names in OnEnd, so the last name given to a character applies to all its
        // keys, earlier ones included.
        if (_pPlace->HasName())
            m_CharacterName[_pPlace->GetCharacterID()] = Base::CHierarchicalName(_pPlace->GetName());
    }
    else if (_pPlace->m_bMove)
    {
        // A move without a character says only which depth it means; a negative answer stands for
        // an empty depth.
        const int DepthCharacter = FindDepthCharacter(_pPlace->m_uDepth);
        pCharacter = DepthCharacter < 0 ? nullptr : SwfCast<CCharacterTag>(FindCharacter(DepthCharacter), false);
        if (pCharacter == nullptr)
        {
            SwfReport("oIter != m_Dictionnary.End()");
            return;
        }
        const uint16_t uId = pCharacter->GetCharacterID();
        // A shape without a name takes the name of the sprite that holds it: shape 5 inside sprite
        // 9 named Arm becomes Arm too. With a negative parent, or one without a name, the file is
        // refused.
        if (pCharacter->GetCode() != Tag::DefineSprite && m_CharacterName.count(uId) == 0)
        {
            const auto ParentIter = m_SpriteParents.find(uId);
            const int Parent = ParentIter == m_SpriteParents.end() ? 0 : ParentIter->second;
            const auto NameIter = Parent < 0 ? m_CharacterName.end()
                                             : m_CharacterName.find(static_cast<uint16_t>(Parent));
            if (NameIter == m_CharacterName.end())
                throw CSwfException("oNameIter != m_CharacterName.End()",
                                    "A clip has changed names between frames or you are trying to animate a clip "
                                    "that has no parent");
            m_CharacterName[uId] = NameIter->second;
        }
    }
    else
        return;

    if (pCharacter->GetCode() != Tag::DefineSprite)
        return;
    const uint16_t uId = pCharacter->GetCharacterID();
    const auto LastIter = m_LastKeys.find(uId);
    // Starts from the sprite's previous key, so a tag that brings only a matrix keeps the last
    // colour, and one that brings only a colour keeps the last transformation.
    CAnimationKey Key = LastIter == m_LastKeys.end() ? CAnimationKey() : LastIter->second;
    if (_pPlace->m_bHasMatrix)
    {
        const CMatrix& Matrix = _pPlace->m_Matrix;
        // A matrix replaces the transformation as a whole. Without the reset, a matrix lacking
        // scale or rotation would keep those of the previous key.
        Key.m_Transformation.SetIdentity();
        if (Matrix.m_bHasScale)
        {
            Key.m_Transformation[0] = Matrix.m_fScaleX;
            Key.m_Transformation[5] = Matrix.m_fScaleY;
        }
        if (Matrix.m_bHasRotate)
        {
            Key.m_Transformation[1] = Matrix.m_fRotateSkew0;
            Key.m_Transformation[4] = Matrix.m_fRotateSkew1;
        }
        Key.m_Transformation[12] = Matrix.m_fTranslateX;
        Key.m_Transformation[13] = Matrix.m_fTranslateY;
    }
    if (_pPlace->m_bHasColorTransform)
        Key.m_Color = _pPlace->m_ColorTransform.m_Transformation.Transform(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    Key.m_fTime = m_fFrameDuration * static_cast<float>(GetCurrentFrame());
    m_Keys.push_back(Key);
    // Runs parallel to m_Keys: entry i is the sprite of key i, which OnEnd needs to build its
    // name.
    m_KeyCharacters.push_back(uId);
    m_LastKeys[uId] = Key;
}

// Splits the label at spaces: the first word has to be the name of a message handler, the others
// become parameters. "Foo a b" gives a message of Foo's type with the parameters a and b.
void CSwfAnimationParser::ProcessLabel(CFrameLabelTag* _pLabel)
{
    const Base::CString& strLabel = _pLabel->GetLabel();
    if (strLabel.empty())
        throw CSwfException("!strLabel.m_strString.IsEmpty()",
                            "Found an empty Frame Label Frame #" + std::to_string(GetCurrentFrame()));
    Base::CArray<Base::CString> Pieces;
    strLabel.Split(" ", Pieces);
    const Base::CString strType = Pieces.GetSize() > 0 ? Pieces[0] : Base::CString();
    // Looked up here rather than through the player, whose unknown names end
    // the program: a label comes from the file.
    CAnimationMessage Message;
    if (m_pPlayer != nullptr)
    {
        for (uint32_t i = 0; i < m_pPlayer->GetMessageHandlerCount(); ++i)
        {
            if (m_pPlayer->GetMessageHandler(i)->GetName() == strType)
            {
                Message.m_TypeID = m_pPlayer->GetMessageHandler(i)->GetTypeID();
                break;
            }
        }
    }
    // Also stops a parse without a player, whose message never gets a type, so the loop below can
    // use m_pPlayer without a test.
    if (Message.m_TypeID == -1)
        throw CSwfException("0", "'" + strType + "' is an unknown messageType");
    Message.m_fTime = m_fFrameDuration * static_cast<float>(GetCurrentFrame());
    for (size_t i = 1; i < Pieces.GetSize(); ++i)
        Message.m_ParamArray.Add(Pieces[i]);
    // A handler refuses a message that lacks its parameters or names what
    // cannot be had: the file is refused like any other damaged one.
    try
    {
        for (uint32_t i = 0; i < m_pPlayer->GetMessageHandlerCount(); ++i)
        {
            CAnimationMessageHandler* pHandler = m_pPlayer->GetMessageHandler(i);
            if (pHandler->GetTypeID() == Message.m_TypeID)
                pHandler->PreProcess(&Message);
        }
    }
    catch (const CSwfException&)
    {
        // Passed on unchanged; only other refusals are wrapped and given the frame number.
        throw;
    }
    catch (const Base::CException& Refused)
    {
        throw CSwfException(Refused.GetExpression(),
                            Refused.GetMessage() + " (frame #" + Base::ConvertToString(uint64_t(GetCurrentFrame())) + ")");
    }
    // Reached only when no handler has refused, and stored after PreProcess because that call may
    // change the message.
    m_Messages.push_back(Message);
}

// Names the keys, then sorts them. The order matters: sorting moves the keys but not
// m_KeyCharacters, so afterwards the two lists no longer match by index.
void CSwfAnimationParser::OnEnd()
{
    // Each clip's name is built once, in one pass over its parts, however
    // many keys it has and however deep it lies.
    std::map<int, Base::CHierarchicalName> JointNames;
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        const int Character = m_KeyCharacters[i];
        auto [oName, bNew] = JointNames.try_emplace(Character);
        if (bNew)
        {
            const std::vector<int> Ancestors = GetSpriteAncestors(Character);
            std::vector<Base::CString> Parts;
            Parts.reserve(Ancestors.size() + 1);
            size_t uLength = 0;
            // The ancestors are taken from the back of the list and the sprite's own name is added
            // last.
            for (auto oAncestor = Ancestors.rbegin(); oAncestor != Ancestors.rend(); ++oAncestor)
            {
                Parts.push_back(m_CharacterName[static_cast<uint16_t>(*oAncestor)].GetName());
                uLength += Parts.back().size() + 1;
            }
            Parts.push_back(m_CharacterName[static_cast<uint16_t>(Character)].GetName());
            // The length counts one separator after each ancestor: Body, Arm and Hand give 5 + 4 +
            // 4 = 13. It is checked before the joined name is built.
            CheckNameLength(uLength + Parts.back().size());
            oName->second = Base::CHierarchicalName::FromParts(Parts);
        }
        m_Keys[i].m_JointName = oName->second;
    }
    // Keys of one time keep the file's order: the player applies them in
    // turn, so the last placement of a frame must stay the last.
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const CAnimationKey& _A, const CAnimationKey& _B) { return _A.m_fTime < _B.m_fTime; });
    m_LastKeys.clear();
}
} // namespace Engine::Swf
