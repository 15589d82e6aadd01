#include "engine/app/AutoUpdater.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MemoryStream.h"
#include "base/Timer.h"
#include "engine/app/Application.h"
#include "engine/app/ServiceManager.h"

namespace Engine
{
namespace
{
// The blank- or line-separated words of a reply.
Base::CArray<Base::CString> SplitWords(const Base::CString& _strText)
{
    Base::CArray<Base::CString> Words;
    Base::CString strWord;
    for (char c : _strText)
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            if (!strWord.empty())
                Words.Add(strWord);
            strWord.clear();
        }
        else
        {
            strWord += c;
        }
    }
    if (!strWord.empty())
        Words.Add(strWord);
    return Words;
}

uint32_t ParseErrorNumber(const Base::CArray<Base::CString>& _Words, size_t _Index)
{
    uint32_t uValue = 0;
    if (_Index < _Words.GetSize())
        Base::CHttpClient::ParseDecimal(_Words[_Index], 0xFFFFFFFFu, uValue);
    return uValue;
}

// Where a header ends: just past the empty line after it, or 0 when it has
// not come yet. As the reply's parser reads lines, a line ends at LF and
// its CRs are dropped, so the empty line is an LF after an LF with only CRs
// between. The search goes on from _From, which it moves on, with
// _bLineEmpty telling whether the line there holds nothing but CRs so far.
size_t FindHeaderEnd(const Base::CBuffer& _Data, size_t& _From, bool& _bLineEmpty)
{
    const uint8_t* pData = _Data.GetData();
    const size_t Size = _Data.GetSize();
    for (size_t i = _From; i < Size; ++i)
    {
        if (pData[i] == '\n')
        {
            if (_bLineEmpty)
                return i + 1;
            _bLineEmpty = true;
        }
        else if (pData[i] != '\r')
            _bLineEmpty = false;
    }
    _From = Size;
    return 0;
}
} // namespace

CAutoUpdater::CAutoUpdater() = default;

CAutoUpdater::~CAutoUpdater()
{
    // The states give their replies back while the client still exists.
    PopAllStates();
    m_pHttpClient.reset();
}

void CAutoUpdater::SubscribeResult(ResultEvent::Subscriber* _pSubscriber)
{
    m_ResultEvent.AddSubscriber(_pSubscriber);
}

void CAutoUpdater::UnsubscribeResult(ResultEvent::Subscriber* _pSubscriber)
{
    m_ResultEvent.RemoveSubscriber(_pSubscriber);
}

void CAutoUpdater::Start(CServiceManager* _pServiceManager)
{
    if (IsActive())
        return;
    m_pServiceManager = _pServiceManager;
    Activate();
    if (m_pServiceManager == nullptr)
        return;
    const CApplication* pApplication = GetApplication();
    if (m_DownloadFolder.GetPath().empty() && pApplication != nullptr)
        m_DownloadFolder = Base::CDirName(pApplication->GetUserDataFolder());
    m_pHttpClient = std::make_unique<Base::CHttpClient>(m_pServiceManager->GetNetworkManager());
    m_pHttpClient->SetTimeout(ClientTimeout);
    m_pHttpClient->SetReplyTimeLimit(DownloadTimeLimit);
    if (pApplication != nullptr)
        m_pHttpClient->SetUserAgent(pApplication->GetApplicationName(), pApplication->GetVersion());
    else
        m_pHttpClient->SetUserAgent(m_pServiceManager->GetProductName(),
                                    m_pServiceManager->GetVersion());
    m_pHttpClient->SetConnectTimeout(m_ConnectTimeLimit);
    if (!m_pHttpClient->BeginConnect(m_pServiceManager->GetHost()))
    {
        m_pHttpClient.reset();
        return;
    }
    m_bConnecting = true;
    // A connection made or refused at once is known before the first frame.
    PollConnection();
}

bool CAutoUpdater::Update(float _fDeltaTime)
{
    if (m_bConnecting && IsActive())
        PollConnection();
    return CActor::Update(_fDeltaTime);
}

void CAutoUpdater::PollConnection()
{
    const Base::CSocket::EConnection Connection = m_pHttpClient->PollConnect();
    if (Connection == Base::CSocket::EConnection::Pending)
        return;
    m_bConnecting = false;
    if (Connection == Base::CSocket::EConnection::Failed)
    {
        m_pHttpClient.reset();
        return;
    }
    ChangeState<CRequestUpdateState>(CAutoUpdateStateParams(this, AutoUpdateState::Request));
}

void CAutoUpdater::SetError(uint32_t _ErrorCode, uint32_t _ErrorValue)
{
    Base::AssertMsg(_ErrorCode != 0, "_errorCode", "Invalid Error code", "", 0);
    m_ErrorCode = _ErrorCode;
    m_ErrorValue = _ErrorValue;
    ChangeState<CAutoUpdaterErrorState>(CAutoUpdateStateParams(this, AutoUpdateState::Error));
}

void CAutoUpdater::OnStatePushed(Base::CState* _pState)
{
    const auto* pState = Base::DynamicCast<CAutoUpdaterState>(_pState);
    m_StateCode = pState != nullptr ? pState->GetCode() : AutoUpdateState::None;
    m_ResultEvent.Call(m_StateCode);
}

bool CAutoUpdater::IsSafeFileName(const Base::CString& _strName)
{
    if (_strName.empty() || _strName.size() > MaxFileNameLength || _strName == "." ||
        _strName == "..")
        return false;
    for (char c : _strName)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(u < 0x80 && std::isalnum(u) != 0) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

CAutoUpdaterState::~CAutoUpdaterState()
{
    // The reply reads from its bytes: it goes first.
    m_pReply.reset();
}

bool CAutoUpdaterState::Init(const Base::CStateParams* _pParams)
{
    CState::Init(_pParams);
    const CAutoUpdateStateParams& Params = GetParams<CAutoUpdateStateParams>(_pParams);
    m_pUpdater = Params.m_pUpdater;
    m_Code = Params.m_Code;
    return true;
}

void CAutoUpdaterState::PostForm(std::initializer_list<const char*> _Names,
                                 std::initializer_list<Base::CString> _Values)
{
    Base::CArray<Base::CString> Names;
    Base::CArray<Base::CString> Values;
    for (const char* szName : _Names)
        Names.Add(Base::CString(szName));
    for (const Base::CString& strValue : _Values)
        Values.Add(strValue);
    m_pReply.reset();
    m_pReplyBytes.reset();
    m_Received.Clear();
    m_HeaderScan = 0;
    m_bHeaderLineEmpty = false;
    m_HeaderEnd = 0;
    m_HeaderRetryScan = 0;
    m_bHeaderParsed = false;
    m_BodyLength = -1;
    m_eChunkScan = EChunkScan::SizeLine;
    m_ChunkScan = 0;
    m_ChunkLeft = 0;
    m_ChunkTotal = 0;
    m_TrailerSize = 0;
    m_strChunkLine.clear();
    m_RequestTime = Base::GetTimeInMilliseconds();
    m_bSent = m_pUpdater->GetHttpClient()->SendPost(m_pUpdater->GetServiceManager()->GetPath(), Names, Values);
}

bool CAutoUpdaterState::MayBeComplete()
{
    if (m_HeaderEnd == 0)
    {
        m_HeaderEnd = FindHeaderEnd(m_Received, m_HeaderScan, m_bHeaderLineEmpty);
        // A header too long to be one is parsed now, and refused.
        if (m_HeaderEnd == 0)
            return m_Received.GetSize() > Base::CHttpResponse::MaxHeaderSize;
    }
    const size_t Size = m_Received.GetSize();
    if (!m_bHeaderParsed)
    {
        if (m_HeaderRetryScan == 0)
            return true;
        const uint8_t* pData = m_Received.GetData();
        const void* pLineEnd = std::memchr(pData + m_HeaderRetryScan, '\n', Size - m_HeaderRetryScan);
        m_HeaderRetryScan = Size;
        return pLineEnd != nullptr;
    }
    if (m_BodyLength >= 0)
        return Size >= m_HeaderEnd + static_cast<size_t>(m_BodyLength);
    // Parsed from its start once, when the last chunk has come: a reply of
    // many small chunks parsed again at each would cost its square.
    if (!ScanChunks())
        return false;
    m_eChunkScan = EChunkScan::Done;
    return true;
}

bool CAutoUpdaterState::ScanChunks()
{
    // As the reply's parser: a line ends at LF and its CRs are dropped; a
    // size line holds at most this much.
    constexpr size_t kMaxSizeLine = 1024;
    const uint8_t* pData = m_Received.GetData();
    const size_t Size = m_Received.GetSize();
    m_ChunkScan = std::max(m_ChunkScan, m_HeaderEnd);
    while (m_ChunkScan < Size && m_eChunkScan != EChunkScan::End && m_eChunkScan != EChunkScan::Done)
    {
        if (m_eChunkScan == EChunkScan::Data)
        {
            const uint64_t Taken = std::min<uint64_t>(m_ChunkLeft, Size - m_ChunkScan);
            m_ChunkScan += static_cast<size_t>(Taken);
            m_ChunkLeft -= Taken;
            if (m_ChunkLeft == 0)
                m_eChunkScan = EChunkScan::DataEnd;
            continue;
        }
        const char c = static_cast<char>(pData[m_ChunkScan++]);
        if (c == '\r')
            continue;
        if (c != '\n')
        {
            const size_t Limit = m_eChunkScan == EChunkScan::DataEnd   ? 0
                                 : m_eChunkScan == EChunkScan::SizeLine ? kMaxSizeLine
                                                                        : Base::CHttpResponse::MaxLineLength;
            if (m_strChunkLine.size() >= Limit)
                m_eChunkScan = EChunkScan::Done;
            else
                m_strChunkLine += c;
            continue;
        }
        if (m_eChunkScan == EChunkScan::DataEnd)
            m_eChunkScan = EChunkScan::SizeLine;
        else if (m_eChunkScan == EChunkScan::Trailer)
        {
            m_TrailerSize += m_strChunkLine.size() + 2;
            if (m_TrailerSize > Base::CHttpResponse::MaxHeaderSize)
                m_eChunkScan = EChunkScan::Done;
            else if (m_strChunkLine.empty())
                m_eChunkScan = EChunkScan::End;
        }
        else
        {
            const size_t Extension = m_strChunkLine.find(';');
            const std::string_view Line = std::string_view(m_strChunkLine).substr(0, Extension);
            const size_t First = Line.find_first_not_of(" \t");
            const size_t Last = Line.find_last_not_of(" \t");
            const std::string_view Digits =
                First == std::string_view::npos ? std::string_view() : Line.substr(First, Last - First + 1);
            uint64_t ChunkSize = 0;
            bool bValid = !Digits.empty();
            for (char Digit : Digits)
            {
                const int Value = std::isxdigit(static_cast<unsigned char>(Digit)) == 0 ? -1
                                  : Digit <= '9'                                           ? Digit - '0'
                                                                                 : (std::tolower(Digit) - 'a' + 10);
                if (Value < 0 || ChunkSize > Base::CHttpResponse::MaxBodySize)
                {
                    bValid = false;
                    break;
                }
                ChunkSize = ChunkSize * 16 + static_cast<uint64_t>(Value);
            }
            if (!bValid || m_ChunkTotal + ChunkSize > Base::CHttpResponse::MaxBodySize)
                m_eChunkScan = EChunkScan::Done;
            else if (ChunkSize == 0)
                m_eChunkScan = EChunkScan::Trailer;
            else
            {
                m_ChunkTotal += ChunkSize;
                m_ChunkLeft = ChunkSize;
                m_eChunkScan = EChunkScan::Data;
            }
        }
        m_strChunkLine.clear();
    }
    return m_eChunkScan == EChunkScan::End;
}

bool CAutoUpdaterState::TryParse(bool _bFinal)
{
    m_pUpdater->CountReplyBytesParsed(m_Received.GetSize());
    auto pBytes = std::make_unique<Base::CMemoryStream>(m_Received);
    auto pReply = std::make_unique<Base::CHttpResponse>();
    pReply->Open(pBytes.get());
    pReply->Parse();
    const bool bHeaderCut = pReply->HasError() && pReply->m_ErrorText == "Error: Reply cut short";
    if (bHeaderCut && !_bFinal)
    {
        m_HeaderRetryScan = m_Received.GetSize();
        return false;
    }
    if (!pReply->HasError() && !m_bHeaderParsed)
    {
        m_bHeaderParsed = true;
        m_BodyLength = pReply->m_ContentLength;
        // The body begins after an HTML reply's length line, not at the
        // empty line before it.
        m_HeaderEnd = pReply->GetHeaderSize();
    }
    // The body is read here only to tell whether all of it came; the state
    // reads it again from the start.
    if (!pReply->HasError() && !_bFinal)
    {
        Base::CMemoryStream Copy(m_Received);
        Base::CHttpResponse Probe;
        Probe.Open(&Copy);
        Probe.Parse();
        uint8_t Block[4096];
        while (Probe.ReadBodyBytes(Block, sizeof(Block)) == sizeof(Block))
        {
        }
        if (!Probe.IsBodyComplete())
            return false;
    }
    m_pReply.reset();
    m_pReplyBytes = std::move(pBytes);
    m_pReply = std::move(pReply);
    return true;
}

CAutoUpdaterState::EReply CAutoUpdaterState::PumpReply()
{
    if (m_pReply != nullptr)
        return EReply::Arrived;
    Base::CHttpClient* pClient = m_pUpdater->GetHttpClient();
    if (!m_bSent || pClient == nullptr)
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return EReply::Failed;
    }
    const uint32_t uLimit = Base::CHttpResponse::MaxHeaderSize + Base::CHttpResponse::MaxBodySize + 2;
    const uint32_t uRoom = uLimit - static_cast<uint32_t>(std::min<size_t>(m_Received.GetSize(), uLimit));
    const uint32_t uCame = pClient->ReceiveReady(m_Received, std::min(uRoom, CAutoUpdater::MaxBytesPerFrame));
    const bool bClosed = pClient->IsClosedByPeer();
    const uint64_t Elapsed = Base::GetTimeInMilliseconds() - m_RequestTime;
    const bool bLate = m_Received.IsEmpty() ? Elapsed >= static_cast<uint64_t>(CAutoUpdater::ClientTimeout)
                                            : Elapsed >= static_cast<uint64_t>(CAutoUpdater::DownloadTimeLimit);
    if (bLate && !bClosed)
    {
        m_pUpdater->SetError(CAutoUpdater::TimeoutError, 0);
        return EReply::Failed;
    }
    // More than any reply may hold, or the end of the connection: what came
    // is the reply, and its parse tells what is wrong with it.
    const bool bFinal = bClosed || m_Received.GetSize() >= uLimit;
    if (m_Received.IsEmpty() && bClosed)
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return EReply::Failed;
    }
    if (!bFinal && (uCame == 0 || !MayBeComplete()))
        return EReply::Waiting;
    return TryParse(bFinal) ? EReply::Arrived : EReply::Waiting;
}

bool CAutoUpdaterState::CheckReply()
{
    if (m_pReply->m_bTimedOut)
    {
        m_pUpdater->SetError(CAutoUpdater::TimeoutError, 0);
        return false;
    }
    if (m_pReply->GetStatusClass() != 2 || m_pReply->HasError())
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError,
                             static_cast<uint32_t>(m_pReply->GetStatusCode()));
        return false;
    }
    return true;
}

void CAutoUpdaterState::ReleaseReply()
{
    // Nothing is left on the connection to drop: the reply was read to its
    // end, or the update is over.
    m_pReply.reset();
    m_pReplyBytes.reset();
    m_Received.Clear();
}

CRequestUpdateState::~CRequestUpdateState() = default;

void CRequestUpdateState::OnEnter(Base::CState* _pPreviousState)
{
    CAutoUpdaterState::OnEnter(_pPreviousState);
    PostForm({"Function", "ProductName"},
             {Base::CString("GetVersionInfo"), m_pUpdater->GetServiceManager()->GetProductName()});
}

bool CRequestUpdateState::Update(float _fDeltaTime)
{
    CAutoUpdaterState::Update(_fDeltaTime);
    if (PumpReply() != EReply::Arrived || !CheckReply())
        return true;
    Base::CString strBody;
    if (!m_pReply->ReadBody(strBody, CServiceManager::MaxReplySize))
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return true;
    }
    const Base::CArray<Base::CString> Words = SplitWords(strBody);
    const Base::CString strFirst = Words.GetSize() > 0 ? Words[0].ToUpper() : Base::CString();
    if (strFirst == "ERROR")
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, ParseErrorNumber(Words, 1));
        return true;
    }
    // The reply names the file and gives its name's CRC; a reply that does
    // not match, or a name that is not a plain file name, ends the update.
    const Base::CString strName = Words.GetSize() > 1 ? Words[1] : Base::CString();
    uint32_t uCrc = 0;
    const uint32_t uNameCrc = Base::CCRCString(strName).GetValue();
    if (!Base::CHttpClient::ParseDecimal(Words.GetSize() > 0 ? Words[0] : Base::CString(),
                                         0xFFFFFFFFu, uCrc) ||
        !CAutoUpdater::IsSafeFileName(strName) || uNameCrc == 0 || uNameCrc != uCrc)
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return true;
    }
    m_pUpdater->SetFileName(Base::CFileName(strName));
    m_pUpdater->ChangeState<CDownloadUpdateDetailsState>(
        CAutoUpdateStateParams(m_pUpdater, AutoUpdateState::Download));
    return true;
}

void CRequestUpdateState::OnLeave(Base::CState* _pNextState)
{
    ReleaseReply();
    CAutoUpdaterState::OnLeave(_pNextState);
}

CDownloadUpdateDetailsState::~CDownloadUpdateDetailsState() = default;

void CDownloadUpdateDetailsState::OnEnter(Base::CState* _pPreviousState)
{
    CAutoUpdaterState::OnEnter(_pPreviousState);
    PostForm({"Function", "ProductName", "FileName"},
             {Base::CString("GetFile"), m_pUpdater->GetServiceManager()->GetProductName(),
              m_pUpdater->GetFileName().GetFullFileName()});
}

bool CDownloadUpdateDetailsState::Update(float _fDeltaTime)
{
    CAutoUpdaterState::Update(_fDeltaTime);
    if (PumpReply() != EReply::Arrived || !CheckReply())
        return true;
    uint8_t Head[5] = {};
    const uint32_t uCount = m_pReply->ReadBodyBytes(Head, sizeof(Head));
    if (uCount == sizeof(Head) && std::memcmp(Head, "ERROR", sizeof(Head)) == 0)
    {
        Base::CString strRest;
        m_pReply->ReadBody(strRest, CServiceManager::MaxReplySize);
        m_pUpdater->SetError(CAutoUpdater::ServiceError, ParseErrorNumber(SplitWords(strRest), 0));
        return true;
    }
    Base::CBuffer Data;
    Data.Append(Head, uCount);
    uint8_t Block[4096];
    for (uint32_t uRead = 0; (uRead = m_pReply->ReadBodyBytes(Block, sizeof(Block))) > 0;)
        Data.Append(Block, uRead);
    // A body that broke off is dropped: no file is written from it.
    if (!m_pReply->IsBodyComplete())
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return true;
    }
    // A folder gone or a full disk ends the update, not the frame.
    try
    {
        Base::CFile File;
        File.OpenForCreation(Base::CFileName::Combine(m_pUpdater->GetDownloadFolder(),
                                                      Base::CFileName(CAutoUpdater::DownloadFileName)));
        File.Write(Data);
        File.Close();
    }
    catch (const Base::CFileException& Exception)
    {
        Base::CLogger::GetInstance().Log("The downloaded master file is not kept: " + Exception.GetMessage(),
                                         Base::LogLevel::Warning);
        m_pUpdater->SetError(CAutoUpdater::WriteError, static_cast<uint32_t>(Exception.GetErrorNumber()));
        return true;
    }
    m_pUpdater->ChangeState<CAutoUpdaterFinishedState>(
        CAutoUpdateStateParams(m_pUpdater, AutoUpdateState::Finished));
    return true;
}

void CDownloadUpdateDetailsState::OnLeave(Base::CState* _pNextState)
{
    ReleaseReply();
    CAutoUpdaterState::OnLeave(_pNextState);
}
} // namespace Engine
