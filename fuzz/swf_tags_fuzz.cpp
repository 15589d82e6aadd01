// Feeds arbitrary bytes to the SWF reader: the file header, then every tag
// through the tag manager, as the parser reads them, from memory and from a
// stream. A tag must never read outside its body, and the loop must end.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "engine/swf/SwfStreamReader.h"
#include "engine/swf/SwfTagManager.h"
#include "engine/swf/SwfTypes.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
void ReadMovie(Engine::Swf::CSwfStreamReader& _Reader, size_t _Size)
{
    Engine::Swf::CSwfFileHeader Header;
    if (!Header.Read(_Reader))
        return;
    // Every tag takes at least its 2-byte header, so there are never more
    // tags than half the bytes.
    size_t Tags = 0;
    while (_Reader.GetRemaining() > 0)
    {
        const uint32_t uBefore = _Reader.GetPosition();
        Engine::Swf::CTagHeader TagHeader;
        TagHeader.Read(_Reader);
        std::unique_ptr<Engine::Swf::CTag> pTag =
            Engine::Swf::CSwfTagManager::GetInstance().CreateTag(TagHeader);
        const bool bInFile = pTag->ReadBody(_Reader);
        if (_Reader.GetPosition() <= uBefore || ++Tags > _Size / 2 + 1)
            __builtin_trap();
        if (!bInFile)
            return;
        if (pTag->IsDamaged())
            continue;
        if (pTag->IsTypeOf(Engine::Swf::CDefineBitsLossLess2Tag::GetStaticType()))
        {
            const auto& Bitmap = static_cast<const Engine::Swf::CDefineBitsLossLess2Tag&>(*pTag);
            const size_t Expected = size_t{Bitmap.GetWidth()} * Bitmap.GetHeight() * 4;
            if (!Bitmap.GetData().IsEmpty() && Bitmap.GetData().GetSize() != Expected)
                __builtin_trap();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CBuffer Data(_pData, _Size);
    {
        Engine::Swf::CSwfStreamReader Reader(&Data);
        ReadMovie(Reader, _Size);
    }
    Base::CMemoryStream Stream(Data);
    Engine::Swf::CSwfStreamReader Reader(&Stream);
    ReadMovie(Reader, _Size);
    return 0;
}
