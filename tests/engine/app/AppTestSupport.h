// Shared pieces of the application tests: a clock the test moves by hand, a
// GUI manager that takes no input, and an application whose "arguments" file
// and drawing the test controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Logger.h"
#include "base/Timer.h"
#include "engine/app/Application.h"
#include "engine/app/IGuiManager.h"
#include "engine/app/InitAction.h"
#include "tests/support/AppFixture.h"
#include "tests/support/IdleGuiManager.h"

namespace AppTest
{
// The log helpers and the idle GUI manager live in tests/support now; these
// names keep working.
using TestSupport::CIdleGuiManager;
using TestSupport::CLogFileScope;
using TestSupport::CLogRecorder;

// Log lines appended to a list the test's fakes also write to, so one list
// shows the order of both; the listener goes with the scope.
class CLogInto : public Base::CLogger::CListener
{
public:
    explicit CLogInto(std::vector<std::string>& _Lines) : m_Lines(_Lines) { Base::CLogger::GetInstance().AddListener(this); }
    ~CLogInto() { Base::CLogger::GetInstance().RemoveListener(this); }
    CLogInto(const CLogInto&) = delete;
    CLogInto& operator=(const CLogInto&) = delete;
    void Call(const Base::CString& _strLine) override { m_Lines.push_back(_strLine); }

private:
    std::vector<std::string>& m_Lines;
};

// Microseconds that move only when the test says so.
class CFakeClock
{
public:
    CFakeClock() : m_pPrevious(Base::SetTimerCounterSource(&Read)) { s_Now = 1000000; }
    ~CFakeClock() { Base::SetTimerCounterSource(m_pPrevious); }
    static void Advance(uint64_t _Microseconds) { s_Now += _Microseconds; }

private:
    static void Read(uint64_t* _pCounter, uint64_t* _pFrequency)
    {
        *_pCounter = s_Now;
        *_pFrequency = 1000000;
    }
    static inline uint64_t s_Now = 0;
    Base::TimerCounterSource m_pPrevious;
};

class CTestApplication : public TestSupport::CHostApplication
{
public:
    // The system's start-up step names the log file in the user folder; the
    // next test starts without it.
    ~CTestApplication() override { Base::CLogger::GetLogFileName() = m_PreviousLogFile; }

    std::vector<int32_t> GetQueuedIDs() const
    {
        std::vector<int32_t> IDs;
        for (const Engine::CInitAction* pAction : m_InitActions)
            IDs.push_back(pAction->GetID());
        return IDs;
    }

    Base::CFileName m_PreviousLogFile = Base::CLogger::GetLogFileName();
    // Empty: no "arguments" file.
    std::string m_strArgumentsFile;
    unsigned m_uRenderCount = 0;

protected:
    Base::CString GetArgumentsFileName() const override
    {
        return m_strArgumentsFile.empty() ? Base::CString("/nonexistent/arguments")
                                          : Base::CString(m_strArgumentsFile);
    }
    void Render() override { ++m_uRenderCount; }
};

inline Base::CBuffer MakeCommandLine(const std::string& _strText)
{
    return Base::CBuffer(_strText.data(), _strText.size());
}
} // namespace AppTest
