// Every ahs resource loader on arbitrary bodies: the first byte picks the
// type, the rest is the body, put behind a sound header so that the type's
// own parser is what the input reaches. Damage must end in a report or a
// Base::CException, never in a read outside the data, and nothing the load
// made may stay alive once its handle is gone.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/String.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
const char* const kExtensions[] = {
    "ahs2dcollision", "ahsanimation", "ahscompositecontroller", "ahsfont", "ahsmaterial",
    "ahsrtc",         "ahsskin",      "ahssoundmixdata",        "ahstrail", "ahsvfx",
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    const Base::CString strExtension = kExtensions[_pData[0] % std::size(kExtensions)];
    const Base::CString strFile = FuzzSupport::WithHeader(strExtension, _pData + 1, _Size - 1);
    FuzzSupport::LoadFromStream(strExtension, strFile.data(), strFile.size());
    return 0;
}
