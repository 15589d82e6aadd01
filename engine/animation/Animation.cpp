/*
 * Adds keys to an animation; a joint name already known keeps its existing slot.
 */
#include "engine/animation/Animation.h"

namespace Engine
{
void CAnimation::AddKey(const CAnimationKey& _Key)
{
    const auto oSlot = m_JointSlots.emplace(_Key.m_JointName.GetName(), GetJointSlotCount()).first;
    m_Keys.Add(_Key);
    m_KeyJointSlots.Add(oSlot->second);
}
} // namespace Engine
