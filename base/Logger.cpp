#include "base/Logger.h"

#include <bit>
#include <cstdio>
#include <string>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/LogText.h"
#include "base/StreamWriter.h"

namespace Base
{
namespace
{
constexpr size_t kSystemNameLimit = 31;
constexpr int32_t kLevelCount = 4;

// Clears a flag when the scope ends, also when a listener throws.
class CFlagScope
{
public:
    explicit CFlagScope(bool& _bFlag) : m_bFlag(_bFlag) { m_bFlag = true; }
    ~CFlagScope() { m_bFlag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_bFlag;
};
} // namespace

CLogger::CLogger()
{
    for (const char* szLevel : {"Information", "Warning", "Error", "Critical Error"})
        m_LevelNames.Add(szLevel);
    Restart();
}

void CLogger::Restart()
{
    m_bFirstWrite = true;
    m_bWarned = false;
    m_Logs.Clear();
    m_SystemNames.Clear();
    m_SystemNames.Add("");
    m_SystemNames.Add("Assert");
}

CLogger::~CLogger() = default;

CLogger& CLogger::GetInstance()
{
    // Never destroyed: assertions made by static destructors still log.
    static CLogger* s_pInstance = new CLogger();
    return *s_pInstance;
}

const uint32_t& CLogger::GetDefaultLogID()
{
    static const uint32_t s_uDefault = 0;
    return s_uDefault;
}

CFileName& CLogger::GetLogFileName()
{
    static CFileName* s_pFileName = new CFileName();
    return *s_pFileName;
}

uint32_t CLogger::AddSystem(const CString& _strSystemName)
{
    AssertMsg(m_SystemNames.GetSize() < kSystemNameLimit, "m_SystemNames.GetSize() < 31",
              "cannot add more systems", "", 0);
    AssertMsg(_strSystemName != "", "_strSystemName != \"\"", "cannot add unamed System", "", 0);
    for (size_t i = 0; i < m_SystemNames.GetSize(); ++i)
    {
        if (m_SystemNames[i] == _strSystemName)
            return 1u << i;
    }
    // Past the 32 slots there is no bit left: such a system logs as none.
    const size_t index = m_SystemNames.GetSize();
    m_SystemNames.Add(_strSystemName);
    return index < m_SystemNames.GetCapacity() ? 1u << index : 0u;
}

void CLogger::Log(const CString& _strText, int32_t _iLevel, uint32_t _uSystemMask)
{
    m_Logs.Add(CLog(_uSystemMask, _iLevel, _strText));
    const CString strLine = FormatRecord(m_Logs[m_Logs.GetSize() - 1]);
    // A listener that logs would raise the event inside its own raise: its
    // line is recorded and written, but not handed to the listeners.
    if (!m_bNotifying)
    {
        CFlagScope Notifying(m_bNotifying);
        m_Listeners.Call(strLine);
    }
    Flush(GetLogFileName(), LogLevel::Information, AllSystems, true);

    if (_iLevel < 0 || _iLevel >= kLevelCount)
    {
        Assert(false, "_index < Size", "", 0);
        AssertMsg(false, "_index < m_Size", "Reading out of initialized array", "", 0);
    }
}

void CLogger::AddListener(CListener* _pListener)
{
    m_Listeners.AddSubscriber(_pListener);
}

void CLogger::RemoveListener(CListener* _pListener)
{
    m_Listeners.RemoveSubscriber(_pListener);
}

void CLogger::Flush(const CFileName& _FileName, int32_t _iMinLevel, uint32_t _uSystemFilter, bool _bClear)
{
    // A report made while the file is written waits for the next flush.
    if (m_bFlushing || !_FileName.IsValid())
        return;
    CFlagScope Flushing(m_bFlushing);

    const size_t Count = m_Logs.GetSize();
    CArray<CString> Lines;
    CollectLines(Lines, _iMinLevel, _uSystemFilter);
    bool bWritten = true;
    if (!Lines.IsEmpty())
    {
        try
        {
            if (m_bFirstWrite)
            {
                // The last run's lines are dropped in place: a log needs none
                // of the temporary file and disk syncs a saved document gets,
                // which would hold up start-up by tens of milliseconds.
                if (std::FILE* pOld = std::fopen(CFile::GetPlatformPath(_FileName).c_str(), "wb"))
                    std::fclose(pOld);
            }
            CFile File;
            File.OpenForAppend(_FileName);
            {
                CStreamWriter Writer(&File);
                for (const CString& strLine : Lines)
                    Writer.WriteLine(strLine);
                Writer.Flush();
            }
            File.Close();
            m_bFirstWrite = false;
        }
        catch (const CException&)
        {
            bWritten = false;
        }
    }

    if (!bWritten)
    {
        // The failure reported itself through the log: those reports only
        // repeat the warning below, once per line, so they are dropped.
        while (m_Logs.GetSize() > Count)
            m_Logs.RemoveAt(m_Logs.GetSize() - 1);
        if (!m_bWarned)
        {
            std::fprintf(stderr, "Warning: cannot write the log file %s; its lines are kept in memory.\n",
                         CFile::GetPlatformPath(_FileName).c_str());
            m_bWarned = true;
        }
        return;
    }
    m_bWarned = false;
    if (_bClear)
    {
        // Reports made during the write stay for the next flush.
        CArray<CLog> Later;
        for (size_t i = Count; i < m_Logs.GetSize(); ++i)
            Later.Add(m_Logs[i]);
        m_Logs = Later;
    }
}

CString CLogger::FormatLog(size_t _index) const
{
    return FormatRecord(m_Logs[_index]);
}

CString CLogger::FormatRecord(const CLog& _Log) const
{
    // Names are looked up without reports: a report here would log, and
    // format, again. A system without a name (the assertions' own, or a bit
    // never registered) still gets its tag, "[]", so that every line of a
    // system starts alike.
    CString strLine;
    if (_Log.m_uSystemMask != 0)
    {
        const size_t Bit = 31u - static_cast<size_t>(std::countl_zero(_Log.m_uSystemMask));
        strLine += "[";
        if (Bit < m_SystemNames.GetSize())
            strLine += m_SystemNames[Bit];
        strLine += "]";
    }
    strLine += "[";
    if (_Log.m_iLevel >= 0 && _Log.m_iLevel < kLevelCount)
        strLine += m_LevelNames[static_cast<size_t>(_Log.m_iLevel)];
    else
        strLine += CString(std::to_string(_Log.m_iLevel));
    strLine += "] ";
    // Texts carry names and contents from outside: none may reach a reader's
    // terminal as a control sequence. Line feeds and tabs are the log's own.
    strLine += EscapeControlsButLayout(_Log.m_strText);
    return strLine;
}

void CLogger::CollectLines(CArray<CString>& _Lines, int32_t _iMinLevel, uint32_t _uSystemFilter) const
{
    for (const CLog& Log : m_Logs)
    {
        if (Log.m_iLevel >= _iMinLevel && (Log.m_uSystemMask == 0 || (Log.m_uSystemMask & _uSystemFilter) != 0))
            _Lines.Add(FormatRecord(Log));
    }
}

void CLogger::ClearLogs()
{
    m_Logs.Clear();
}
} // namespace Base
