// The ahs parser on arbitrary bytes: it must end, stay inside its memory and,
// whenever the tree it read can be written, read the written text back to
// the same tree (written again, the same bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/AhsDocument.h"

namespace
{
void IgnoreReport(const char*) {}

void ThrowOnFatal(const char*)
{
    throw 0;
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
    static const bool s_bReady = [] {
        Base::SetAssertionSink(&IgnoreReport);
        Base::SetFatalHandler(&ThrowOnFatal);
        return true;
    }();
    (void)s_bReady;

    Base::CBuffer Input(_pData, _Size);
    Base::CStreamReader Reader(&Input);
    Engine::CAhsDocument Document;
    Document.Parse(Reader);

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
