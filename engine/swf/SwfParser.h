// Reads one SWF file from start to end: the header, then every tag in file
// order, keeping what every use of the file needs (characters by id, the
// nesting of sprites, each timeline's display list) and handing the header
// and each tag to a subclass.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/Exception.h"
#include "base/TypeInfo.h"
#include "engine/swf/SwfTags.h"
#include "engine/swf/SwfTypes.h"

namespace Engine::Swf
{
// What a file the importer cannot use raises; logged when made. Parse
// catches it and answers false.
class CSwfException : public Base::CException
{
public:
    using CException::CException;
};

class CSwfParser
{
    BASE_DECLARE_ROOT_TYPE(CSwfParser)
public:
    struct SDictionaryEntry
    {
        CTag* m_pTag = nullptr;
    };

    // How deep clips may hold each other, counted from the main timeline:
    // names, trees and joints are built along every chain of clips.
    static constexpr size_t MaxNesting = 256;
    // How long a clip's full name may be: every key or quad of the clip
    // holds a copy, so a longer one would cost its length for each of them.
    static constexpr size_t MaxNameLength = 4096;

    CSwfParser() = default;
    CSwfParser(const CSwfParser&) = delete;
    CSwfParser& operator=(const CSwfParser&) = delete;
    virtual ~CSwfParser();

    // False when the file was refused or ended before its header said; the
    // reason has been reported, and the subclass's results are not to be used.
    bool Parse(CSwfStreamReader& _Reader);
    bool ReadHeader(CSwfStreamReader& _Reader);

    const CSwfFileHeader& GetHeader() const { return m_Header; }
    const std::map<int, SDictionaryEntry>& GetDictionary() const { return m_Dictionnary; }
    const std::map<int, int>& GetSpriteParents() const { return m_SpriteParents; }
    // The display list of a timeline (-1 for the main one): the character
    // last placed at each depth.
    const std::map<uint16_t, uint16_t>& GetDepthCharacters(int _Timeline = -1) const;
    int GetCurrentSprite() const { return m_CurrentSprite; }
    size_t GetTagCount() const { return m_Tags.size(); }

protected:
    virtual void OnHeader(const CSwfFileHeader& _Header) = 0;
    virtual void ProcessTag(CTag* _pTag) = 0;
    virtual void OnEnd() = 0;

    // The processing common to every parser; subclasses call it first.
    void TrackTag(CTag* _pTag);
    // The tag defining the character, or null.
    CTag* FindCharacter(int _Id) const;
    // The sprites that hold the sprite (or the timeline) _Id, innermost
    // first, not counting _Id itself. The walk ends at the main timeline, at
    // a sprite with no known parent and at a sprite met twice, so damaged
    // nesting cannot make it loop; the last two are reported, and then
    // _pbReachesMain (when given) is false.
    std::vector<int> GetSpriteAncestors(int _Id, bool* _pbReachesMain = nullptr) const;
    // The character placed at the depth of the current timeline, or -1.
    int FindDepthCharacter(uint16_t _uDepth) const;
    // Throws CSwfException when a clip lies deeper than MaxNesting.
    void CheckNesting() const;
    // Throws CSwfException when a full name is longer than MaxNameLength.
    static void CheckNameLength(size_t _uLength);

    std::map<int, SDictionaryEntry> m_Dictionnary;
    std::map<int, int> m_SpriteParents;
    std::vector<std::unique_ptr<CTag>> m_Tags;
    // Every timeline has a display list of its own: a sprite's depths are
    // not the main timeline's, nor another sprite's.
    std::map<int, std::map<uint16_t, uint16_t>> m_DepthCharacters;
    int m_CurrentSprite = -1;
    CSwfFileHeader m_Header;
};

// The checked casts of the parsers: null for another class, or with
// _bAssert the error for a tag that must be of that class.
template <class T>
T* SwfCast(CTag* _pTag, bool _bAssert)
{
    if (_pTag != nullptr && _pTag->IsTypeOf(T::GetStaticType()))
        return static_cast<T*>(_pTag);
    if (_bAssert)
        throw CSwfException("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
    return nullptr;
}
} // namespace Engine::Swf
