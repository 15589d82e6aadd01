// Feeds arbitrary bytes, as a whole master file (header, then bhs tree), to
// the loader base and the master file loader at every check level: damage
// must end in a catchable exception or an empty or partial table, never in a
// read outside the data.
#include <cstddef>
#include <cstdint>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/BhsMasterFileLoader.h"
#include "engine/resources/formats/MasterFileData.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"

namespace
{
void IgnoreReport(const char*) {}
[[noreturn]] void ThrowOnFatal(const char*)
{
    throw 0;
}

class CFuzzApplication : public Engine::CApplication
{
public:
    Engine::CResourceManager m_Manager;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    static const bool s_bQuiet = [] {
        Base::SetAssertionSink(&IgnoreReport);
        Base::SetFatalHandler(&ThrowOnFatal);
        return true;
    }();
    (void)s_bQuiet;
    CFuzzApplication Application;
    Engine::CBhsMasterFileLoader Loader;
    Engine::CResourceInfo Info(Engine::ResourceEncoding::Binary, "bhs", "masterfile", 1, true, nullptr,
                               nullptr);
    for (auto Level : {Engine::ResourceCheck::None, Engine::ResourceCheck::UseMasterFile})
    {
        Base::CBuffer File(_pData, _Size);
        Base::CStreamReader Reader(&File);
        Engine::CTypedResourceHandle<Engine::CMasterFileData> Data =
            Loader.CreateResource("Data/MasterFile.bhsmasterfile");
        try
        {
            Loader.LoadResource(Data, "Data/MasterFile.bhsmasterfile", Reader, &Info, Level,
                                Base::CCRC32::Null(), 0);
        }
        catch (const Base::CException&)
        {
            continue;
        }
        // Whatever was read answers lookups.
        Data->GetCRC("Data/a.png");
        if (Data->GetEntryCount() * 8 > _Size)
            __builtin_trap();
    }
    return 0;
}
