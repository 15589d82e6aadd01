// The one log of the program. Lines carry a level and optionally a named
// system; each line is handed to the listeners and appended to "event.log" at
// once, through the file held open between lines (a crash loses no line
// logged before it). Lines logged before the log file's name is known wait in
// memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/Array.h"
#include "base/Event.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Base
{
namespace LogLevel
{
enum Type : int32_t
{
    Information = 0,
    Warning = 1,
    Error = 2,
    CriticalError = 3,
};
} // namespace LogLevel

class CLogger : public IUncopyable
{
    BASE_DECLARE_ROOT_TYPE(CLogger)
public:
    // One pending line.
    class CLog
    {
        BASE_DECLARE_ROOT_TYPE(CLog)
    public:
        CLog() = default;
        CLog(uint32_t _uSystemMask, int32_t _iLevel, const CString& _strText)
            : m_uSystemMask(_uSystemMask), m_iLevel(_iLevel), m_strText(_strText)
        {
        }
        CLog(const CLog&) = default;
        CLog& operator=(const CLog&) = default;
        virtual ~CLog() = default;

        uint32_t m_uSystemMask = 0;
        int32_t m_iLevel = 0;
        CString m_strText;
    };

    using CListener = CEventSubscriber<void(const CString&)>;

    // The log file keeps its first and its last lines within this many bytes
    // (OSTRAVEL_LOG_CAP overrides it): a runaway trace cannot fill the disk.
    // A line in the file says how many lines were cut there; a single line
    // longer than a quarter of the cap keeps its start and its end. The lines
    // waiting in memory are held within the cap the same way.
    static constexpr uint64_t DefaultFileCap = uint64_t(16) << 20;
    // Less would leave no room for a line of its own.
    static constexpr uint64_t MinimumFileCap = 4096;

    // The mask of the unnamed first system, under which assertions report.
    static constexpr uint32_t AssertionMask = 1;
    static constexpr uint32_t AllSystems = 0xFFFFFFFFu;

    // Registers the unnamed system (mask 1) and "Assert" (mask 2). Normally
    // there is one logger, GetInstance; a new one behaves as a new run.
    CLogger();
    ~CLogger() override;

    static CLogger& GetInstance();
    // Back to the state of a new run: no pending line, the construction's
    // systems only, and the next write creates the file anew.
    void Restart();
    // A shared mask of value 0, for code that logs without a system.
    static const uint32_t& GetDefaultLogID();
    // Empty until start-up names "event.log" in the user folder.
    static CFileName& GetLogFileName();

    // The mask of the named system, registering it when new.
    uint32_t AddSystem(const CString& _strSystemName);

    void Log(const CString& _strText, int32_t _iLevel = LogLevel::Information,
             uint32_t _uSystemMask = 0);

    void AddListener(CListener* _pListener);
    void RemoveListener(CListener* _pListener);

    // Writes the pending lines of at least _iMinLevel whose mask is 0 or
    // meets _uSystemFilter. The first write of a logger creates the file
    // anew, later ones append. An invalid name, or a file that cannot be
    // written, leaves every line pending for a later flush.
    void Flush(const CFileName& _FileName, int32_t _iMinLevel, uint32_t _uSystemFilter, bool _bClear);

    CString FormatLog(size_t _index) const;
    void CollectLines(CArray<CString>& _Lines, int32_t _iMinLevel, uint32_t _uSystemFilter) const;
    void ClearLogs();
    size_t GetPendingCount() const { return m_Logs.GetSize(); }

    // A cap below MinimumFileCap is refused with a message; false then.
    bool SetFileCap(uint64_t _uBytes);
    uint64_t GetFileCap() const { return m_uFileCap; }

private:
    CString FormatRecord(const CLog& _Log) const;
    // Appends the lines to the file within the cap; throws CFileException.
    void WriteWithinCap(const CFileName& _FileName, const CArray<CString>& _Lines);
    // Drops the oldest lines after the first ones while the pending texts
    // pass the cap.
    void TrimPending();
    void ForgetPending();
    // Appends the text to the log file at _strPath through the file held
    // open, opening it first unless _bHeldIsThere (the path still names the
    // file held); throws CFileException, closing it, when that fails.
    void AppendToLogFile(const std::string& _strPath, bool _bHeldIsThere, const CString& _strText);
    void CloseLogFile();

    bool m_bFirstWrite = true;
    CFixedArray<CString, 4> m_LevelNames;
    CFixedArray<CString, 32> m_SystemNames;
    CArray<CLog> m_Logs;
    CEvent<void(const CString&)> m_Listeners;
    // Guards against the loop a failing log file would start: the failure is
    // reported, and the report is logged again.
    bool m_bFlushing = false;
    bool m_bNotifying = false;
    bool m_bWarned = false;
    // Lines still to come before a file that opened but could not be
    // written is tried again.
    uint64_t m_uWriteRetryWait = 0;

    uint64_t m_uFileCap = DefaultFileCap;
    // The file the cut is kept for, as the system names it. Once it has
    // reached half the cap, m_uHeadEnd is where its first lines end, and the
    // lines written after them are kept here, so that a cut can write the
    // file's end anew.
    std::string m_strCappedPath;
    bool m_bPastHead = false;
    uint64_t m_uHeadEnd = 0;
    struct STailLine
    {
        CString m_strLine;
        // For the line that tells what was cut from the lines in memory:
        // what a cut of the file counts when that line goes.
        uint64_t m_uCutLines = 0;
        uint64_t m_uCutBytes = 0;
    };
    std::deque<STailLine> m_Tail;
    // The log file held open between lines, and what it was when opened: once
    // its path names another file (the file was removed or replaced), that
    // path is opened anew, so that the lines go where the path leads.
    int m_iLogFd = -1;
    uint64_t m_uLogDevice = 0;
    uint64_t m_uLogInode = 0;
    uint64_t m_uTailBytes = 0;
    uint64_t m_uCutLines = 0;
    uint64_t m_uCutBytes = 0;
    // The pending texts' bytes, and the record that says what was cut from
    // them (none when m_uPendingCutLines is 0).
    uint64_t m_uPendingBytes = 0;
    size_t m_PendingCutIndex = 0;
    uint64_t m_uPendingCutLines = 0;
    uint64_t m_uPendingCutBytes = 0;
};
} // namespace Base
