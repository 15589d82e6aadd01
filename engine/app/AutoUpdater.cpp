/*
 * Fetches an update file from the product's service over one HTTP client, a portion per frame, so
 * that a slow reply does not hold up the frame loop. Start opens the connection and Update polls
 * it until it is settled; a made connection leads into the request state, which learns the file's
 * name, then the download state, which writes the file, then the finished state. Both requesting
 * states post their form on entry, pump the reply in Update and give it back on leaving. Their
 * failures go through SetError, which keeps a code and a value and enters the error state.
 * Subscribers hear the code of each state pushed.
 */
#include "engine/app/AutoUpdater.h"

#include <algorithm>
#include <cctype>

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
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
            // A run of separators ends one word only: " 12\r\n" gives the single word "12", with
            // no empty words around it.
            if (!strWord.empty())
                Words.Add(strWord);
            strWord.clear();
        }
        else
        {
            strWord += c;
        }
    }
    // The last word has no separator behind it when the text ends there, so it is added here.
    if (!strWord.empty())
        Words.Add(strWord);
    return Words;
}

// Reads the word at that index as a decimal error number: for the words "ERROR" and "12", index 1
// gives 12. A missing word gives 0.
uint32_t ParseErrorNumber(const Base::CArray<Base::CString>& _Words, size_t _Index)
{
    uint32_t uValue = 0;
    if (_Index < _Words.GetSize())
        Base::CHttpClient::ParseDecimal(_Words[_Index], 0xFFFFFFFFu, uValue);
    return uValue;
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

// Does nothing while the updater is active, so a running update keeps its client and its state.
// The connection is only begun here; Update carries it on.
void CAutoUpdater::Start(CServiceManager* _pServiceManager)
{
    if (IsActive())
        return;
    m_pServiceManager = _pServiceManager;
    Activate();
    if (m_pServiceManager == nullptr)
        return;
    const CApplication* pApplication = GetApplication();
    // A folder set before the start is kept; only an empty one falls back to the user data folder.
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
    // Set before the poll, which clears it. The other way round it would stay true after the
    // connection was settled, and Update would poll again, through a null client if the connection
    // had failed.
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

// Needs a client, which holds while m_bConnecting is set. Pending leaves everything as it is for
// the next frame; the other results clear the flag, so the request state is entered once per
// connection.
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
    // Both values are stored before the state changes, so that whoever is told of the error state
    // can already read them.
    m_ErrorCode = _ErrorCode;
    m_ErrorValue = _ErrorValue;
    ChangeState<CAutoUpdaterErrorState>(CAutoUpdateStateParams(this, AutoUpdateState::Error));
}

void CAutoUpdater::OnStatePushed(Base::CState* _pState)
{
    const auto* pState = Base::DynamicCast<CAutoUpdaterState>(_pState);
    // The code is stored before the event is raised, so a subscriber that asks the updater sees
    // the same state it was handed. A state of another type counts as None.
    m_StateCode = pState != nullptr ? pState->GetCode() : AutoUpdateState::None;
    m_ResultEvent.Call(m_StateCode);
}

// Accepts ASCII letters, digits, dot, underscore and hyphen, up to MaxFileNameLength:
// "data_1.2.bin" passes, while "a/b", "c:x" and ".." do not. Without separators the name cannot
// lead into another folder.
bool CAutoUpdater::IsSafeFileName(const Base::CString& _strName)
{
    if (_strName.empty() || _strName.size() > MaxFileNameLength || _strName == "." ||
        _strName == "..")
        return false;
    for (char c : _strName)
    {
        // isalnum is undefined for negative values, which a signed char above 0x7F would give; the
        // range test also keeps a locale from admitting further letters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(u < 0x80 && std::isalnum(u) != 0) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

CAutoUpdaterState::~CAutoUpdaterState() = default;

// The parameters must be a CAutoUpdateStateParams. The other methods use m_pUpdater unchecked, so
// this has to run before OnEnter.
bool CAutoUpdaterState::Init(const Base::CStateParams* _pParams)
{
    CState::Init(_pParams);
    const CAutoUpdateStateParams& Params = GetParams<CAutoUpdateStateParams>(_pParams);
    m_pUpdater = Params.m_pUpdater;
    m_Code = Params.m_Code;
    return true;
}

// Names and values pair up by position, so both lists need the same length and order. A failed
// send is only remembered in m_bSent; the next PumpReply turns it into a service error, so no
// state change begins inside OnEnter.
void CAutoUpdaterState::PostForm(std::initializer_list<const char*> _Names,
                                 std::initializer_list<Base::CString> _Values)
{
    Base::CArray<Base::CString> Names;
    Base::CArray<Base::CString> Values;
    for (const char* szName : _Names)
        Names.Add(Base::CString(szName));
    for (const Base::CString& strValue : _Values)
        Values.Add(strValue);
    m_Collector.Reset();
    m_RequestTime = Base::GetTimeInMilliseconds();
    m_bSent = m_pUpdater->GetHttpClient()->SendPost(m_pUpdater->GetServiceManager()->GetPath(), Names, Values);
}

// Takes what the connection has ready and returns at once. Waiting means call again next frame;
// Arrived means GetReply is set, and further calls repeat it without reading. On Failed, SetError
// has already changed the state, so the caller must just return.
CAutoUpdaterState::EReply CAutoUpdaterState::PumpReply()
{
    if (m_Collector.GetReply() != nullptr)
        return EReply::Arrived;
    Base::CHttpClient* pClient = m_pUpdater->GetHttpClient();
    if (!m_bSent || pClient == nullptr)
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return EReply::Failed;
    }
    const uint32_t uLimit = Base::CHttpResponse::MaxHeaderSize + Base::CHttpResponse::MaxBodySize + 2;
    Base::CBuffer& Received = m_Collector.GetReceived();
    // The room left under the limit, never below zero: with 100 bytes missing, at most 100 are
    // read, or MaxBytesPerFrame if that is less.
    const uint32_t uRoom = uLimit - static_cast<uint32_t>(std::min<size_t>(Received.GetSize(), uLimit));
    const uint32_t uCame = pClient->ReceiveReady(Received, std::min(uRoom, CAutoUpdater::MaxBytesPerFrame));
    const bool bClosed = pClient->IsClosedByPeer();
    const uint64_t Elapsed = Base::GetTimeInMilliseconds() - m_RequestTime;
    // Both limits count from the moment of the request, not from the last bytes received:
    // ClientTimeout applies until the first byte, DownloadTimeLimit once something has come. A
    // connection the peer closed is not late, since its reply can still be parsed.
    const bool bLate = Received.IsEmpty() ? Elapsed >= static_cast<uint64_t>(CAutoUpdater::ClientTimeout)
                                            : Elapsed >= static_cast<uint64_t>(CAutoUpdater::DownloadTimeLimit);
    if (bLate && !bClosed)
    {
        m_pUpdater->SetError(CAutoUpdater::TimeoutError, 0);
        return EReply::Failed;
    }
    // More than any reply may hold, or the end of the connection: what came
    // is the reply, and its parse tells what is wrong with it.
    const bool bFinal = bClosed || Received.GetSize() >= uLimit;
    if (Received.IsEmpty() && bClosed)
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return EReply::Failed;
    }
    const uint64_t uParsedBefore = m_Collector.GetBytesParsed();
    const bool bArrived = m_Collector.Collect(uCame != 0, bFinal);
    // Only this call's share is added, because the collector's own count runs on over the whole
    // reply.
    m_pUpdater->CountReplyBytesParsed(m_Collector.GetBytesParsed() - uParsedBefore);
    return bArrived ? EReply::Arrived : EReply::Waiting;
}

// Call only after PumpReply returned Arrived, since the reply is used unchecked. Statuses 200 to
// 299 pass; a 404 becomes a service error with the value 404. False means the error state has been
// entered.
bool CAutoUpdaterState::CheckReply()
{
    if (GetReply()->m_bTimedOut)
    {
        m_pUpdater->SetError(CAutoUpdater::TimeoutError, 0);
        return false;
    }
    if (GetReply()->GetStatusClass() != 2 || GetReply()->HasError())
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError,
                             static_cast<uint32_t>(GetReply()->GetStatusCode()));
        return false;
    }
    return true;
}

void CAutoUpdaterState::ReleaseReply()
{
    // Nothing is left on the connection to drop: the reply was read to its
    // end, or the update is over.
    m_Collector.Reset();
}

CRequestUpdateState::~CRequestUpdateState() = default;

void CRequestUpdateState::OnEnter(Base::CState* _pPreviousState)
{
    CAutoUpdaterState::OnEnter(_pPreviousState);
    PostForm({"Function", "ProductName"},
             {Base::CString("GetVersionInfo"), m_pUpdater->GetServiceManager()->GetProductName()});
}

// Expects the name's CRC in decimal and then the name, or "ERROR" with a number. Every path
// returns true: failures are told through SetError, not through the result.
bool CRequestUpdateState::Update(float _fDeltaTime)
{
    CAutoUpdaterState::Update(_fDeltaTime);
    if (PumpReply() != EReply::Arrived || !CheckReply())
        return true;
    Base::CString strBody;
    if (!GetReply()->ReadBody(strBody, CServiceManager::MaxReplySize))
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return true;
    }
    const Base::CArray<Base::CString> Words = SplitWords(strBody);
    // Upper case makes the comparison ignore case, so "error 7" ends with the value 7. An empty
    // body leaves the word empty and fails the CRC parse below.
    const Base::CString strFirst = Words.GetSize() > 0 ? Words[0].ToUpper() : Base::CString();
    if (strFirst == "ERROR")
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, ParseErrorNumber(Words, 1));
        return true;
    }
    // The reply names the file and gives its name's CRC; a reply that does
    // not match, or a name that is not a plain file name, ends the update.
    const Base::CString strName = Words.GetSize() > 1 ? Words[1] : Base::CString();
    // The parse stands first in the condition, so uCrc is compared only once it has been read. A
    // CRC of 0 is refused even when both sides agree.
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
    // The first five bytes tell an error reply from file content. A shorter body cannot be the
    // word, and the count is tested before the comparison.
    uint8_t Head[5] = {};
    const uint32_t uCount = GetReply()->ReadBodyBytes(Head, sizeof(Head));
    if (uCount == sizeof(Head) && std::memcmp(Head, "ERROR", sizeof(Head)) == 0)
    {
        Base::CString strRest;
        GetReply()->ReadBody(strRest, CServiceManager::MaxReplySize);
        // "ERROR" has already been taken from the body, so the number is word 0 of the rest, not
        // word 1 as in the request state.
        m_pUpdater->SetError(CAutoUpdater::ServiceError, ParseErrorNumber(SplitWords(strRest), 0));
        return true;
    }
    Base::CBuffer Data;
    // The bytes read for the test belong to the file and must go in first. A body of 10000 bytes,
    // with full reads, comes as 5, 4096, 4096 and 1803.
    Data.Append(Head, uCount);
    uint8_t Block[4096];
    for (uint32_t uRead = 0; (uRead = GetReply()->ReadBodyBytes(Block, sizeof(Block))) > 0;)
        Data.Append(Block, uRead);
    // A body that broke off is dropped: no file is written from it.
    if (!GetReply()->IsBodyComplete())
    {
        m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
        return true;
    }
    // A folder gone or a full disk ends the update, not the frame.
    try
    {
        // The file gets the fixed DownloadFileName, not the name from the reply, which only served
        // to ask for it.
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
    // Also runs when an error ends the download, so the reply is given back on that path too.
    ReleaseReply();
    CAutoUpdaterState::OnLeave(_pNextState);
}
} // namespace Engine
