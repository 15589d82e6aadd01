/*
 * Drives the reading of a file and keeps the state its subclasses share. Parse reads the header
 * and then one tag at a time, stores each tag in m_Tags and hands the undamaged ones to
 * ProcessTag, which is expected to call TrackTag first. TrackTag follows which timeline is open
 * and fills the dictionary, the sprite parents and the display lists; the find functions and
 * GetSpriteAncestors read them back. Once the tags are through, CheckNesting runs before OnEnd, so
 * subclasses finish their work on chains of limited depth.
 */
#include "engine/swf/SwfParser.h"

#include <set>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "engine/swf/SwfStreamReader.h"
#include "engine/swf/SwfTagManager.h"

namespace Engine::Swf
{
CSwfParser::~CSwfParser() = default;

bool CSwfParser::ReadHeader(CSwfStreamReader& _Reader)
{
    return m_Header.Read(_Reader);
}

bool CSwfParser::Parse(CSwfStreamReader& _Reader)
{
    // A damaged file could otherwise say the same for each of its tags.
    const CSwfReportBudget Budget;
    // Refusals from OnHeader, TrackTag, the casts and the final checks are thrown as CSwfException
    // and end up in the catch below. Exceptions of other types pass through to the caller.
    try
    {
        if (!ReadHeader(_Reader))
            return false;
        OnHeader(m_Header);
        do
        {
            // A header that claims more bytes than the file has would
            // otherwise keep reading zeros without moving.
            if (_Reader.GetRemaining() == 0)
            {
                BASE_ASSERT_MSG(0, "The SWF file is truncated: it is shorter than its header says");
                return false;
            }
            CTagHeader Header;
            Header.Read(_Reader);
            std::unique_ptr<CTag> pTag = CSwfTagManager::GetInstance().CreateTag(Header);
            if (!pTag->ReadBody(_Reader))
                return false;
            // Taken before the move, which leaves pTag null.
            CTag* pRead = pTag.get();
            // m_Tags owns the tags, while the dictionary holds plain pointers into it. The tag
            // must be stored before ProcessTag can register it, and must stay there as long as the
            // parser is used.
            m_Tags.push_back(std::move(pTag));
            // A damaged tag was reported; what it holds cannot be trusted.
            if (!pRead->IsDamaged())
                ProcessTag(pRead);
        } while (_Reader.GetPosition() < m_Header.m_FileLength);
        CheckNesting();
        OnEnd();
        return true;
    }
    catch (const CSwfException&)
    {
        return false;
    }
}

const std::map<uint16_t, uint16_t>& CSwfParser::GetDepthCharacters(int _Timeline) const
{
    // Returned for a timeline on which nothing was placed. Looking up with find rather than []
    // keeps the function const and adds no empty lists.
    static const std::map<uint16_t, uint16_t> s_Empty;
    const auto Iter = m_DepthCharacters.find(_Timeline);
    return Iter == m_DepthCharacters.end() ? s_Empty : Iter->second;
}

int CSwfParser::FindDepthCharacter(uint16_t _uDepth) const
{
    const std::map<uint16_t, uint16_t>& Depths = GetDepthCharacters(m_CurrentSprite);
    const auto Iter = Depths.find(_uDepth);
    return Iter == Depths.end() ? -1 : Iter->second;
}

CTag* CSwfParser::FindCharacter(int _Id) const
{
    const auto Iter = m_Dictionnary.find(_Id);
    return Iter == m_Dictionnary.end() ? nullptr : Iter->second.m_pTag;
}

std::vector<int> CSwfParser::GetSpriteAncestors(int _Id, bool* _pbReachesMain) const
{
    if (_pbReachesMain != nullptr)
        *_pbReachesMain = false;
    std::vector<int> Ancestors;
    // Starting with _Id itself catches a clip placed inside itself on the first step.
    std::set<int> Seen = {_Id};
    int Current = _Id;
    if (Current == -1 && _pbReachesMain != nullptr)
        *_pbReachesMain = true;
    // With 7 inside 4 inside 2 on the main timeline, the walk from 7 gives {4, 2}. With 3 and 5
    // inside each other, the walk from 3 adds 5, meets 3 again and ends with {5} and
    // _pbReachesMain false.
    while (Current != -1)
    {
        const auto Iter = m_SpriteParents.find(Current);
        if (Iter == m_SpriteParents.end())
        {
            SwfReport("0", "An SWF clip has no known parent");
            break;
        }
        Current = Iter->second;
        if (Current == -1)
        {
            if (_pbReachesMain != nullptr)
                *_pbReachesMain = true;
            break;
        }
        if (!Seen.insert(Current).second)
        {
            SwfReport("0", "SWF clips contain each other");
            break;
        }
        Ancestors.push_back(Current);
    }
    return Ancestors;
}

void CSwfParser::CheckNesting() const
{
    // Each clip's depth once, from the nearest clip whose depth is known:
    // the walk over every clip stays linear however long the chains are.
    std::map<int, size_t> Depths;
    std::vector<int> Path;
    std::set<int> OnPath;
    for (const auto& Entry : m_SpriteParents)
    {
        Path.clear();
        OnPath.clear();
        // Stays 0 when the walk ends at the main timeline, at an unknown parent or in a loop, so
        // the outermost clip on the path gets depth 1.
        size_t uDepth = 0;
        int Current = Entry.first;
        while (Current != -1)
        {
            if (const auto Known = Depths.find(Current); Known != Depths.end())
            {
                uDepth = Known->second;
                break;
            }
            // Clips that hold each other are told where their names are
            // built; here they count as far as the walk went.
            if (!OnPath.insert(Current).second)
                break;
            // Collects the clips that have no depth yet, innermost first.
            Path.push_back(Current);
            const auto Parent = m_SpriteParents.find(Current);
            if (Parent == m_SpriteParents.end())
                break;
            Current = Parent->second;
        }
        // Depths are given from the outside in, each one more than its holder's. If 2 is inside 4
        // and 4 inside 7, the first walk collects {2, 4, 7} and sets 7 to 1, 4 to 2 and 2 to 3;
        // the later walks from 4 and 7 stop at once.
        for (auto Clip = Path.rbegin(); Clip != Path.rend(); ++Clip)
        {
            // A clip at depth 256 still passes; one at 257 ends the parse.
            if (++uDepth > MaxNesting)
                throw CSwfException("Nesting <= " + std::to_string(MaxNesting),
                                    "SWF clips are nested more than " + std::to_string(MaxNesting) + " deep");
            Depths[*Clip] = uDepth;
        }
    }
}

// Takes a length rather than a name, so a caller can refuse a name before it spends memory on
// building it. A length of 4096 is still accepted.
void CSwfParser::CheckNameLength(size_t _uLength)
{
    if (_uLength > MaxNameLength)
        throw CSwfException("Name.size() <= " + std::to_string(MaxNameLength),
                            "An SWF clip's full name is longer than " + std::to_string(MaxNameLength) + " characters");
}

void CSwfParser::TrackTag(CTag* _pTag)
{
    const int Code = _pTag->GetCode();
    switch (Code)
    {
    case Tag::End:
    {
        // The main timeline's End leaves the main timeline current.
        const auto Iter = m_SpriteParents.find(m_CurrentSprite);
        // Closes the open sprite: the tags that follow belong to the timeline that was open before
        // it.
        m_CurrentSprite = Iter == m_SpriteParents.end() ? -1 : Iter->second;
        return;
    }
    case Tag::DefineBitsLossless:
        // Ends the whole parse, even if no shape uses the bitmap.
        throw CSwfException("0", "You used textures with no alpha");
    case Tag::PlaceObject2:
    {
        CPlaceObject2Tag* pPlace = SwfCast<CPlaceObject2Tag>(_pTag, true);
        if (!pPlace->HasCharacter())
            return;
        // A later placement at the same depth replaces the earlier one. The id is recorded before
        // the lookup, so it may belong to a character that is not defined.
        m_DepthCharacters[m_CurrentSprite][pPlace->m_uDepth] = pPlace->GetCharacterID();
        const CTag* pCharacter = FindCharacter(pPlace->GetCharacterID());
        if (pCharacter != nullptr && pCharacter->GetCode() == Tag::DefineSprite)
            m_SpriteParents[pPlace->GetCharacterID()] = m_CurrentSprite;
        return;
    }
    // These are the kinds that enter the dictionary. A placement that names a character of another
    // kind finds nothing.
    case Tag::DefineSprite:
    case Tag::DefineShape:
    case Tag::DefineBitsJPEG3:
    case Tag::DefineBitsLossless2:
    {
        CCharacterTag* pCharacter = SwfCast<CCharacterTag>(_pTag, true);
        const int Id = pCharacter->GetCharacterID();
        if (Code == Tag::DefineSprite)
        {
            // A sprite defined inside itself would nest for ever.
            if (Id == m_CurrentSprite || m_CurrentSprite != -1)
                throw CSwfException("m_CurrentSprite == -1", "An SWF sprite is defined inside another sprite");
            // The test above leaves only -1 as the current sprite here, so a new sprite counts as
            // a child of the main timeline until a placement says otherwise.
            m_SpriteParents[Id] = m_CurrentSprite;
            m_CurrentSprite = Id;
            // A sprite defined again starts with an empty stage.
            m_DepthCharacters.erase(Id);
        }
        // A second definition of an id takes over the entry; the earlier tag remains alive in
        // m_Tags.
        m_Dictionnary[Id].m_pTag = pCharacter;
        return;
    }
    default:
        return;
    }
}
} // namespace Engine::Swf
