// Feeds the input to the auto-updater's reply collector as a server's bytes
// arriving in pieces of varying sizes (the first byte picks them), with the
// connection left open. A reply the parser reads whole must be seen as
// arrived by then, whatever its pieces: otherwise the download would wait
// for a connection the server keeps open. The collector parses the bytes
// only a few times over, and a final call always ends it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/Buffer.h"
#include "base/HttpClient.h"
#include "base/MemoryStream.h"
#include "engine/app/ReplyCollector.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
// What a parse of all the bytes at once tells: the reply is there, whole
// and without a fault.
bool ParsesWhole(const uint8_t* _pData, size_t _Size)
{
    Base::CMemoryStream Stream(Base::CBuffer(_pData, _Size));
    Base::CHttpResponse Reply;
    Reply.Open(&Stream);
    Reply.Parse();
    if (Reply.HasError())
        return false;
    uint8_t Block[4096];
    while (Reply.ReadBodyBytes(Block, sizeof(Block)) == sizeof(Block))
    {
    }
    return Reply.IsBodyComplete() && !Reply.HasError();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    uint32_t uPiece = _pData[0] % 64u + 1u;
    const uint8_t* pReply = _pData + 1;
    const size_t Size = _Size - 1;

    Engine::CReplyCollector Collector;
    bool bArrived = false;
    for (size_t At = 0; At < Size && !bArrived;)
    {
        const size_t Taken = std::min<size_t>(uPiece, Size - At);
        Collector.GetReceived().Append(pReply + At, Taken);
        At += Taken;
        bArrived = Collector.Collect(true, false);
        uPiece = uPiece * 5u % 97u + 1u;
    }
    if (!bArrived && ParsesWhole(pReply, Size))
        std::abort();
    if (!bArrived && !Collector.Collect(false, true))
        std::abort();
    if (Collector.GetReply() == nullptr)
        std::abort();
    if (Collector.GetBytesParsed() > 3 * static_cast<uint64_t>(Size) + 1024)
        std::abort();
    return 0;
}
