// Feeds arbitrary bytes after a header magic ("ZRA" text, "ZRB" binary, chosen
// by HEADER_MAGIC at build time) to the resource file header:
// a damaged header must end in a catchable exception, never in a read outside
// the data, and a header that reads must write back and read the same again.
#include <cstddef>
#include <cstdint>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "fuzz/FuzzSupport.h"

#ifndef HEADER_MAGIC
#error "HEADER_MAGIC names the header form under test"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Base::CBuffer Input(HEADER_MAGIC, 3);
    Input.Append(_pData, _Size);
    Engine::CResourceFileHeader Header(true);
    try
    {
        Base::CStreamReader Reader(&Input);
        Header.Read(Reader);
    }
    catch (const Base::CException&)
    {
        return 0;
    }

    Base::CBuffer Output;
    {
        Base::CStreamWriter Writer(&Output);
        Header.Write(Writer);
    }
    Engine::CResourceFileHeader Back(true);
    Base::CStreamReader Reader(&Output);
    Back.Read(Reader);
    if (Back.GetExtension() != Header.GetExtension() || Back.GetDataLength() != Header.GetDataLength() ||
        Back.GetDataCRC() != Header.GetDataCRC() || Back.GetFlags() != Header.GetFlags() ||
        Back.GetHeaderCRC() != Header.GetHeaderCRC())
        __builtin_trap();
    return 0;
}
