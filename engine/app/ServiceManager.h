// CServiceManager asks the maker's web service two questions with form posts:
// is it reachable, and is this version up to date. There is no built-in
// service host: an empty host turns the service off, and nothing is sent.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Base
{
class CNetworkManager;
}

namespace Engine
{
class CServiceManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CServiceManager, Base::IUncopyable)
public:
    static constexpr const char* DefaultPath = "games/tyx/services/service.py";
    // The longest reply the updater reads whole: anything longer is refused.
    static constexpr uint32_t MaxReplySize = 4096;
    // The two questions read only the reply's first line, and of a longer
    // line only this much: the rest is dropped unread.
    static constexpr uint32_t MaxLineSize = 4096;
    static constexpr uint32_t Failed = 0xFFFFFFFFu;
    // A call, connecting and the whole reply included, ends at most this long
    // after its time-out.
    static constexpr uint32_t CallMargin = 100;

    // With an empty host the service is off, which is logged here once.
    CServiceManager(Base::CNetworkManager* _pNetworkManager, const Base::CString& _strHost,
                    const Base::CString& _strPath);

    void SetTimeout(uint32_t _Timeout) { m_Timeout = _Timeout; }
    uint32_t GetTimeout() const { return m_Timeout; }
    void SetProductInfo(const Base::CString& _strProductName, const Base::CString& _strVersion);

    // Milliseconds until the reply began when it came in time and said "Pong";
    // Failed otherwise. -1 takes the manager's time-out. Returns within the
    // time-out and CallMargin however slowly the reply comes.
    uint32_t Ping(int32_t _Timeout = -1);
    // False only when the service answered in time that this version is out of date.
    bool IsUpToDate(const Base::CString& _strVersion);

    bool IsEnabled() const { return m_pNetworkManager != nullptr && !m_strHost.empty(); }
    const Base::CString& GetHost() const { return m_strHost; }
    const Base::CString& GetPath() const { return m_strPath; }
    const Base::CString& GetProductName() const { return m_strProductName; }
    const Base::CString& GetVersion() const { return m_strVersion; }
    Base::CNetworkManager* GetNetworkManager() const { return m_pNetworkManager; }

    // The first word of a reply: up to a blank or a line end, CR dropped.
    static Base::CString GetFirstWord(const Base::CString& _strText);

private:
    // Posts the form; true with the reply's first line when a 2xx reply
    // brought it in time (the line ended, or the body did, or MaxLineSize
    // bytes of it came).
    bool Call(int32_t _Timeout, const Base::CArray<Base::CString>& _Names,
              const Base::CArray<Base::CString>& _Values, Base::CString& _strLine,
              int32_t& _Elapsed);

    uint32_t m_Timeout = 200;
    Base::CString m_strHost;
    Base::CString m_strPath;
    Base::CString m_strProductName;
    Base::CString m_strVersion;
    Base::CNetworkManager* m_pNetworkManager = nullptr;
};
} // namespace Engine
