// The script project and shader loaders on arbitrary files (none of these
// types has a header): the first byte picks the type, the rest is the file.
// A project's "Files" name files that are never found here, so what is
// fuzzed is the project text, its names and the refusal of what it lists.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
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
    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    {
        Base::CBuffer File(_pData + 1, _Size - 1);
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Data/Fuzz/input." + strExtension;
        try
        {
            Engine::CResourceHandle Resource = Manager.LoadResourceFromStream(
                strName, Base::CFileName(strName), Reader, Base::CCRCString(strExtension),
                static_cast<uint32_t>(File.GetSize()));
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
