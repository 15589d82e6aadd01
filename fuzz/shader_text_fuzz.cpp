// Shader source texts are outside input: the shader runtime's stand-in reads
// any bytes as a program text for both stages, and as an object text, without
// crashing; whatever it accepts is one of the built-ins.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cg/Cg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    namespace Cg = Platform::Cg;
    const std::string strText(reinterpret_cast<const char*>(_pData), _Size);
    Cg::Tokenize(strText);
    Cg::CContext* pContext = Cg::CreateContext();
    for (int32_t Kind : {Cg::Value::Source, Cg::Value::Object})
    {
        for (int32_t Profile : {Cg::Value::ProfileVs20, Cg::Value::ProfilePs11})
        {
            Cg::CProgram* pProgram = Cg::CreateProgram(pContext, Kind, strText.c_str(), Profile, "main", nullptr);
            std::string strError;
            Cg::GetLastError(strError);
            if (pProgram == nullptr)
                continue;
            if (!Cg::IsProgramCompiled(pProgram))
                std::abort();
            Cg::DestroyProgram(pProgram);
        }
    }
    Cg::DestroyContext(pContext);
    return 0;
}
