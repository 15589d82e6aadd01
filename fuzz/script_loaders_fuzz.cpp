// The script project and shader loaders on arbitrary files (none of these
// types has a header): the first byte picks the type, the rest is the file.
// A project's "Files" name files that are never found here, so what is
// fuzzed is the project text, its names and the refusal of what it lists.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/String.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"

namespace
{
const char* const kExtensions[] = {"bhsproj", "pssource", "psobject", "vssource", "vsobject"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    const Base::CString strExtension = kExtensions[_pData[0] % std::size(kExtensions)];
    FuzzSupport::LoadFromStream(strExtension, _pData + 1, _Size - 1);
    return 0;
}
