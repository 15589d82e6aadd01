#include "base/Socket.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Timer.h"

namespace Base
{
namespace
{
// Waits for the handle to become ready for _Events; false on time-out or error.
bool WaitFor(int _Handle, short _Events, int32_t _Milliseconds)
{
    pollfd Entry{};
    Entry.fd = _Handle;
    Entry.events = _Events;
    const uint64_t End =
        GetTimeInMilliseconds() + static_cast<uint64_t>(std::max(_Milliseconds, 0));
    for (;;)
    {
        const uint64_t Now = GetTimeInMilliseconds();
        const int Wait = Now >= End ? 0 : static_cast<int>(End - Now);
        const int Result = poll(&Entry, 1, Wait);
        if (Result > 0)
            return true;
        if (Result == 0 || errno != EINTR)
            return false;
    }
}
} // namespace

uint32_t CSocket::Write(const CBuffer& _Buffer)
{
    const int32_t Sent = Send(_Buffer);
    return Sent < 0 ? 0 : static_cast<uint32_t>(Sent);
}

uint32_t CSocket::Read(CBuffer* _pBuffer, uint32_t /*_uStartPos*/, uint32_t _uSize)
{
    const int32_t Received = Receive(_pBuffer, _uSize);
    return Received < 0 ? 0 : static_cast<uint32_t>(Received);
}

int32_t CSocket::GetWaitTime(int32_t _Timeout) const
{
    if (m_Deadline == 0)
        return _Timeout;
    const uint64_t Now = GetTimeInMilliseconds();
    if (Now >= m_Deadline)
        return -1;
    return static_cast<int32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(std::max(_Timeout, 0)), m_Deadline - Now));
}

CWin32Socket::CWin32Socket(const CString& _strHost, int32_t _Port) : CSocket(_strHost, _Port)
{
}

CWin32Socket::~CWin32Socket() = default;

uint32_t CWin32Socket::GetSize() const
{
    return IsDataAvailable() ? UnknownSize : 0;
}

bool CWin32Socket::IsDataAvailable() const
{
    if (m_Handle < 0)
        return false;
    const int32_t Wait = GetWaitTime(m_Timeout);
    if (Wait < 0)
        return false;
    return WaitFor(m_Handle, POLLIN, Wait);
}

bool CWin32Socket::ConnectTo(const void* _pAddress, uint32_t _uAddressLength, int _Family)
{
    m_Handle = socket(_Family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_Handle < 0)
        return false;
    // Non-blocking only while connecting, so a silent host cannot hold the
    // program longer than the connect time-out.
    const int Flags = fcntl(m_Handle, F_GETFL, 0);
    fcntl(m_Handle, F_SETFL, Flags | O_NONBLOCK);
    bool bConnected =
        connect(m_Handle, static_cast<const sockaddr*>(_pAddress), _uAddressLength) == 0;
    if (!bConnected && errno == EINPROGRESS)
    {
        const int32_t Wait = GetWaitTime(m_ConnectTimeout);
        if (Wait >= 0 && WaitFor(m_Handle, POLLOUT, Wait))
        {
            int Error = 0;
            socklen_t Length = sizeof(Error);
            bConnected =
                getsockopt(m_Handle, SOL_SOCKET, SO_ERROR, &Error, &Length) == 0 && Error == 0;
        }
    }
    if (!bConnected)
    {
        close(m_Handle);
        m_Handle = -1;
        return false;
    }
    fcntl(m_Handle, F_SETFL, Flags & ~O_NONBLOCK);
    // A peer that stops reading cannot block a send for ever.
    timeval SendLimit{};
    SendLimit.tv_sec = m_ConnectTimeout / 1000;
    SendLimit.tv_usec = (m_ConnectTimeout % 1000) * 1000;
    setsockopt(m_Handle, SOL_SOCKET, SO_SNDTIMEO, &SendLimit, sizeof(SendLimit));
    const int NoDelay = 1;
    setsockopt(m_Handle, IPPROTO_TCP, TCP_NODELAY, &NoDelay, sizeof(NoDelay));
    return true;
}

bool CWin32Socket::Connect()
{
    if (m_Handle >= 0 || m_Port <= 0 || m_Port > 65535)
        return false;
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    Hints.ai_protocol = IPPROTO_TCP;
    addrinfo* pResult = nullptr;
    if (getaddrinfo(m_strHost.c_str(), ConvertToString(m_Port).c_str(), &Hints, &pResult) != 0 ||
        pResult == nullptr)
        return false;
    bool bConnected = false;
    for (const addrinfo* pEntry = pResult; pEntry != nullptr && !bConnected;
         pEntry = pEntry->ai_next)
        bConnected = ConnectTo(pEntry->ai_addr, static_cast<uint32_t>(pEntry->ai_addrlen),
                               pEntry->ai_family);
    freeaddrinfo(pResult);
    m_bClosedByPeer = false;
    return bConnected;
}

void CWin32Socket::Close()
{
    if (m_Handle < 0)
        return;
    close(m_Handle);
    m_Handle = -1;
}

int32_t CWin32Socket::Receive(CBuffer* _pBuffer, uint32_t _uSize)
{
    _pBuffer->Resize(_uSize);
    ssize_t Received = -1;
    int Error = EBADF;
    if (m_Handle >= 0)
    {
        do
        {
            Received = recv(m_Handle, _pBuffer->GetData(), _uSize, 0);
        } while (Received < 0 && errno == EINTR);
        Error = errno;
    }
    if (Received < 0)
    {
        _pBuffer->Clear();
        const CString strMessage = "Socket Error #" + ConvertToString(static_cast<int32_t>(Error));
        AssertMsg(false, "sizeRead != SOCKET_ERROR", strMessage.c_str(), "", 0);
        return -1;
    }
    _pBuffer->Resize(static_cast<size_t>(Received));
    if (Received == 0 && _uSize > 0)
        m_bClosedByPeer = true;
    return static_cast<int32_t>(Received);
}

int32_t CWin32Socket::Send(const CBuffer& _Buffer)
{
    if (m_Handle < 0)
        return -1;
    // The platform may take part of the block: repeat until all of it left.
    const uint8_t* pData = _Buffer.GetData();
    size_t Done = 0;
    const size_t Size = _Buffer.GetSize();
    while (Done < Size)
    {
        const ssize_t Sent = send(m_Handle, pData + Done, Size - Done, MSG_NOSIGNAL);
        if (Sent < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        Done += static_cast<size_t>(Sent);
    }
    return static_cast<int32_t>(Done);
}
} // namespace Base
