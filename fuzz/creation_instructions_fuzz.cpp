// The creation-instruction loader ("ahszrcci") on arbitrary bodies behind a
// true header, then every type the file registered built and destroyed: bad
// lines (a command word of another layer too) must end in reports, cycles
// between types must be refused, and freeing the set must leave the
// component factory as it found it. Nothing in the file may end the program:
// a line for another class of window, or a part of the wrong class, is
// reported and skipped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/core/GuiManager.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
// One GUI manager for the run, attached to the fuzzing application; it
// registers the loader and owns the interpreter and the component factory.
class CGuiRegistration
{
public:
    CGuiRegistration()
    {
        FuzzSupport::GetResourceManager();
        m_Gui.Init();
        FuzzSupport::SetGuiManager(&m_Gui);
        m_uBuiltInTypes = m_Gui.GetComponentFactory()->GetCreationInstructionCount();
    }
    ~CGuiRegistration()
    {
        FuzzSupport::SetGuiManager(nullptr);
        m_Gui.Release();
    }
    GUI::CGuiManager m_Gui;
    size_t m_uBuiltInTypes = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    static CGuiRegistration s_Gui;
    GUI::CComponentFactory& Factory = *s_Gui.m_Gui.GetComponentFactory();
    const Base::CString strFile = FuzzSupport::WithHeader("ahszrcci", _pData, _Size);
    {
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Data/Fuzz/input.ahszrcci";
        try
        {
            Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet> Set(
                FuzzSupport::GetResourceManager().LoadResourceFromStream(
                    strName, Base::CFileName(strName), Reader, Base::CCRCString("ahszrcci"),
                    static_cast<uint32_t>(strFile.size())));
            if (Set.Get() != nullptr)
            {
                const std::vector<Base::CCRCString> Names(Set->GetInstructionNames().begin(),
                                                          Set->GetInstructionNames().end());
                for (const Base::CCRCString& Name : Names)
                    GUI::CComponentFactory::DestroyComponent(Factory.CreateComponent(Name, Name));
            }
        }
        catch (const Base::CException&)
        {
        }
    }
    if (Factory.GetCreationInstructionCount() != s_Gui.m_uBuiltInTypes)
        __builtin_trap();
    return 0;
}
