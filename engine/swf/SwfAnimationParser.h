// Turns the timelines of an SWF file into animation data: a key for every
// placement or move of a sprite, named after the sprite's place in the clip
// hierarchy, and a message for every frame label, whose words name a message
// handler of the animation player and its parameters.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/HierarchicalName.h"
#include "engine/animation/Animation.h"
#include "engine/swf/SwfParser.h"

namespace Engine
{
class CAnimationPlayer;
}

namespace Engine::Swf
{
class CSwfAnimationParser : public CSwfParser
{
    BASE_DECLARE_TYPE(CSwfAnimationParser, CSwfParser)
public:
    // The player's message handlers type the messages; it must outlive the
    // parse. Without one every frame label is refused.
    explicit CSwfAnimationParser(const CAnimationPlayer* _pPlayer);
    ~CSwfAnimationParser() override;

    // Sorted by time.
    void GetKeys(std::vector<CAnimationKey>* _pKeysArray) const;
    // In file order.
    void GetMessages(std::vector<CAnimationMessage>* _pMessagesArray) const;
    uint32_t GetFrameCount() const { return m_uFrameCount; }
    float GetFrameRate() const { return m_fFrameRate; }

protected:
    void OnHeader(const CSwfFileHeader& _Header) override;
    void ProcessTag(CTag* _pTag) override;
    void OnEnd() override;

private:
    // The frame of the timeline whose tags are being read.
    uint32_t GetCurrentFrame() const;
    void ProcessPlacement(CPlaceObject2Tag* _pPlace);
    void ProcessLabel(CFrameLabelTag* _pLabel);

    const CAnimationPlayer* m_pPlayer;
    std::map<uint16_t, Base::CHierarchicalName> m_CharacterName;
    uint32_t m_uFrameCount = 0;
    float m_fFrameRate = 1.0f;
    float m_fFrameDuration = 1.0f;
    // ShowFrame tags counted on each timeline (-1 for the main one) since
    // its start.
    std::map<int, uint32_t> m_TimelineFrames;
    std::vector<CAnimationKey> m_Keys;
    std::vector<CAnimationMessage> m_Messages;
    std::map<uint16_t, CAnimationKey> m_LastKeys;
    std::vector<int> m_KeyCharacters;
};
} // namespace Engine::Swf
