#include "base/Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/LogText.h"
#include "base/PlatformNames.h"
#include "base/StreamWriter.h"

namespace Base
{
namespace
{
constexpr size_t kSystemNameLimit = 31;
constexpr int32_t kLevelCount = 4;
// Room kept for the line that tells what was cut.
constexpr uint64_t kCutLineRoom = 256;
constexpr uint64_t kLineEndBytes = 2;

CString CutText(uint64_t _uLines, uint64_t _uBytes, uint64_t _uCap)
{
    return CString(std::to_string(_uLines)) + " lines (" +
           CString(std::to_string(_uBytes)) + " bytes) cut here: the log keeps its first and last lines within " +
           CString(std::to_string(_uCap)) + " bytes";
}

// A line too long for its share of the log keeps its start and its end.
CString ShortenLine(const CString& _strLine, uint64_t _uLimit)
{
    if (_strLine.size() <= _uLimit)
        return _strLine;
    const size_t Keep = static_cast<size_t>((_uLimit - kCutLineRoom) / 2);
    // The cut never parts a CR from its LF: each would end a line alone.
    size_t HeadEnd = Keep;
    if (_strLine[HeadEnd - 1] == '\r' && _strLine[HeadEnd] == '\n')
        --HeadEnd;
    size_t TailStart = _strLine.size() - Keep;
    if (_strLine[TailStart] == '\n' && _strLine[TailStart - 1] == '\r')
        ++TailStart;
    const size_t Cut = TailStart - HeadEnd;
    return _strLine.substr(0, HeadEnd) + " [... " + CString(std::to_string(Cut)) + " bytes cut here ...] " +
           _strLine.substr(TailStart);
}

// Every line of the file ends in CR LF, those inside a record as well as its
// last: a text's own line feeds get their carriage return here.
CString WithLineEnds(const CString& _strLine)
{
    if (_strLine.find('\n') == CString::npos)
        return _strLine;
    CString strLine;
    strLine.reserve(_strLine.size() + 8);
    for (size_t i = 0; i < _strLine.size(); ++i)
    {
        if (_strLine[i] == '\n' && (i == 0 || _strLine[i - 1] != '\r'))
            strLine += '\r';
        strLine += _strLine[i];
    }
    return strLine;
}

uint64_t CapFromEnvironment()
{
    const char* szValue = std::getenv("OSTRAVEL_LOG_CAP");
    if (szValue == nullptr)
        return CLogger::DefaultFileCap;
    char* pEnd = nullptr;
    errno = 0;
    const unsigned long long Value = std::strtoull(szValue, &pEnd, 10);
    if (pEnd == szValue || *pEnd != '\0' || errno != 0 || szValue[0] == '-' || Value < CLogger::MinimumFileCap)
    {
        // The log itself cannot say it yet.
        std::fprintf(stderr, "Warning: OSTRAVEL_LOG_CAP '%s' is not a size of at least %llu bytes; keeping %llu.\n",
                     szValue, static_cast<unsigned long long>(CLogger::MinimumFileCap),
                     static_cast<unsigned long long>(CLogger::DefaultFileCap));
        return CLogger::DefaultFileCap;
    }
    return Value;
}

// The log file as it stands, for writing in place: never through a symbolic
// link, never waiting for a named pipe's reader, and only a regular file of
// its own (a hard link shares its content with another name, which the cut
// would empty); -1 otherwise.
int OpenInPlace(const std::string& _strPath)
{
    const int Fd = open(_strPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat Status = {};
    if (Fd >= 0 && (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_nlink > 1))
    {
        close(Fd);
        return -1;
    }
    return Fd;
}

bool CanOpenInPlace(const std::string& _strPath)
{
    const int Fd = OpenInPlace(_strPath);
    if (Fd < 0)
        return false;
    close(Fd);
    return true;
}

// Takes off what a failed write left after _uSize bytes.
void CutBackTo(const std::string& _strPath, uint64_t _uSize)
{
    struct stat Status = {};
    if (lstat(_strPath.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode) || uint64_t(Status.st_size) <= _uSize)
        return;
    if (const int Fd = OpenInPlace(_strPath); Fd >= 0)
    {
        [[maybe_unused]] const int iCut = ftruncate(Fd, static_cast<off_t>(_uSize));
        close(Fd);
    }
}

// What stands where the log should be, when that is no regular file: said
// on stderr, since the log cannot say it.
const char* DescribeNonFile(const std::string& _strPath)
{
    struct stat Status = {};
    if (lstat(_strPath.c_str(), &Status) != 0)
        return nullptr;
    if (S_ISLNK(Status.st_mode))
        return "a symbolic link";
    if (S_ISFIFO(Status.st_mode))
        return "a named pipe";
    if (S_ISDIR(Status.st_mode))
        return "a folder";
    if (!S_ISREG(Status.st_mode))
        return "something that is no regular file";
    if (Status.st_nlink > 1)
        return "a file with another name elsewhere (a hard link)";
    return nullptr;
}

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
    m_uFileCap = CapFromEnvironment();
    Restart();
}

void CLogger::Restart()
{
    CloseLogFile();
    m_bFirstWrite = true;
    m_bWarned = false;
    m_uWriteRetryWait = 0;
    ForgetPending();
    m_strCappedPath.clear();
    m_SystemNames.Clear();
    m_SystemNames.Add("");
    m_SystemNames.Add("Assert");
}

CLogger::~CLogger()
{
    CloseLogFile();
}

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

bool CLogger::SetFileCap(uint64_t _uBytes)
{
    if (_uBytes < MinimumFileCap)
    {
        Log("Refused log cap " + CString(std::to_string(_uBytes)) + ": less than " +
                CString(std::to_string(MinimumFileCap)) + " bytes; keeping " + CString(std::to_string(m_uFileCap)),
            LogLevel::Error);
        return false;
    }
    m_uFileCap = _uBytes;
    return true;
}

void CLogger::Log(const CString& _strText, int32_t _iLevel, uint32_t _uSystemMask)
{
    m_Logs.Add(CLog(_uSystemMask, _iLevel, _strText));
    m_uPendingBytes += _strText.size();
    const CString strLine = FormatRecord(m_Logs[m_Logs.GetSize() - 1]);
    // A listener that logs would raise the event inside its own raise: its
    // line is recorded and written, but not handed to the listeners.
    if (!m_bNotifying)
    {
        CFlagScope Notifying(m_bNotifying);
        m_Listeners.Call(strLine);
    }
    Flush(GetLogFileName(), LogLevel::Information, AllSystems, true);
    // A report made while a flush is under way is trimmed by the call that
    // flushes, which still counts on the records it collected.
    if (!m_bFlushing && m_uPendingBytes > m_uFileCap)
        TrimPending();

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
    // Once a write failed, the file is tried before the pending lines are
    // made ready: while it cannot be written, each line costs one attempt,
    // not a pass over every line kept since.
    if (m_bWarned)
    {
        if (!CanOpenInPlace(CFile::GetPlatformPath(_FileName)))
            return;
        // A file that opens but takes no more (a full disk) is tried again
        // once as many lines have come as were pending when it failed.
        if (m_uWriteRetryWait > 0)
        {
            --m_uWriteRetryWait;
            return;
        }
    }
    CFlagScope Flushing(m_bFlushing);

    const size_t Count = m_Logs.GetSize();
    CArray<CString> Lines;
    CollectLines(Lines, _iMinLevel, _uSystemFilter);
    bool bWritten = true;
    if (!Lines.IsEmpty())
    {
        try
        {
            WriteWithinCap(_FileName, Lines);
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
        {
            m_uPendingBytes -= m_Logs[m_Logs.GetSize() - 1].m_strText.size();
            m_Logs.RemoveAt(m_Logs.GetSize() - 1);
        }
        const std::string strFailedPath = CFile::GetPlatformPath(_FileName);
        m_uWriteRetryWait = CanOpenInPlace(strFailedPath) ? Count : 0;
        if (!m_bWarned)
        {
            const std::string& strPath = strFailedPath;
            if (const char* szWhat = DescribeNonFile(strPath))
                std::fprintf(stderr,
                             "Warning: cannot write the log file %s: %s stands there, which is neither followed nor "
                             "written; its lines are kept in memory.\n",
                             strPath.c_str(), szWhat);
            else
                std::fprintf(stderr, "Warning: cannot write the log file %s; its lines are kept in memory.\n",
                             strPath.c_str());
            m_bWarned = true;
        }
        return;
    }
    m_bWarned = false;
    m_uWriteRetryWait = 0;
    if (_bClear)
    {
        // Reports made during the write stay for the next flush.
        CArray<CLog> Later;
        for (size_t i = Count; i < m_Logs.GetSize(); ++i)
            Later.Add(m_Logs[i]);
        ForgetPending();
        for (const CLog& Log : Later)
        {
            m_Logs.Add(Log);
            m_uPendingBytes += Log.m_strText.size();
        }
    }
}

void CLogger::WriteWithinCap(const CFileName& _FileName, const CArray<CString>& _Lines)
{
    // The file held open, still found where the name leads as spelt, needs
    // no other look on disk for the name's spelling there: a name found as
    // spelt is spelt so on disk.
    struct stat Info = {};
    const std::string strSpelled = ToPlatformSpelling(_FileName.GetFullFileName());
    const bool bLookedAt = m_iLogFd >= 0 && !m_bFirstWrite && strSpelled == m_strCappedPath &&
                           ::lstat(strSpelled.c_str(), &Info) == 0;
    const std::string strPath = bLookedAt ? strSpelled : CFile::GetPlatformPath(_FileName);
    if (m_bFirstWrite)
    {
        // The last run's lines are dropped in place: a log needs none of the
        // temporary file and disk syncs a saved document gets, which would
        // hold up start-up by tens of milliseconds.
        if (const int Fd = OpenInPlace(strPath); Fd >= 0)
        {
            [[maybe_unused]] const int iCut = ftruncate(Fd, 0);
            close(Fd);
        }
    }
    // The same name needs no second look on disk for its spelling there.
    const CFileName& LogFileName = GetLogFileName();
    if (_FileName.GetFullFileName() != LogFileName.GetFullFileName() &&
        strPath != CFile::GetPlatformPath(LogFileName))
    {
        // A copy of some lines elsewhere is the caller's: written whole.
        CFile File;
        File.OpenForAppend(_FileName);
        {
            CStreamWriter Writer(&File);
            for (const CString& strLine : _Lines)
                Writer.WriteLine(WithLineEnds(strLine));
            Writer.Flush();
        }
        File.Close();
        return;
    }
    if (m_bFirstWrite || strPath != m_strCappedPath)
    {
        CloseLogFile();
        m_strCappedPath = strPath;
        m_bPastHead = false;
        m_uHeadEnd = 0;
        m_Tail.clear();
        m_uTailBytes = 0;
        m_uCutLines = 0;
        m_uCutBytes = 0;
    }
    const bool bFound = bLookedAt || ::lstat(strPath.c_str(), &Info) == 0;
    const uint64_t uStart = bFound && S_ISREG(Info.st_mode) ? uint64_t(Info.st_size) : 0;
    const bool bHeldIsThere = m_iLogFd >= 0 && bFound && S_ISREG(Info.st_mode) && Info.st_nlink == 1 &&
                              uint64_t(Info.st_dev) == m_uLogDevice && uint64_t(Info.st_ino) == m_uLogInode;
    uint64_t uEnd = uStart;

    const CString strPendingCut = m_uPendingCutLines != 0
                                      ? "[Warning] " + CutText(m_uPendingCutLines, m_uPendingCutBytes, m_uFileCap)
                                      : CString();
    // The lines the tail takes are kept there at once and dropped again if
    // the write fails: they stay pending, and come again.
    std::vector<CString> Lines;
    Lines.reserve(_Lines.GetSize());
    size_t TailAdded = 0;
    // Of these lines, those before the file's first lines end.
    size_t HeadCount = 0;
    for (const CString& strLine : _Lines)
    {
        Lines.push_back(ShortenLine(WithLineEnds(strLine), m_uFileCap / 4));
        const uint64_t uBytes = Lines.back().size() + kLineEndBytes;
        if (!m_bPastHead && uEnd + uBytes > m_uFileCap / 2)
        {
            m_bPastHead = true;
            m_uHeadEnd = uEnd;
        }
        if (m_bPastHead)
        {
            m_Tail.push_back(STailLine{Lines.back()});
            if (!strPendingCut.empty() && Lines.back() == strPendingCut)
            {
                m_Tail.back().m_uCutLines = m_uPendingCutLines;
                m_Tail.back().m_uCutBytes = m_uPendingCutBytes;
            }
            m_uTailBytes += uBytes;
            ++TailAdded;
        }
        else
            ++HeadCount;
        uEnd += uBytes;
    }
    const bool bCut = m_bPastHead && uEnd > m_uFileCap;
    if (bCut)
    {
        // Half of the room after the first lines stays free, so that a cut,
        // which writes the end anew, comes seldom.
        const uint64_t uRoom =
            m_uFileCap > m_uHeadEnd + kCutLineRoom ? (m_uFileCap - m_uHeadEnd - kCutLineRoom) / 2 : 0;
        while (!m_Tail.empty() && m_uTailBytes > uRoom)
        {
            const STailLine& Line = m_Tail.front();
            const uint64_t uBytes = Line.m_strLine.size() + kLineEndBytes;
            m_uTailBytes -= uBytes;
            m_uCutLines += Line.m_uCutLines != 0 ? Line.m_uCutLines : 1;
            m_uCutBytes += Line.m_uCutLines != 0 ? Line.m_uCutBytes : uBytes;
            m_Tail.pop_front();
            TailAdded = TailAdded > m_Tail.size() ? m_Tail.size() : TailAdded;
        }
    }
    try
    {
        // A file that ends before its first lines do (they end among these
        // lines) is not cut but written on.
        if (bCut && uStart >= m_uHeadEnd)
        {
            const int Fd = OpenInPlace(strPath);
            const bool bCutDone = Fd >= 0 && ftruncate(Fd, static_cast<off_t>(m_uHeadEnd)) == 0;
            if (Fd >= 0)
                close(Fd);
            if (!bCutDone)
                throw CFileException("truncate", "Cannot cut the log file " + CString(strPath));
        }
        CString strText;
        auto Add = [&strText](const CString& _strLine) {
            strText += _strLine;
            strText += "\r\n";
        };
        if (bCut)
        {
            for (size_t i = 0; i < HeadCount; ++i)
                Add(Lines[i]);
            // Tagged as a warning of no system would be.
            Add("[Warning] " + CutText(m_uCutLines, m_uCutBytes, m_uFileCap));
            for (const STailLine& Line : m_Tail)
                Add(Line.m_strLine);
        }
        else
        {
            for (const CString& strLine : Lines)
                Add(strLine);
        }
        AppendToLogFile(strPath, bHeldIsThere, strText);
    }
    catch (const CException&)
    {
        // What part of these lines reached the file goes again with the
        // next attempt, which writes them whole (a cut writes the end anew).
        if (!bCut)
            CutBackTo(strPath, uStart);
        for (; TailAdded > 0 && !m_Tail.empty(); --TailAdded)
        {
            m_uTailBytes -= m_Tail.back().m_strLine.size() + kLineEndBytes;
            m_Tail.pop_back();
        }
        throw;
    }
}

void CLogger::AppendToLogFile(const std::string& _strPath, bool _bHeldIsThere, const CString& _strText)
{
    if (!_bHeldIsThere)
        CloseLogFile();
    if (m_iLogFd < 0)
    {
        // As a file is opened for append: never through a link, never
        // waiting for a named pipe's reader, and only a regular file of its
        // own.
        int Fd = open(_strPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        struct stat Status = {};
        if (Fd >= 0 && (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_nlink > 1))
        {
            close(Fd);
            Fd = -1;
        }
        if (Fd < 0)
            throw CFileException("open", "Cannot open the log file " + CString(_strPath) + " for append.");
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
        m_iLogFd = Fd;
        m_uLogDevice = uint64_t(Status.st_dev);
        m_uLogInode = uint64_t(Status.st_ino);
    }
    // Handed to the system at once, with no buffer of ours in between.
    size_t Done = 0;
    while (Done < _strText.size())
    {
        const ssize_t Written = write(m_iLogFd, _strText.data() + Done, _strText.size() - Done);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
        {
            CloseLogFile();
            throw CFileException("write", "Cannot write the log file " + CString(_strPath) + ".");
        }
        Done += size_t(Written);
    }
}

void CLogger::CloseLogFile()
{
    if (m_iLogFd >= 0)
        close(m_iLogFd);
    m_iLogFd = -1;
}

void CLogger::TrimPending()
{
    // The first lines up to half the cap stay, then the line that tells
    // what was cut, then the latest lines within a quarter of the cap: the
    // next trim is a quarter of the cap away.
    CArray<CLog> Kept;
    uint64_t uKept = 0;
    size_t i = 0;
    if (m_uPendingCutLines == 0)
    {
        for (; i < m_Logs.GetSize() && uKept + m_Logs[i].m_strText.size() <= m_uFileCap / 2; ++i)
        {
            Kept.Add(m_Logs[i]);
            uKept += m_Logs[i].m_strText.size();
        }
        m_PendingCutIndex = Kept.GetSize();
        Kept.Add(CLog());
    }
    else
    {
        for (; i <= m_PendingCutIndex; ++i)
        {
            Kept.Add(m_Logs[i]);
            uKept += m_Logs[i].m_strText.size();
        }
    }
    uint64_t uRest = m_uPendingBytes - uKept;
    for (; i < m_Logs.GetSize() && uRest > m_uFileCap / 4; ++i)
    {
        uRest -= m_Logs[i].m_strText.size();
        ++m_uPendingCutLines;
        m_uPendingCutBytes += m_Logs[i].m_strText.size();
    }
    for (; i < m_Logs.GetSize(); ++i)
        Kept.Add(m_Logs[i]);
    Kept[m_PendingCutIndex] = CLog(0, LogLevel::Warning, CutText(m_uPendingCutLines, m_uPendingCutBytes, m_uFileCap));
    m_Logs = Kept;
    m_uPendingBytes = 0;
    for (const CLog& Log : m_Logs)
        m_uPendingBytes += Log.m_strText.size();
}

void CLogger::ForgetPending()
{
    m_Logs.Clear();
    m_uPendingBytes = 0;
    m_PendingCutIndex = 0;
    m_uPendingCutLines = 0;
    m_uPendingCutBytes = 0;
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
    ForgetPending();
}
} // namespace Base
