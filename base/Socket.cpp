/*
 * Runs a TCP client connection over POSIX sockets, with connecting split into steps that never
 * wait for the peer. BeginConnect looks the host up and starts on the first address; PollConnect
 * tests that attempt and moves along the list until one address answers or none is left, and
 * Connect repeats the same test with waits between. Once connected, the handle goes back to
 * blocking mode, and Read and Write reach recv and send through Receive and Send. The handle, the
 * address list and the connection state are shared by all these steps.
 */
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
    // The end is fixed once, so a wait restarted after a signal gets only the time left:
    // interrupted after 150 of 200 ms, it polls for 50 more.
    const uint64_t End =
        GetTimeInMilliseconds() + static_cast<uint64_t>(std::max(_Milliseconds, 0));
    for (;;)
    {
        const uint64_t Now = GetTimeInMilliseconds();
        const int Wait = Now >= End ? 0 : static_cast<int>(End - Now);
        const int Result = poll(&Entry, 1, Wait);
        // Errors and hang-ups also count as ready, so true does not mean success: the caller
        // learns the outcome from the call that follows.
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
    // The stream interface has no error value, so 0 stands for a failure as well as for a closed
    // peer.
    const int32_t Received = Receive(_pBuffer, _uSize);
    return Received < 0 ? 0 : static_cast<uint32_t>(Received);
}

int32_t CSocket::GetWaitTime(int32_t _Timeout) const
{
    if (m_Deadline == 0)
        return _Timeout;
    const uint64_t Now = GetTimeInMilliseconds();
    // -1 differs from 0: past the deadline callers give up, while 0 still allows one immediate
    // test.
    if (Now >= m_Deadline)
        return -1;
    // With a time-out of 200 and a deadline 50 ms away, the result is 50.
    return static_cast<int32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(std::max(_Timeout, 0)), m_Deadline - Now));
}

CWin32Socket::CWin32Socket(const CString& _strHost, int32_t _Port) : CSocket(_strHost, _Port)
{
}

CWin32Socket::~CWin32Socket()
{
    // A connection still being made is the socket's own: no owner has it yet.
    if (m_Connection == EConnection::Pending)
        DropAttempt();
    FreeAddresses();
}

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
    // The end of the connection is readable too, so true may be followed by a Receive that returns
    // 0.
    return WaitFor(m_Handle, POLLIN, Wait);
}

CWin32Socket::EConnection CWin32Socket::StartNextAttempt()
{
    for (auto* pEntry = static_cast<const addrinfo*>(m_pNextAddress); pEntry != nullptr; pEntry = pEntry->ai_next)
    {
        // Moved on before the attempt, so whatever its outcome the next call resumes with the
        // following address.
        m_pNextAddress = pEntry->ai_next;
        m_Handle = socket(pEntry->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (m_Handle < 0)
            continue;
        // Non-blocking only while connecting: a silent host holds no one.
        m_BlockingFlags = fcntl(m_Handle, F_GETFL, 0);
        fcntl(m_Handle, F_SETFL, m_BlockingFlags | O_NONBLOCK);
        m_AttemptStart = GetTimeInMilliseconds();
        if (connect(m_Handle, pEntry->ai_addr, pEntry->ai_addrlen) == 0)
        {
            FinishConnect();
            return EConnection::Connected;
        }
        // The usual result for a non-blocking connect: the handle turns writable once the attempt
        // is decided, which PollConnect tests.
        if (errno == EINPROGRESS)
            return EConnection::Pending;
        DropAttempt();
    }
    FreeAddresses();
    return EConnection::Failed;
}

void CWin32Socket::FinishConnect()
{
    FreeAddresses();
    // Receive and Send rely on a blocking handle, so the mode used for connecting is undone here.
    fcntl(m_Handle, F_SETFL, m_BlockingFlags & ~O_NONBLOCK);
    // A peer that stops reading cannot block a send for ever.
    timeval SendLimit{};
    // Splits milliseconds into seconds and microseconds: 2500 gives 2 s and 500000 us.
    SendLimit.tv_sec = m_ConnectTimeout / 1000;
    SendLimit.tv_usec = (m_ConnectTimeout % 1000) * 1000;
    setsockopt(m_Handle, SOL_SOCKET, SO_SNDTIMEO, &SendLimit, sizeof(SendLimit));
    const int NoDelay = 1;
    setsockopt(m_Handle, IPPROTO_TCP, TCP_NODELAY, &NoDelay, sizeof(NoDelay));
}

void CWin32Socket::DropAttempt()
{
    if (m_Handle >= 0)
        close(m_Handle);
    m_Handle = -1;
}

void CWin32Socket::FreeAddresses()
{
    if (m_pAddresses != nullptr)
        freeaddrinfo(static_cast<addrinfo*>(m_pAddresses));
    m_pAddresses = nullptr;
    m_pNextAddress = nullptr;
}

int32_t CWin32Socket::GetAttemptWait() const
{
    const uint64_t Elapsed = GetTimeInMilliseconds() - m_AttemptStart;
    const uint64_t Limit = static_cast<uint64_t>(std::max(m_ConnectTimeout, 0));
    if (Elapsed >= Limit)
        return -1;
    // The attempt's remaining time is cut again by the deadline, so whichever ends first decides.
    return GetWaitTime(static_cast<int32_t>(Limit - Elapsed));
}

bool CWin32Socket::BeginConnect()
{
    // Refused while a handle or address list is held, which a second lookup would overwrite; Close
    // frees both.
    if (m_Handle >= 0 || m_pAddresses != nullptr || m_Port <= 0 || m_Port > 65535)
        return false;
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    Hints.ai_protocol = IPPROTO_TCP;
    addrinfo* pResult = nullptr;
    m_bClosedByPeer = false;
    if (getaddrinfo(m_strHost.c_str(), ConvertToString(m_Port).c_str(), &Hints, &pResult) != 0 ||
        pResult == nullptr)
    {
        m_Connection = EConnection::Failed;
        return false;
    }
    m_pAddresses = pResult;
    m_pNextAddress = pResult;
    m_Connection = StartNextAttempt();
    return m_Connection != EConnection::Failed;
}

CWin32Socket::EConnection CWin32Socket::PollConnect()
{
    while (m_Connection == EConnection::Pending)
    {
        if (!WaitFor(m_Handle, POLLOUT, 0))
        {
            // Still undecided and within its limits: the caller asks again later. Only -1 falls
            // through to drop the attempt.
            if (GetAttemptWait() >= 0)
                return m_Connection;
        }
        else
        {
            int Error = 0;
            socklen_t Length = sizeof(Error);
            // A refused connection also reports as writable; the socket's pending error tells the
            // two apart.
            if (getsockopt(m_Handle, SOL_SOCKET, SO_ERROR, &Error, &Length) == 0 && Error == 0)
            {
                FinishConnect();
                m_Connection = EConnection::Connected;
                return m_Connection;
            }
        }
        // Refused or silent for too long: the next address, if any.
        DropAttempt();
        m_Connection = StartNextAttempt();
    }
    return m_Connection;
}

bool CWin32Socket::Connect()
{
    if (!BeginConnect())
        return false;
    // Sleeps until the attempt is decided or its time is up; the next PollConnect then judges it.
    // An expired wait of -1 becomes 0, a mere test.
    while (PollConnect() == EConnection::Pending)
        WaitFor(m_Handle, POLLOUT, std::max(GetAttemptWait(), 0));
    return m_Connection == EConnection::Connected;
}

void CWin32Socket::Close()
{
    FreeAddresses();
    // Leaves Pending, so a later PollConnect returns at once instead of testing a closed handle.
    m_Connection = EConnection::Failed;
    DropAttempt();
}

int32_t CWin32Socket::Receive(CBuffer* _pBuffer, uint32_t _uSize)
{
    // Sized for the full request first, as recv writes straight into it, then cut to the count
    // received.
    _pBuffer->Resize(_uSize);
    ssize_t Received = -1;
    // Without a handle recv is skipped, and this error reports the socket as closed.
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
        // A reset or broken connection brings nothing more, as a closed one.
        if (Error != EAGAIN && Error != EWOULDBLOCK)
            m_bClosedByPeer = true;
        const CString strMessage = "Socket Error #" + ConvertToString(static_cast<int32_t>(Error));
        AssertMsg(false, "sizeRead != SOCKET_ERROR", strMessage.c_str(), "", 0);
        return -1;
    }
    _pBuffer->Resize(static_cast<size_t>(Received));
    // A request for 0 bytes also yields 0, which says nothing about the peer.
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
        // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t Sent = send(m_Handle, pData + Done, Size - Done, MSG_NOSIGNAL);
        if (Sent < 0)
        {
            if (errno == EINTR)
                continue;
            // Also reached when the send limit set in FinishConnect expires; bytes already taken
            // are not reported.
            return -1;
        }
        Done += static_cast<size_t>(Sent);
    }
    return static_cast<int32_t>(Done);
}
} // namespace Base
