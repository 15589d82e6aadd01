// The application and window set-ups the engine's tests share: the log read
// back line by line, the log file and user folder kept to one test, and a
// recording renderer inside a host application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Logger.h"
#include "tests/support/HostApplication.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestSupport.h"

namespace TestSupport
{
// Every log line while it lives, as formatted by the logger.
class CLogRecorder : public Base::CLogger::CListener
{
public:
    CLogRecorder() { Base::CLogger::GetInstance().AddListener(this); }
    ~CLogRecorder() override { Base::CLogger::GetInstance().RemoveListener(this); }
    void Call(const Base::CString& _strLine) override { m_Lines.push_back(_strLine); }

    bool Contains(const std::string& _strText) const { return Count(_strText) > 0; }
    size_t Count(const std::string& _strText) const
    {
        size_t Count = 0;
        for (const std::string& strLine : m_Lines)
            Count += strLine.find(_strText) != std::string::npos ? 1 : 0;
        return Count;
    }

    std::vector<std::string> m_Lines;
};

// The log file the system step names belongs to the test that ran it.
class CLogFileScope
{
public:
    CLogFileScope() : m_Previous(Base::CLogger::GetLogFileName()) { Base::CLogger::GetLogFileName() = Base::CFileName(); }
    ~CLogFileScope() { Base::CLogger::GetLogFileName() = m_Previous; }
    CLogFileScope(const CLogFileScope&) = delete;
    CLogFileScope& operator=(const CLogFileScope&) = delete;

private:
    Base::CFileName m_Previous;
};

// For a test that runs the real start-up: a fresh, empty data home for the
// user folder, and the log file it names, both gone with the test.
class CUserDataScope
{
public:
    CUserDataScope() : m_Environment("XDG_DATA_HOME", m_DataHome.GetPath().c_str()) {}
    const std::string& GetPath() const { return m_DataHome.GetPath(); }
    std::string Join(const std::string& _strName) const { return m_DataHome.Join(_strName); }

private:
    CLogFileScope m_LogFile;
    CTempDir m_DataHome;
    CScopedEnvironment m_Environment;
};

// A recording renderer of the given logical and window sizes inside a host
// application, started and released around the test; the reports made
// meanwhile are recorded.
template <class TApplication = CHostApplication> class CRecordingRig
{
public:
    explicit CRecordingRig(Engine::CUInt2 _LogicalSize = Engine::CUInt2(1024, 768),
                           Engine::CUInt2 _WindowSize = Engine::CUInt2(1024, 768))
        : m_Renderer(_LogicalSize, _WindowSize)
    {
        m_App.SetRenderer(&m_Renderer);
        m_App.SetLogicalSize(int32_t(_LogicalSize.x), int32_t(_LogicalSize.y));
        m_Renderer.Init();
    }
    // Draw records hold material references: the targets go before the
    // resources.
    ~CRecordingRig() { m_Renderer.Release(); }
    CRecordingRig(const CRecordingRig&) = delete;
    CRecordingRig& operator=(const CRecordingRig&) = delete;

    CAssertionRecorder m_Reports;
    TApplication m_App;
    Engine::CRecordingRenderer m_Renderer;
};
} // namespace TestSupport
