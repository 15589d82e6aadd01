#include "base/Assert.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "tests/support/TestSupport.h"

namespace
{
TEST(AssertTest, ReportTexts)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::Assert(true, "never", "", 0);
    EXPECT_EQ(Recorder.GetCount(), 0u);

    Base::Assert(false, "m_pStateMachine", "", 0);
    Base::AssertMsg(false, "m_RefCounter > 0", "RefCount pb", "", 0);
    Base::AssertMsg(false, "x", "y", "file.cpp", 42);
    ASSERT_EQ(Recorder.GetCount(), 3u);
    EXPECT_EQ(Recorder.GetReports()[0], "m_pStateMachine failed\n  \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[1], "m_RefCounter > 0 failed\n RefCount pb \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[2], "x failed\n y \nin file.cpp at line 42");
}

TEST(AssertTest, LongReportIsCut)
{
    TestSupport::CAssertionRecorder Recorder;
    const std::string strLong(10000, 'x');
    Base::AssertMsg(false, "e", strLong.c_str(), "", 0);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0].size(), 4095u);
}

TEST(ExceptionTest, IsLoggedWhenMade)
{
    TestSupport::CAssertionRecorder Recorder;
    try
    {
        throw Base::CFileNotFoundException("m_pFile", "Cannot open file Data/x.ahs for read.");
    }
    catch (const Base::CFileException& Error)
    {
        EXPECT_EQ(Error.GetMessage(), "Cannot open file Data/x.ahs for read.");
        EXPECT_EQ(Error.GetExpression(), "m_pFile");
    }
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "m_pFile failed\n Cannot open file Data/x.ahs for read. \nin  at line 0");
}

TEST(FatalTest, HandlerReceivesTheLoggedReport)
{
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CFatalThrows Throws;
    EXPECT_THROW(Base::FatalError("cond", "why"), TestSupport::CFatalThrown);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "cond failed\n why \nin  at line 0");
}

TEST(FatalDeathTest, DefaultHandlerExitsWith255AfterTheReport)
{
    EXPECT_EXIT(Base::FatalError("cond", "no way on"), testing::ExitedWithCode(255),
                "cond failed\n no way on");
}
} // namespace
