// The generic loader path on arbitrary files: header, length and CRC checks
// at every check level, against a master file record that is missing, right
// or wrong, before the type's loader. The first byte picks the type; the
// second the check level, the master record, and whether the rest is the
// whole file or a body that gets a sound header put in front. Types whose
// loaders ask for the files they name load through the manager, which knows
// a name read from a file for data (the master record is then missing, as
// for a file the master file does not list); the others are handed to
// their loader with the record chosen.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
struct SType
{
    const char* m_szExtension;
    bool m_bNamesFiles;
};
const SType kTypes[] = {
    {"ahs2dcollision", false}, {"ahsanimation", false}, {"ahscompositecontroller", false},
    {"ahsfont", true},         {"ahsmaterial", true},   {"ahsrtc", true},
    {"ahsskin", true},         {"ahssoundmixdata", false}, {"ahstrail", true},
    {"ahsvfx", true},          {"bhsanimation", false}, {"bhsmasterfile", false},
    {"bhsproj", true},         {"pssource", false},     {"wav", false},
    {"ogg", false},            {"png", false},          {"tga", false},
};
const Engine::ResourceCheck::Type kLevels[] = {Engine::ResourceCheck::None, Engine::ResourceCheck::CheckHeader,
                                               Engine::ResourceCheck::UseMasterFile};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size < 2)
        return 0;
    const SType& Type = kTypes[_pData[0] % std::size(kTypes)];
    const Base::CString strExtension = Type.m_szExtension;
    const uint8_t Choice = _pData[1];
    const Engine::ResourceCheck::Type Level = kLevels[Choice % 3];
    const uint8_t* pRest = _pData + 2;
    const size_t RestSize = _Size - 2;
    const Base::CCRC32 MasterRecords[] = {Base::CCRC32::Null(), Base::CCRC32(pRest, RestSize),
                                          Base::CCRC32(0x12345678u)};
    const Base::CCRC32& MasterCRC = MasterRecords[(Choice / 3) % 3];
    const Base::CString strFile = (Choice / 9) % 2 != 0
                                      ? FuzzSupport::WithHeader(strExtension, pRest, RestSize)
                                      : Base::CString(reinterpret_cast<const char*>(pRest), RestSize);

    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    if (Type.m_bNamesFiles)
    {
        Manager.SetCheckLevel(Level);
        FuzzSupport::LoadFromStream(strExtension, strFile.data(), strFile.size());
        Manager.SetCheckLevel(Engine::ResourceCheck::None);
        return 0;
    }
    Engine::CResourceInfo* pInfo = Manager.GetLoaderManager()->FindInfo(Base::CCRCString(strExtension));
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
        __builtin_trap();
    {
        const Base::CString strName = "Data/Fuzz/input." + strExtension;
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        Engine::CResourceHandle Resource = pInfo->m_pLoader->CreateResource(strName);
        try
        {
            pInfo->m_pLoader->LoadResource(Resource, Base::CFileName(strName), Reader, pInfo, Level, MasterCRC,
                                           static_cast<uint32_t>(File.GetSize()));
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
