// Splits the input as a file name: an accepted name must split again to
// itself from its full name, and a refused one must leave the name empty.
#include <cstdint>
#include <cstdlib>

#include "base/FileName.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    const Base::CString strText(reinterpret_cast<const char*>(_pData), _Size);
    Base::CFileName Name;
    if (Name.Set(strText))
    {
        if (!strText.empty() && !Name.IsValid())
            std::abort();
        if (Base::CFileName(Name.GetFullFileName()) != Name)
            std::abort();
    }
    else if (Name != Base::CFileName::GetEmpty())
    {
        std::abort();
    }
    Base::CDirName Dir(strText);
    if (!Dir.IsValid())
        std::abort();
    return 0;
}
