/*
 * Asks a web service by form post whether it answers and whether a given version is current. Ping
 * and IsUpToDate each fill a name array and a value array in step and hand them to Call, which
 * opens a client of its own, checks the reply and keeps its first line. GetFirstWord then picks
 * out the word that decides. A failed call gives Failed from Ping but true from IsUpToDate.
 */
#include "engine/app/ServiceManager.h"

#include <algorithm>

#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/Timer.h"

namespace Engine
{
CServiceManager::CServiceManager(Base::CNetworkManager* _pNetworkManager,
                                 const Base::CString& _strHost, const Base::CString& _strPath)
    : m_strHost(_strHost), m_strPath(_strPath), m_pNetworkManager(_pNetworkManager)
{
    if (!IsEnabled())
        Base::CLogger::GetInstance().Log("Web service is off: no service host is set",
                                         Base::LogLevel::Information);
}

void CServiceManager::SetProductInfo(const Base::CString& _strProductName,
                                     const Base::CString& _strVersion)
{
    m_strProductName = _strProductName;
    m_strVersion = _strVersion;
}

Base::CString CServiceManager::GetFirstWord(const Base::CString& _strText)
{
    Base::CString strWord;
    for (char c : _strText)
    {
        // A blank at the very start ends the word at once, so " Pong" gives an empty word.
        if (c == ' ' || c == '\n')
            break;
        if (c != '\r')
            strWord += c;
    }
    return strWord;
}

namespace
{
bool ReadFirstLine(Base::CHttpResponse& _Response, Base::CString& _strLine)
{
    _strLine.clear();
    uint8_t c = 0;
    // The size test comes first, so a full line costs no further read. The return after the loop
    // accepts such a line, but refuses a body cut short before its line ended.
    while (_strLine.size() < CServiceManager::MaxLineSize && _Response.ReadBodyBytes(&c, 1) == 1)
    {
        if (c == '\n')
            return true;
        _strLine += static_cast<char>(c);
    }
    return _strLine.size() == CServiceManager::MaxLineSize || _Response.IsBodyComplete();
}
} // namespace

bool CServiceManager::Call(int32_t _Timeout, const Base::CArray<Base::CString>& _Names,
                           const Base::CArray<Base::CString>& _Values, Base::CString& _strLine,
                           int32_t& _Elapsed)
{
    if (!IsEnabled())
        return false;
    Base::CHttpClient Client(m_pNetworkManager);
    // With a time-out of 200 the deadline below falls 300 ms from now; a negative time-out counts
    // as 0 there.
    Client.SetTimeout(_Timeout);
    // A reply dripping in byte by byte would otherwise hold the caller for
    // the client's whole reply limit.
    Client.SetDeadline(Base::GetTimeInMilliseconds() + static_cast<uint64_t>(std::max(_Timeout, 0)) + CallMargin);
    Client.SetUserAgent(m_strProductName, m_strVersion);
    if (!Client.Connect(m_strHost))
        return false;
    Base::CHttpResponse Response;
    Client.Post(Response, m_strPath, _Names, _Values);
    _Elapsed = Response.m_ElapsedTime;
    if (Response.m_bTimedOut || Response.HasError() || Response.GetStatusClass() != 2)
        return false;
    return ReadFirstLine(Response, _strLine);
}

uint32_t CServiceManager::Ping(int32_t _Timeout)
{
    Base::CArray<Base::CString> Names;
    Base::CArray<Base::CString> Values;
    Names.Add("Function");
    Values.Add("Ping");
    Base::CString strLine;
    int32_t Elapsed = 0;
    const int32_t Timeout = _Timeout == -1 ? static_cast<int32_t>(m_Timeout) : _Timeout;
    // The cast below would turn a negative time into a huge one, so it counts as a failure.
    if (!Call(Timeout, Names, Values, strLine, Elapsed) || GetFirstWord(strLine) != "Pong" ||
        Elapsed < 0)
        return Failed;
    return static_cast<uint32_t>(Elapsed);
}

bool CServiceManager::IsUpToDate(const Base::CString& _strVersion)
{
    Base::CArray<Base::CString> Names;
    Base::CArray<Base::CString> Values;
    Names.Add("Function");
    Values.Add("IsUpToDate");
    Names.Add("Version");
    Values.Add(_strVersion);
    Names.Add("ProductName");
    Values.Add(m_strProductName);
    Base::CString strLine;
    int32_t Elapsed = 0;
    if (!Call(static_cast<int32_t>(m_Timeout), Names, Values, strLine, Elapsed))
        return true;
    // A line "false\r" gives "false", then "FALSE", so the answer is false; an empty or unknown
    // word counts as up to date.
    return GetFirstWord(strLine).ToUpper() != "FALSE";
}
} // namespace Engine
