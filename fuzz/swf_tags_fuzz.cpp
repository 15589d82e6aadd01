// Feeds arbitrary bytes to the SWF reader: the file header, then every tag
// through the tag manager, from memory and from a stream; then to the
// animation and mesh parsers with every query they answer. A tag must never
// read outside its body, and every loop must end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "engine/animation/AnimationMessageHandlers.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/swf/SwfAnimationParser.h"
#include "engine/swf/SwfMeshParser.h"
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

// Refuses a message without exactly one parameter, as the engine's handlers
// refuse what they cannot use: the parser must refuse the file for it.
class CChoosyHandler : public Engine::CAnimationMessageHandler
{
public:
    CChoosyHandler() : CAnimationMessageHandler(1) {}
    const Base::CString& GetName() const override
    {
        static const Base::CString s_strName("PlaySound");
        return s_strName;
    }
    void Process(const Engine::CAnimationMessage&) override {}
    void PreProcess(Engine::CAnimationMessage* _pMessage) override
    {
        if (_pMessage->m_ParamArray.GetSize() != 1)
            throw Base::CException("_pMessage->m_ParamArray.GetSize() == 1", "PlaySound takes one parameter");
    }
};

void ParseMovie(Base::CBuffer& _Data)
{
    static Engine::CAnimationPlayer* s_pPlayer = [] {
        auto* pPlayer = new Engine::CAnimationPlayer();
        pPlayer->AddMessageHandler(new Engine::CDoEventHandler());
        pPlayer->AddMessageHandler(new CChoosyHandler());
        return pPlayer;
    }();
    {
        Engine::Swf::CSwfStreamReader Reader(&_Data);
        Engine::Swf::CSwfAnimationParser Parser(s_pPlayer);
        if (Parser.Parse(Reader))
        {
            std::vector<Engine::CAnimationKey> Keys;
            Parser.GetKeys(&Keys);
            std::vector<Engine::CAnimationMessage> Messages;
            Parser.GetMessages(&Messages);
        }
    }
    Engine::Swf::CSwfStreamReader Reader(&_Data);
    Engine::Swf::CSwfMeshParser Parser;
    if (!Parser.Parse(Reader))
        return;
    std::vector<uint32_t> Ids;
    std::vector<Maths::CRectangle> Quads;
    std::vector<Base::CHierarchicalName> Names;
    Parser.GetQuadShapeIDs(&Ids);
    Parser.GetMeshQuads(&Quads);
    Parser.GetQuadNames(&Names);
    if (Ids.size() != Quads.size() || Ids.size() != Names.size())
        __builtin_trap();
    Base::CDataNode<Base::CHierarchicalName> NameRoot;
    Base::CDataNode<Maths::CTransformation> TransformationRoot;
    Parser.GetNameAndTransformationTrees(&NameRoot, &TransformationRoot);
    NameRoot.DestroyChildren();
    TransformationRoot.DestroyChildren();
    std::vector<Engine::Swf::CSwfImageData> Images;
    Parser.GetImageData(&Images);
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
    ParseMovie(Data);
    return 0;
}
