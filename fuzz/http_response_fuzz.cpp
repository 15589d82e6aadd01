// Feeds the input to the HTTP reply parser as the bytes a server sent, then
// reads the body as the web-service client does. Nothing may read outside
// its buffers, and the body never passes its cap.
#include <cstdint>
#include <cstdlib>

#include "base/Buffer.h"
#include "base/HttpClient.h"
#include "base/MemoryStream.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CMemoryStream Stream(Base::CBuffer(_pData, _Size));
    Base::CHttpResponse Response;
    Response.Open(&Stream);
    Response.Parse();
    Base::CString strBody;
    const bool bComplete = Response.ReadBody(strBody, 4096);
    if (strBody.size() > 4097 || (bComplete && Response.HasError()))
        std::abort();
    if (Response.m_ContentLength > static_cast<int32_t>(Base::CHttpResponse::MaxBodySize))
        std::abort();
    return 0;
}
