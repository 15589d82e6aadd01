#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/FileSystem.h"
#include "tests/support/CommandLine.h"

namespace
{
// Programs under test write their user data (the log, saves) below the data
// home: each test process gets a fresh one, so nothing lands in the real
// home and no test sees another's files. A death test's re-run child keeps
// its parent's folder.
class CDataHome
{
public:
    CDataHome()
    {
        if (std::getenv("OSTRAVEL_TEST_DATA_HOME") != nullptr)
            return;
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / "ostravel-data-XXXXXX").string();
        if (mkdtemp(strTemplate.data()) == nullptr)
            return;
        m_strPath = strTemplate;
        setenv("XDG_DATA_HOME", m_strPath.c_str(), 1);
        setenv("OSTRAVEL_TEST_DATA_HOME", m_strPath.c_str(), 1);
    }
    ~CDataHome()
    {
        if (!m_strPath.empty())
            Base::CFileSystem::GetInstance().RemoveDirectory(Base::CDirName(Base::CString(m_strPath)));
    }

private:
    std::string m_strPath;
};
} // namespace

int main(int argc, char** argv)
{
    // Death tests fork; the threadsafe style re-runs the binary, which keeps
    // sanitizer runtimes and static state sane in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Headless: windows open on the offscreen video driver and sound goes
    // nowhere, unless the environment already chose.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // OpenGL pictures are compared with the software device's: Mesa's
    // software rasteriser keeps them the same on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    CDataHome DataHome;
    testing::InitGoogleTest(&argc, argv);
    TestSupport::SetCommandLine(argc, argv);
    return RUN_ALL_TESTS();
}
