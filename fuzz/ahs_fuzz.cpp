// The ahs parser on arbitrary bytes: it must end, stay inside its memory and,
// whenever the tree it read can be written, read the written text back to
// the same tree (written again, the same bytes). Deep trees are only parsed:
// writing them back and reading them again costs far more than the parse and
// adds little, so the round trip is kept to the depths real files have.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/AhsNode.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
constexpr size_t kRoundTripDepth = 16;

// The depth of the deepest node, counting no further than _Limit.
size_t DepthOf(const Engine::CAhsNode& _Node, size_t _Limit)
{
    size_t Deepest = 0;
    for (const Engine::CAhsNode* pChild = _Node.GetFirstChild(); pChild != nullptr && Deepest < _Limit;
         pChild = pChild->GetNextSibling())
        Deepest = std::max(Deepest, 1 + DepthOf(*pChild, _Limit - 1));
    return Deepest;
}

bool WriteTo(const Engine::CAhsDocument& _Document, Base::CBuffer& _Output)
{
    Base::CStreamWriter Writer(&_Output);
    const bool bWritten = _Document.Write(Writer);
    Writer.Flush();
    return bWritten;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();

    Base::CBuffer Input(_pData, _Size);
    Base::CStreamReader Reader(&Input);
    Engine::CAhsDocument Document;
    Document.Parse(Reader);
    if (DepthOf(*Document.GetRoot(), kRoundTripDepth + 1) > kRoundTripDepth)
        return 0;

    Base::CBuffer Written;
    if (!WriteTo(Document, Written))
        return 0;
    Base::CStreamReader Again(&Written);
    Engine::CAhsDocument Reread;
    Base::CBuffer Rewritten;
    if (!Reread.Parse(Again) || !WriteTo(Reread, Rewritten) ||
        Rewritten.GetSize() != Written.GetSize() ||
        (Written.GetSize() != 0 &&
         std::memcmp(Rewritten.GetData(), Written.GetData(), Written.GetSize()) != 0))
        std::abort();
    return 0;
}
