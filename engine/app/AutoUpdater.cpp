#include "engine/app/AutoUpdater.h"

#include <cctype>
#include <cstring>

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/File.h"
#include "base/HttpClient.h"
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

void PostForm(CAutoUpdater* _pUpdater, Base::CHttpResponse& _Reply,
              std::initializer_list<const char*> _Names,
              std::initializer_list<Base::CString> _Values)
{
    Base::CArray<Base::CString> Names;
    Base::CArray<Base::CString> Values;
    for (const char* szName : _Names)
        Names.Add(Base::CString(szName));
    for (const Base::CString& strValue : _Values)
        Values.Add(strValue);
    _pUpdater->GetHttpClient()->Post(_Reply, _pUpdater->GetServiceManager()->GetPath(), Names,
                                     Values);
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
    if (!m_pHttpClient->Connect(m_pServiceManager->GetHost()))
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

bool CAutoUpdaterState::Init(const Base::CStateParams* _pParams)
{
    CState::Init(_pParams);
    const CAutoUpdateStateParams& Params = GetParams<CAutoUpdateStateParams>(_pParams);
    m_pUpdater = Params.m_pUpdater;
    m_Code = Params.m_Code;
    return true;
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
    if (m_pReply == nullptr)
        return;
    m_pReply.reset();
    if (m_pUpdater->GetHttpClient() != nullptr)
        m_pUpdater->GetHttpClient()->DiscardPendingData();
}

CRequestUpdateState::~CRequestUpdateState() = default;

void CRequestUpdateState::OnEnter(Base::CState* _pPreviousState)
{
    CAutoUpdaterState::OnEnter(_pPreviousState);
    m_pReply = std::make_unique<Base::CHttpResponse>();
    PostForm(m_pUpdater, *m_pReply, {"Function", "ProductName"},
             {Base::CString("GetVersionInfo"), m_pUpdater->GetServiceManager()->GetProductName()});
}

bool CRequestUpdateState::Update(float _fDeltaTime)
{
    CAutoUpdaterState::Update(_fDeltaTime);
    if (m_pReply == nullptr || !CheckReply())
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
    m_pReply = std::make_unique<Base::CHttpResponse>();
    PostForm(m_pUpdater, *m_pReply, {"Function", "ProductName", "FileName"},
             {Base::CString("GetFile"), m_pUpdater->GetServiceManager()->GetProductName(),
              m_pUpdater->GetFileName().GetFullFileName()});
    m_bFirstRead = true;
    m_Data.Clear();
}

bool CDownloadUpdateDetailsState::Update(float _fDeltaTime)
{
    CAutoUpdaterState::Update(_fDeltaTime);
    if (m_pReply == nullptr)
        return true;
    if (m_bFirstRead)
    {
        if (!CheckReply())
            return true;
        uint8_t Head[5] = {};
        const uint32_t uCount = m_pReply->ReadBodyBytes(Head, sizeof(Head));
        if (uCount == sizeof(Head) && std::memcmp(Head, "ERROR", sizeof(Head)) == 0)
        {
            Base::CString strRest;
            m_pReply->ReadBody(strRest, CServiceManager::MaxReplySize);
            m_pUpdater->SetError(CAutoUpdater::ServiceError,
                                 ParseErrorNumber(SplitWords(strRest), 0));
            return true;
        }
        m_Data.Append(Head, uCount);
        m_bFirstRead = false;
    }
    if (m_pReply->IsBodyAtEnd())
    {
        // A body that broke off is dropped: no file is written from it.
        if (!m_pReply->IsBodyComplete())
        {
            m_pUpdater->SetError(CAutoUpdater::ServiceError, 0);
            return true;
        }
        Base::CFile File;
        File.OpenForCreation(Base::CFileName::Combine(
            m_pUpdater->GetDownloadFolder(), Base::CFileName(CAutoUpdater::DownloadFileName)));
        File.Write(m_Data);
        File.Close();
        m_pUpdater->ChangeState<CAutoUpdaterFinishedState>(
            CAutoUpdateStateParams(m_pUpdater, AutoUpdateState::Finished));
        return true;
    }
    uint8_t Piece[PieceSize];
    const uint32_t uCount = m_pReply->ReadBodyBytes(Piece, PieceSize);
    m_Data.Append(Piece, uCount);
    return true;
}

void CDownloadUpdateDetailsState::OnLeave(Base::CState* _pNextState)
{
    ReleaseReply();
    CAutoUpdaterState::OnLeave(_pNextState);
}
} // namespace Engine
