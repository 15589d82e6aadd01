// An animation: a length in seconds, keys that give joints a transformation
// and a colour from a time on, and messages raised at given times. Both lists
// keep the order they were added in, which playing relies on.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Array.h"
#include "base/HierarchicalName.h"
#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
// The type ids of animation messages; the game's own types start at
// FirstGameType.
namespace AnimationMessageType
{
enum Type : int32_t
{
    PlaySound = 1,
    Import = 2,
    Destroy = 3,
    SetAnimation = 4,
    DoEvent = 5,
    FirstGameType = 6,
};
} // namespace AnimationMessageType

class CAnimationKey
{
public:
    CAnimationKey() : m_Color(1.0f, 1.0f, 1.0f, 1.0f) {}

    float m_fTime = -1.0f;
    Maths::CTransformation m_Transformation;
    CColor m_Color;
    Base::CHierarchicalName m_JointName;
};

// Also the argument of every animation-message event.
class CAnimationMessage
{
public:
    float m_fTime = -1.0f;
    int32_t m_TypeID = -1;
    Base::CArray<Base::CString> m_ParamArray;
    // What the message's handler loaded for it (a sound, an animation...).
    CResourceHandle m_ResourceUsed;
};

class CAnimation : public IResource
{
    BASE_DECLARE_TYPE(CAnimation, IResource)
public:
    CAnimation() = default;
    ~CAnimation() override = default;

    float GetLength() const { return m_fLength; }
    void SetLength(float _fLength) { m_fLength = _fLength; }

    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_Keys.GetSize()); }
    const CAnimationKey& GetKey(uint32_t _uIndex) const { return m_Keys[_uIndex]; }
    void AddKey(const CAnimationKey& _Key);
    // Keys naming the same joint share a slot, numbered from 0 in the order
    // the names first appear: a track looks each joint up once per slot
    // instead of once per key played.
    uint32_t GetKeyJointSlot(uint32_t _uIndex) const { return m_KeyJointSlots[_uIndex]; }
    uint32_t GetJointSlotCount() const { return static_cast<uint32_t>(m_JointSlots.size()); }
    // The slot of the keys naming that joint; GetJointSlotCount() when no key
    // names it.
    uint32_t FindJointSlot(const std::string& _strJointName) const
    {
        const auto oSlot = m_JointSlots.find(_strJointName);
        return oSlot != m_JointSlots.end() ? oSlot->second : GetJointSlotCount();
    }

    uint32_t GetMessageCount() const { return static_cast<uint32_t>(m_Messages.GetSize()); }
    const CAnimationMessage& GetMessage(uint32_t _uIndex) const { return m_Messages[_uIndex]; }
    void AddMessage(const CAnimationMessage& _Message) { m_Messages.Add(_Message); }
    // Keys and messages go, so that a file read again is not played twice.
    // The joint slots stay: a track that found its joints by slot still
    // finds the same ones.
    void ClearKeysAndMessages()
    {
        m_Keys.Clear();
        m_KeyJointSlots.Clear();
        m_Messages.Clear();
    }

private:
    float m_fLength = 0.0f;
    Base::CArray<CAnimationKey> m_Keys;
    Base::CArray<uint32_t> m_KeyJointSlots;
    std::unordered_map<std::string, uint32_t> m_JointSlots;
    Base::CArray<CAnimationMessage> m_Messages;
};
} // namespace Engine
