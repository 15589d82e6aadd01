// The program's command line and its "arguments" file on arbitrary text:
// the input up to its first NUL byte is the command line, the rest the
// file's content. Whatever the words, the options that come out are sound,
// or the start is refused with the engine's exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "engine/app/Application.h"
#include "fuzz/FuzzSupport.h"

// Beyond the file's size limit, so the refusal is reached too.
OSTRAVEL_FUZZ_MAX_LEN(80000)

namespace
{
class CCommandLineApplication : public Engine::CApplication
{
public:
    explicit CCommandLineApplication(const std::string& _strArgumentsFile) : m_strArgumentsFile(_strArgumentsFile) {}
protected:
    Base::CString GetArgumentsFileName() const override { return m_strArgumentsFile; }

private:
    std::string m_strArgumentsFile;
};

const std::string& ArgumentsFile()
{
    static const std::string s_strFile = "/tmp/ostravel-fuzz-arguments-" + std::to_string(getpid());
    return s_strFile;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    const uint8_t* pEnd = static_cast<const uint8_t*>(std::memchr(_pData, 0, _Size));
    const size_t CommandLineSize = pEnd != nullptr ? size_t(pEnd - _pData) : _Size;
    {
        std::ofstream File(ArgumentsFile(), std::ios::binary | std::ios::trunc);
        if (pEnd != nullptr)
            File.write(reinterpret_cast<const char*>(pEnd + 1), std::streamsize(_Size - CommandLineSize - 1));
    }
    CCommandLineApplication Application(ArgumentsFile());
    try
    {
        Application.ParseCommandLine(Base::CBuffer(_pData, CommandLineSize));
    }
    catch (const Base::CException&)
    {
        // A start the command line cannot make (a data folder that is not
        // there) is refused with the engine's own exception.
        return 0;
    }
    // Sizes are left as they were (none here) unless a sound number was given.
    if (Application.GetRequestedWidth() < 0 || Application.GetRequestedHeight() < 0)
        __builtin_trap();
    return 0;
}
