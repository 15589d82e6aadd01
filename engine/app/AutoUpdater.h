// CAutoUpdater asks the web service which master file is current and
// downloads it. Nothing in the game starts it. Built all the same, it keeps
// the download bounded, writes it to the user folder only once it is
// complete, and nothing reads the file it writes.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Actor.h"
#include "base/Buffer.h"
#include "base/DirName.h"
#include "base/Event.h"
#include "base/FileName.h"
#include "base/State.h"

namespace Base
{
class CHttpClient;
class CHttpResponse;
} // namespace Base

namespace Engine
{
class CServiceManager;
class CAutoUpdater;

namespace AutoUpdateState
{
enum Code : int32_t
{
    None = 0,
    Error = 1,
    Request = 2,
    Download = 3,
    // The file was written: nothing more happens.
    Finished = 4,
};
} // namespace AutoUpdateState

class CAutoUpdateStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CAutoUpdateStateParams, Base::CStateParams)
public:
    CAutoUpdateStateParams(CAutoUpdater* _pUpdater, int32_t _Code)
        : m_pUpdater(_pUpdater), m_Code(_Code)
    {
    }
    CAutoUpdater* m_pUpdater = nullptr;
    int32_t m_Code = 0;
};

class CAutoUpdater : public Base::CActor
{
    BASE_DECLARE_TYPE(CAutoUpdater, Base::CActor)
public:
    using ResultEvent = Base::CEvent<void(int32_t)>;

    static constexpr const char* DownloadFileName = "downloaded.bhsmasterfile";
    static constexpr int32_t ClientTimeout = 500;
    // A download may take this long from the request to its last byte.
    static constexpr int32_t DownloadTimeLimit = 600000;
    static constexpr uint32_t TimeoutError = 10060;
    static constexpr uint32_t ServiceError = 503;
    static constexpr uint32_t MaxFileNameLength = 128;

    CAutoUpdater();
    ~CAutoUpdater() override;

    virtual void SubscribeResult(ResultEvent::Subscriber* _pSubscriber);
    virtual void UnsubscribeResult(ResultEvent::Subscriber* _pSubscriber);

    // Nothing when already active. A failed connection leaves the updater
    // active without a state.
    void Start(CServiceManager* _pServiceManager);
    void SetError(uint32_t _ErrorCode, uint32_t _ErrorValue);

    const Base::CFileName& GetFileName() const { return m_FileName; }
    void SetFileName(const Base::CFileName& _FileName) { m_FileName = _FileName; }
    Base::CHttpClient* GetHttpClient() const { return m_pHttpClient.get(); }
    CServiceManager* GetServiceManager() const { return m_pServiceManager; }
    int32_t GetStateCode() const { return m_StateCode; }
    uint32_t GetErrorCode() const { return m_ErrorCode; }
    uint32_t GetErrorValue() const { return m_ErrorValue; }
    // Where the download goes; the application's user folder unless set.
    void SetDownloadFolder(const Base::CDirName& _Folder) { m_DownloadFolder = _Folder; }
    const Base::CDirName& GetDownloadFolder() const { return m_DownloadFolder; }

    // A name the service may give: letters, digits, '.', '_' and '-', not
    // "." or "..", at most MaxFileNameLength bytes.
    static bool IsSafeFileName(const Base::CString& _strName);

protected:
    void OnStatePushed(Base::CState* _pState) override;

private:
    ResultEvent m_ResultEvent;
    CServiceManager* m_pServiceManager = nullptr;
    int32_t m_StateCode = AutoUpdateState::None;
    Base::CFileName m_FileName;
    std::unique_ptr<Base::CHttpClient> m_pHttpClient;
    uint32_t m_ErrorCode = 0;
    uint32_t m_ErrorValue = 0;
    Base::CDirName m_DownloadFolder;
};

class CAutoUpdaterState : public Base::CState
{
    BASE_DECLARE_TYPE(CAutoUpdaterState, Base::CState)
public:
    bool Init(const Base::CStateParams* _pParams) override;
    int32_t GetCode() const { return m_Code; }

protected:
    // False after recording the error of a reply that came late, malformed
    // or with a status outside the 200s.
    bool CheckReply();
    // Drops the reply, then what is left of it on the connection.
    void ReleaseReply();

    CAutoUpdater* m_pUpdater = nullptr;
    int32_t m_Code = 0;
    std::unique_ptr<Base::CHttpResponse> m_pReply;
};

class CAutoUpdaterErrorState : public CAutoUpdaterState
{
    BASE_DECLARE_TYPE(CAutoUpdaterErrorState, CAutoUpdaterState)
};

class CAutoUpdaterFinishedState : public CAutoUpdaterState
{
    BASE_DECLARE_TYPE(CAutoUpdaterFinishedState, CAutoUpdaterState)
};

// Asks which master file is current.
class CRequestUpdateState : public CAutoUpdaterState
{
    BASE_DECLARE_TYPE(CRequestUpdateState, CAutoUpdaterState)
public:
    ~CRequestUpdateState() override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;
};

// Downloads that file, a piece per frame.
class CDownloadUpdateDetailsState : public CAutoUpdaterState
{
    BASE_DECLARE_TYPE(CDownloadUpdateDetailsState, CAutoUpdaterState)
public:
    static constexpr uint32_t PieceSize = 1024;

    ~CDownloadUpdateDetailsState() override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;

private:
    bool m_bFirstRead = true;
    Base::CBuffer m_Data;
};
} // namespace Engine
