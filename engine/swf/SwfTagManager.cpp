/*
 * Maps a tag code to the class that can read its body, handing back an unread tag that the caller
 * owns and still has to read.
 */
#include "engine/swf/SwfTagManager.h"

namespace Engine::Swf
{
CSwfTagManager& CSwfTagManager::GetInstance()
{
    // Built on the first call; the language guarantees that this happens once, even with several
    // threads.
    static CSwfTagManager s_Instance;
    return s_Instance;
}

std::unique_ptr<CTag> CSwfTagManager::CreateTag(const CTagHeader& _Header) const
{
    switch (_Header.GetCode())
    {
    case Tag::DefineShape:
        return std::make_unique<CDefineShapeTag>(_Header);
    case Tag::PlaceObject2:
        return std::make_unique<CPlaceObject2Tag>(_Header);
    case Tag::DefineBitsJPEG3:
        return std::make_unique<CDefineBitsJPEG3>(_Header);
    case Tag::DefineBitsLossless2:
        return std::make_unique<CDefineBitsLossLess2Tag>(_Header);
    case Tag::DefineSprite:
        return std::make_unique<CDefineSpriteTag>(_Header);
    case Tag::FrameLabel:
        return std::make_unique<CFrameLabelTag>(_Header);
    case Tag::SymbolClass:
        return std::make_unique<CSymbolClassTag>(_Header);
    default:
        // Unknown codes get a working tag too, so the caller need not handle null.
        return std::make_unique<CTag>(_Header);
    }
}
} // namespace Engine::Swf
