// The style loader ("ahszriss") on arbitrary bodies behind a true header:
// damaged text must end in a report or a Base::CException, names read from
// the input must never open a file outside the empty data folder, and
// nothing the load made may stay alive once its handle is gone.
#include <cstddef>
#include <cstdint>

#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "gui/style/StyleLoader.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
// Registered once beside the engine's types, removed before the manager
// goes at exit (constructed after it, so destroyed first).
class CStyleRegistration
{
public:
    CStyleRegistration() { FuzzSupport::GetResourceManager().GetLoaderManager()->Register(GUI::GetStyleLoaderType()); }
    ~CStyleRegistration()
    {
        FuzzSupport::GetResourceManager().GetLoaderManager()->Unregister(GUI::GetStyleLoaderType());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    static CStyleRegistration s_Registration;
    const Base::CString strFile = FuzzSupport::WithHeader("ahszriss", _pData, _Size);
    FuzzSupport::LoadFromStream("ahszriss", strFile.data(), strFile.size());
    return 0;
}
