#include "base/File.h"
#include "base/PlatformNames.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <exception>
#include <vector>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"

namespace Base
{
namespace
{
thread_local int t_iExactNameScopes = 0;

bool Exists(const std::string& _strPath)
{
    struct stat Status;
    return lstat(_strPath.c_str(), &Status) == 0;
}

std::string Join(const std::string& _strDir, const std::string& _strPart)
{
    if (_strDir.empty())
        return _strPart;
    return _strDir.back() == '/' ? _strDir + _strPart : _strDir + "/" + _strPart;
}

// The names in data were written for a file system that ignores case: a part
// that does not exist as spelled is looked up among its folder's entries.
// The name is built in place, in one pass: a copy of what was built so far
// for each part made a name of many parts cost the square of its length. A
// name the system would refuse as too long is handed on as it is.
std::string ResolveCase(const std::string& _strPath)
{
    if (_strPath.empty() || _strPath.size() >= PATH_MAX || CExactFileNames::IsActive() || Exists(_strPath))
        return _strPath;
    std::string strResult = _strPath[0] == '/' ? "/" : "";
    strResult.reserve(_strPath.size());
    size_t Start = 0;
    while (Start <= _strPath.size())
    {
        size_t End = _strPath.find('/', Start);
        if (End == std::string::npos)
            End = _strPath.size();
        const size_t PartStart = Start;
        const size_t PartSize = End - Start;
        Start = End + 1;
        if (PartSize == 0)
            continue;
        const size_t Before = strResult.size();
        if (Before != 0 && strResult.back() != '/')
            strResult += '/';
        const size_t PartAt = strResult.size();
        strResult.append(_strPath, PartStart, PartSize);
        if (Exists(strResult))
            continue;
        // Past the first part that matches nothing, nothing can exist: the
        // rest goes as it is spelt.
        bool bMatched = false;
        const std::string strFolder = Before == 0 ? std::string(".") : strResult.substr(0, Before);
        if (DIR* pDir = opendir(strFolder.c_str()))
        {
            const std::string strPart = _strPath.substr(PartStart, PartSize);
            while (dirent* pEntry = readdir(pDir))
            {
                if (strcasecmp(pEntry->d_name, strPart.c_str()) == 0)
                {
                    strResult.replace(PartAt, PartSize, pEntry->d_name);
                    bMatched = true;
                    break;
                }
            }
            closedir(pDir);
        }
        if (!bMatched)
        {
            if (Start <= _strPath.size())
            {
                strResult += '/';
                strResult.append(_strPath, Start, std::string::npos);
            }
            break;
        }
    }
    return strResult;
}

std::string DirectoryOf(const std::string& _strPath)
{
    const size_t Slash = _strPath.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : _strPath.substr(0, Slash);
}

// A created file takes the mode of the file it replaces, or the usual mode
// for a new file.
mode_t ModeForTarget(const std::string& _strTarget)
{
    struct stat Status;
    if (stat(_strTarget.c_str(), &Status) == 0)
        return Status.st_mode & 07777;
    const mode_t Mask = umask(0);
    umask(Mask);
    return 0666 & ~Mask;
}

// The rename itself must survive a crash too.
void SyncDirectory(const std::string& _strDir)
{
    const int Fd = open(_strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return;
    fsync(Fd);
    close(Fd);
}

uint32_t ClampSize(off_t _Size)
{
    return _Size > static_cast<off_t>(0xFFFFFFFFu) ? 0xFFFFFFFFu : static_cast<uint32_t>(_Size);
}
} // namespace

// The temporary name a created file is written under: "." + its name +
// ".tmp-XXXXXX". Where that would pass the longest name the folder takes
// (the name itself may be as long), the start of the name gives way: its end
// keeps the extension by which leftovers are known, and the six random
// letters, made under O_EXCL, keep every temporary file apart.
std::string TemporaryBaseName(const std::string& _strDir, const std::string& _strBase)
{
    static constexpr const char* kSuffix = ".tmp-XXXXXX";
    static constexpr size_t kAdded = 1 + 11;
    long lMost = pathconf(_strDir.c_str(), _PC_NAME_MAX);
    if (lMost <= 0)
        lMost = 255;
    const size_t Most = static_cast<size_t>(lMost);
    std::string strName(1, '.');
    strName.reserve(_strBase.size() + kAdded);
    if (_strBase.size() + kAdded <= Most || Most <= kAdded)
        strName += _strBase;
    else
        strName.append(_strBase, _strBase.size() - (Most - kAdded), std::string::npos);
    strName += kSuffix;
    return strName;
}

CFile::~CFile()
{
    if (m_pFile == nullptr)
        return;
    if (m_eMode == EMode::Create && std::uncaught_exceptions() > m_iUncaughtAtOpen)
    {
        Discard();
        return;
    }
    try
    {
        Close();
    }
    catch (const CException&)
    {
        // Already logged when made; the target kept its old content.
    }
}

namespace
{
// The folders given drives of their own, the first at Z:, the next at Y:...
std::vector<std::string>& PlatformFolders()
{
    static std::vector<std::string> s_Folders;
    return s_Folders;
}

constexpr size_t kMostPlatformFolders = 26;
} // namespace

std::string ToPlatformSpelling(const std::string& _strName)
{
    std::string strPath = _strName;
    for (char& c : strPath)
    {
        if (c == '\\')
            c = '/';
    }
    if (strPath.size() >= 2 && strPath[1] == ':' && strPath[0] >= 'A' && strPath[0] <= 'Z')
    {
        const size_t Index = static_cast<size_t>('Z' - strPath[0]);
        if (Index < PlatformFolders().size())
            strPath.replace(0, 2, PlatformFolders()[Index]);
    }
    return strPath;
}

CDirName NameOfPlatformFolder(const std::string& _strPath)
{
    if (_strPath.empty() || _strPath[0] != '/')
        return CDirName();
    if (_strPath.find_first_of("\\:?%*|\"<>") == std::string::npos)
    {
        CString strName(_strPath);
        for (char& c : strName)
        {
            if (c == '/')
                c = '\\';
        }
        if (CDirName::IsValidPath(CDirName::Normalise(strName)))
            return CDirName(strName);
    }
    std::string strFolder = _strPath;
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    if (strFolder == "/")
        strFolder.clear();
    std::vector<std::string>& Folders = PlatformFolders();
    size_t Index = 0;
    while (Index < Folders.size() && Folders[Index] != strFolder)
        ++Index;
    if (Index == Folders.size())
    {
        if (Folders.size() == kMostPlatformFolders)
        {
            BASE_ASSERT_MSG(false, "No drive is left for another platform folder");
            return CDirName();
        }
        Folders.push_back(strFolder);
    }
    return CDirName(CString(1, static_cast<char>('Z' - Index)) + ":\\");
}

std::string CFile::GetPlatformPath(const CFileName& _FileName)
{
    return ResolveCase(ToPlatformSpelling(_FileName.GetFullFileName()));
}

std::string CFile::GetPlatformPath(const CDirName& _DirName)
{
    std::string strPath = ToPlatformSpelling(_DirName.GetPath());
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    return strPath.empty() ? std::string(".") : ResolveCase(strPath);
}

bool CFile::IsFolder(const CDirName& _Folder)
{
    struct stat Status;
    return stat(GetPlatformPath(_Folder).c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

uint32_t CFile::Write(const CBuffer& _Buffer)
{
    if (m_pFile == nullptr || m_eMode == EMode::Read)
        return 0;
    const size_t Size = _Buffer.GetSize();
    if (Size == 0)
        return 0;
    const size_t Written = std::fwrite(_Buffer.GetData(), 1, Size, m_pFile);
    if (Written < Size)
    {
        if (!m_bWriteFailed)
            m_iWriteError = errno;
        m_bWriteFailed = true;
    }
    return static_cast<uint32_t>(Written);
}

uint32_t CFile::Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize)
{
    if (_pBuffer == nullptr)
    {
        Assert(false, "_pBuffer", "", 0);
        return 0;
    }
    Assert(_uStartPos < m_uSize, "_startPosInStream < m_Size", "", 0);
    _pBuffer->Resize(_uSize);
    if (_uStartPos != m_uPosition)
        SetPosition(_uStartPos);
    size_t Count = 0;
    if (m_pFile != nullptr && _uSize != 0)
        Count = std::fread(_pBuffer->GetData(), 1, _uSize, m_pFile);
    m_uPosition += static_cast<uint32_t>(Count);
    if (Count < _uSize)
        _pBuffer->Resize(Count);
    return static_cast<uint32_t>(Count);
}

void CFile::SetPosition(uint32_t _uPosition)
{
    Assert(_uPosition < GetSize(), "_position < GetSize()", "", 0);
    if (m_pFile != nullptr && std::fseek(m_pFile, static_cast<long>(_uPosition), SEEK_SET) == 0)
        m_uPosition = _uPosition;
    else
        Assert(false, "0", "", 0);
}

bool CFile::IsEndOfFile() const
{
    return m_pFile == nullptr || m_uPosition >= m_uSize;
}

void CFile::OpenForRead(const CFileName& _FileName)
{
    if (m_bOpen)
    {
        Assert(false, "!m_bOpen", "", 0);
        Close();
    }
    m_FileName = _FileName;
    const std::string strPath = GetPlatformPath(m_FileName);
    // Without waiting: opening a named pipe for reading would block until
    // some writer came, and nothing but a regular file is read anyway.
    int Fd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int iError = errno;
    struct stat Status = {};
    if (Fd >= 0 && (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode)))
    {
        iError = S_ISDIR(Status.st_mode) ? EISDIR : S_ISREG(Status.st_mode) ? errno : EINVAL;
        close(Fd);
        Fd = -1;
    }
    std::FILE* pFile = nullptr;
    if (Fd >= 0)
    {
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
        pFile = fdopen(Fd, "rb");
        if (pFile == nullptr)
        {
            iError = errno;
            close(Fd);
        }
    }
    if (pFile == nullptr)
        throw CFileNotFoundException("m_pFile",
                                     "Cannot open file " + m_FileName.GetShownName() + " for read" +
                                         (iError == EINVAL ? ": it is not a regular file." : "."),
                                     iError);
    m_pFile = pFile;
    m_eMode = EMode::Read;
    m_bOpen = true;
    m_bOpenForRead = true;
    m_uSize = ClampSize(Status.st_size);
}

void CFile::OpenForCreation(const CFileName& _FileName)
{
    if (m_bOpen)
    {
        Assert(false, "!m_bOpen", "", 0);
        Close();
    }
    m_FileName = _FileName;
    const std::string strTarget = GetPlatformPath(m_FileName);
    const std::string strDir = DirectoryOf(strTarget);
    const size_t Slash = strTarget.rfind('/');
    const std::string strBase = Slash == std::string::npos ? strTarget : strTarget.substr(Slash + 1);
    std::string strTemp = Join(strDir, TemporaryBaseName(strDir, strBase));

    std::FILE* pFile = nullptr;
    int iError = ENOENT;
    if (!strBase.empty())
    {
        const int Fd = mkostemp(strTemp.data(), O_CLOEXEC);
        iError = errno;
        if (Fd >= 0)
        {
            fchmod(Fd, ModeForTarget(strTarget));
            pFile = fdopen(Fd, "wb");
            if (pFile == nullptr)
            {
                iError = errno;
                close(Fd);
                unlink(strTemp.c_str());
            }
        }
    }
    if (pFile == nullptr)
        throw CFileException(
            "m_pFile", "Cannot open file " + m_FileName.GetShownName() + " for creation.", iError);
    m_pFile = pFile;
    m_eMode = EMode::Create;
    m_bOpen = true;
    m_bOpenForRead = false;
    m_uSize = 0;
    m_bWriteFailed = false;
    m_strTargetPath = strTarget;
    m_strTempPath = strTemp;
    m_bNewFileOnly = false;
    m_iUncaughtAtOpen = std::uncaught_exceptions();
}

void CFile::OpenForNewFile(const CFileName& _FileName)
{
    OpenForCreation(_FileName);
    m_bNewFileOnly = true;
}

void CFile::OpenForAppend(const CFileName& _FileName)
{
    if (m_bOpen)
    {
        Assert(false, "!m_bOpen", "", 0);
        Close();
    }
    m_FileName = _FileName;
    const std::string strPath = GetPlatformPath(m_FileName);
    // Written in place, so never through a link (the file it names would
    // take the lines), never waiting for a named pipe's reader, and only
    // into a regular file of its own: a hard link's other name would take
    // the lines as well.
    int Fd = open(strPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    int iError = errno;
    struct stat Status = {};
    if (Fd >= 0 && (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_nlink > 1))
    {
        iError = !S_ISREG(Status.st_mode) ? EINVAL : Status.st_nlink > 1 ? EMLINK : errno;
        close(Fd);
        Fd = -1;
    }
    std::FILE* pFile = nullptr;
    if (Fd >= 0)
    {
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
        pFile = fdopen(Fd, "ab");
        if (pFile == nullptr)
        {
            iError = errno;
            close(Fd);
        }
    }
    // A link is refused as ELOOP; a named pipe without a reader as ENXIO.
    const bool bNoFile = iError == EINVAL || iError == ELOOP || iError == ENXIO;
    if (pFile == nullptr)
        throw CFileException("m_pFile",
                             "Cannot open file " + m_FileName.GetShownName() + " for append" +
                                 (bNoFile              ? ": it is not a regular file."
                                  : iError == EMLINK ? ": it has another name elsewhere (a hard link)."
                                                     : "."),
                             iError);
    m_pFile = pFile;
    m_eMode = EMode::Append;
    m_bOpen = true;
    m_bOpenForRead = false;
    m_uSize = ClampSize(Status.st_size);
    m_bWriteFailed = false;
}

void CFile::Close()
{
    if (m_pFile == nullptr)
    {
        Reset();
        return;
    }
    const EMode eMode = m_eMode;
    std::FILE* pFile = m_pFile;
    m_pFile = nullptr;
    bool bWritten = !m_bWriteFailed;
    // The first failure tells why: a full disk fails the flush, not the rename.
    int iError = m_iWriteError;
    const auto Note = [&iError, &bWritten](bool _bDone)
    {
        if (!_bDone && bWritten && iError == 0)
            iError = errno;
        bWritten = bWritten && _bDone;
    };
    if (eMode != EMode::Read)
        Note(std::fflush(pFile) == 0);
    if (eMode == EMode::Create && bWritten)
        Note(fsync(fileno(pFile)) == 0);
    Note(std::fclose(pFile) == 0);
    if (eMode == EMode::Create)
    {
        // A link is made only where no file is: the check and the making
        // are one step, so no file that came meanwhile is replaced.
        if (bWritten)
            Note((m_bNewFileOnly ? link(m_strTempPath.c_str(), m_strTargetPath.c_str())
                                 : std::rename(m_strTempPath.c_str(), m_strTargetPath.c_str())) == 0);
        if (bWritten)
            SyncDirectory(DirectoryOf(m_strTargetPath));
        if (!bWritten || m_bNewFileOnly)
            unlink(m_strTempPath.c_str());
    }
    Reset();
    if (!bWritten && eMode != EMode::Read)
        throw CFileException("m_pFile", "Cannot write file " + m_FileName.GetShownName() + ".",
                             iError);
}

void CFile::Discard()
{
    if (m_pFile != nullptr)
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        if (m_eMode == EMode::Create)
            unlink(m_strTempPath.c_str());
    }
    Reset();
}

void CFile::Reset()
{
    m_eMode = EMode::Closed;
    m_bOpen = false;
    m_bOpenForRead = false;
    m_uSize = 0;
    m_bWriteFailed = false;
    m_bNewFileOnly = false;
    m_iWriteError = 0;
    m_strTargetPath.clear();
    m_strTempPath.clear();
}

CExactFileNames::CExactFileNames()
{
    ++t_iExactNameScopes;
}

CExactFileNames::~CExactFileNames()
{
    --t_iExactNameScopes;
}

bool CExactFileNames::IsActive()
{
    return t_iExactNameScopes > 0;
}
} // namespace Base
