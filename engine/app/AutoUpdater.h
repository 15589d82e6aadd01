// CAutoUpdater asks the web service which master file is current and
// downloads it. Nothing in the game starts it. Built all the same, it keeps
// the download bounded, writes it to the user folder only once it is
// complete, and nothing reads the file it writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "base/Actor.h"
#include "base/Buffer.h"
#include "base/DirName.h"
#include "base/Event.h"
#include "base/FileName.h"
#include "base/State.h"
#include "engine/app/ReplyCollector.h"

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
    // The most of a reply taken in one frame: reading never waits, and the
    // copy stays short.
    static constexpr uint32_t MaxBytesPerFrame = 256u << 10;
    static constexpr uint32_t TimeoutError = 10060;
    static constexpr uint32_t ServiceError = 503;
    // The download could not be written; the value is the system's error
    // number.
    static constexpr uint32_t WriteError = 29;
    static constexpr uint32_t MaxFileNameLength = 128;
    // How long the service may take to accept the connection.
    static constexpr int32_t ConnectTimeLimit = 5000;

    CAutoUpdater();
    ~CAutoUpdater() override;

    virtual void SubscribeResult(ResultEvent::Subscriber* _pSubscriber);
    virtual void UnsubscribeResult(ResultEvent::Subscriber* _pSubscriber);

    // Nothing when already active. The connection is made over the next
    // frames, tested without waiting; a failed one leaves the updater active
    // without a state or a client.
    void Start(CServiceManager* _pServiceManager);
    bool Update(float _fDeltaTime) override;
    bool IsConnecting() const { return m_bConnecting; }
    // For a start that follows; 0 or less keeps the limit.
    void SetConnectTimeLimit(int32_t _Milliseconds)
    {
        if (_Milliseconds > 0)
            m_ConnectTimeLimit = _Milliseconds;
    }
    void SetError(uint32_t _ErrorCode, uint32_t _ErrorValue);

    const Base::CFileName& GetFileName() const { return m_FileName; }
    void SetFileName(const Base::CFileName& _FileName) { m_FileName = _FileName; }
    Base::CHttpClient* GetHttpClient() const { return m_pHttpClient.get(); }
    CServiceManager* GetServiceManager() const { return m_pServiceManager; }
    // How many bytes of replies the states have parsed, for tests.
    uint64_t GetReplyBytesParsed() const { return m_uReplyBytesParsed; }
    void CountReplyBytesParsed(size_t _uBytes) { m_uReplyBytesParsed += _uBytes; }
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
    void PollConnection();

    ResultEvent m_ResultEvent;
    CServiceManager* m_pServiceManager = nullptr;
    int32_t m_StateCode = AutoUpdateState::None;
    Base::CFileName m_FileName;
    std::unique_ptr<Base::CHttpClient> m_pHttpClient;
    uint32_t m_ErrorCode = 0;
    uint32_t m_ErrorValue = 0;
    Base::CDirName m_DownloadFolder;
    int32_t m_ConnectTimeLimit = ConnectTimeLimit;
    bool m_bConnecting = false;
    uint64_t m_uReplyBytesParsed = 0;
};

// The states that talk to the service send a request and then, frame by
// frame, take only what has arrived: no frame waits on the network. The reply
// is read once it is all there, from memory.
class CAutoUpdaterState : public Base::CState
{
    BASE_DECLARE_TYPE(CAutoUpdaterState, Base::CState)
public:
    ~CAutoUpdaterState() override;
    bool Init(const Base::CStateParams* _pParams) override;
    int32_t GetCode() const { return m_Code; }

protected:
    enum class EReply
    {
        Waiting,
        // m_pReply holds the parsed reply, complete or as far as it came.
        Arrived,
        // The error is recorded (the state has changed).
        Failed,
    };

    // Sends the form; a request that cannot be sent is an error at the next
    // frame.
    void PostForm(std::initializer_list<const char*> _Names, std::initializer_list<Base::CString> _Values);
    // Takes what arrived this frame and tells whether the reply is there.
    EReply PumpReply();
    // False after recording the error of a reply that came late, malformed
    // or with a status outside the 200s.
    bool CheckReply();
    void ReleaseReply();

    // The reply, once PumpReply has said it arrived.
    Base::CHttpResponse* GetReply() const { return m_Collector.GetReply(); }

    CAutoUpdater* m_pUpdater = nullptr;
    int32_t m_Code = 0;

private:
    bool m_bSent = false;
    uint64_t m_RequestTime = 0;
    CReplyCollector m_Collector;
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

// Downloads that file, what has arrived each frame.
class CDownloadUpdateDetailsState : public CAutoUpdaterState
{
    BASE_DECLARE_TYPE(CDownloadUpdateDetailsState, CAutoUpdaterState)
public:
    ~CDownloadUpdateDetailsState() override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;
};
} // namespace Engine
