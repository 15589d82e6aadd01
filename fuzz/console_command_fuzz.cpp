// Console command text on the command interpreter with the engine's commands
// registered: each line of the input is run as one command. A name or a
// parameter no command knows is refused with a report, never fatal, and
// whatever a command loaded is freed with it.
#include <cstddef>
#include <cstdint>

#include "base/Array.h"
#include "base/CommandInterpreter.h"
#include "base/Exception.h"
#include "base/String.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    // The manager registers its commands when it starts.
    FuzzSupport::GetResourceManager();
    static Base::CCommandInterpreter* s_pInterpreter = [] {
        auto* pInterpreter = new Base::CCommandInterpreter();
        pInterpreter->Init();
        return pInterpreter;
    }();

    const Base::CString strText(reinterpret_cast<const char*>(_pData), _Size);
    Base::CArray<Base::CString> Lines;
    strText.Split("\n", Lines);
    for (const Base::CString& strLine : Lines)
    {
        try
        {
            s_pInterpreter->ExecuteCommand(strLine);
            s_pInterpreter->PushCommand(strLine);
            while (s_pInterpreter->GetQueuedCount() != 0)
                s_pInterpreter->Update(0.0f);
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
