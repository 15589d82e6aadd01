// Feeds arbitrary bytes to the bhs reader: damage must be reported without
// reading outside the data, and whatever tree was read must write back in a
// form that reads as a sound tree and writes again to the same bytes.
#include <cstddef>
#include <cstdint>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/BhsDocument.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
Base::CBuffer ReadAndWrite(Base::CBuffer& _Input, bool* _pAllValid)
{
    Engine::CBhsDocument Document;
    Base::CStreamReader Reader(&_Input);
    Document.Read(Reader);
    *_pAllValid = Document.GetRoot()->VisitPreOrder(
        [](Engine::CBhsChunk* _pChunk) { return _pChunk->IsValid(); });
    Base::CBuffer Output;
    Base::CStreamWriter Writer(&Output);
    Document.Write(Writer);
    return Output;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CBuffer Input(_pData, _Size);
    bool bAllValid = false;
    Base::CBuffer First = ReadAndWrite(Input, &bAllValid);
    Base::CBuffer Second = ReadAndWrite(First, &bAllValid);
    if (!bAllValid || Second != First)
        __builtin_trap();
    return 0;
}
