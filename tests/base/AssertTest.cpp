/*
 * Checks the text that failed assertions, exceptions and fatal errors leave behind. The tests that
 * capture reports put a recorder on the stack before triggering the failure, then compare what it
 * collected with the full layout: expression, message and place, one after the other. The last
 * test needs no recorder, since it formats reports into a local buffer and checks the two
 * shortened forms derived from them.
 */
#include "base/Assert.h"
#include "base/AssertReport.h"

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

    // An empty message or file still leaves its surrounding blanks in the layout, hence the two
    // spaces on the second line and the double space after "in" in the expected text.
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
    // The 10000-character message is cut, not split or dropped: one report arrives, and its 4095
    // characters are what a 4096-byte buffer holds beside its terminator.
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
    // Throwing and catching by reference adds no further report, so the count stays at one for one
    // exception.
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "m_pFile failed\n Cannot open file Data/x.ahs for read. \nin  at line 0");
}

TEST(FatalTest, HandlerReceivesTheLoggedReport)
{
    TestSupport::CAssertionRecorder Recorder;
    // Must be in place before FatalError runs: the default handler would end the whole test
    // process with code 255 instead of throwing.
    TestSupport::CFatalThrows Throws;
    EXPECT_THROW(Base::FatalError("cond", "why"), TestSupport::CFatalThrown);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "cond failed\n why \nin  at line 0");
}

TEST(FatalDeathTest, DefaultHandlerExitsWith255AfterTheReport)
{
    // The user is told the message; the expression stays in the log.
    EXPECT_EXIT(Base::FatalError("cond", "no way on"), testing::ExitedWithCode(255), "no way on");
}

// What the user gets of a report: a place only where one is known, an empty
// message dropped, and the message alone where there is one and no place.
TEST(AssertTest, ReportFormsForTheUser)
{
    const struct
    {
        const char* m_szExpression;
        const char* m_szMessage;
        const char* m_szFile;
        unsigned m_uLine;
        const char* m_szTrimmed;
        const char* m_szUser;
    } Rows[] = {
        {"m_pStateMachine", "", "", 0, "m_pStateMachine failed", "m_pStateMachine failed"},
        {"pWindow->IsOpen()", "The window could not be opened at 99999x768: too wide", "", 0,
         "pWindow->IsOpen() failed\n The window could not be opened at 99999x768: too wide",
         "The window could not be opened at 99999x768: too wide"},
        {"x", "y", "file.cpp", 42, "x failed\n y \nin file.cpp at line 42", "x failed\n y \nin file.cpp at line 42"},
        {"x", "", "file.cpp", 0, "x failed\n  \nin file.cpp at line 0", "x failed\n  \nin file.cpp at line 0"},
        {"x", "two\nlines", "", 0, "x failed\n two\nlines", "two\nlines"},
    };
    for (const auto& Row : Rows)
    {
        char szReport[512];
        Base::FormatAssertion(szReport, sizeof(szReport), Row.m_szExpression, Row.m_szMessage, Row.m_szFile,
                              Row.m_uLine);
        EXPECT_EQ(Base::GetReportWithoutUnknownPlace(szReport), Row.m_szTrimmed) << szReport;
        EXPECT_EQ(Base::GetReportForUser(szReport), Row.m_szUser) << szReport;
    }
    // A null report is accepted and gives an empty text.
    EXPECT_EQ(Base::GetReportWithoutUnknownPlace(nullptr), "");
}
} // namespace
