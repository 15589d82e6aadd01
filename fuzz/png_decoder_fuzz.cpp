// Feeds arbitrary bytes to the PNG decoder: it must refuse what it cannot
// decode without reading or writing outside its buffers.
#include <cstddef>
#include <cstdint>

#include "base/Buffer.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(65536)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Engine::CImageDescription Description;
    Base::CBuffer Pixels;
    if (Engine::DecodePng(Base::CBuffer(_pData, _Size), Description, Pixels))
    {
        // A success must describe exactly the pixels it hands out.
        if (Pixels.GetSize() != size_t(Description.m_Width) * Description.m_Height * Description.GetBytesPerPixel())
            __builtin_trap();
    }
    return 0;
}
