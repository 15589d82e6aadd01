#include "base/NetworkManager.h"

#include "base/Socket.h"

namespace Base
{
void CNetworkManager::ReleaseSocket(CSocket* _pSocket)
{
    if (_pSocket == nullptr || _pSocket->IsStillUsed())
        return;
    delete _pSocket;
}

CWin32NetworkManager::~CWin32NetworkManager()
{
    Shutdown();
}

// POSIX sockets need no start-up: sends never raise SIGPIPE (MSG_NOSIGNAL).
bool CWin32NetworkManager::Init()
{
    return true;
}

void CWin32NetworkManager::Shutdown()
{
}

CSocket* CWin32NetworkManager::CreateSocket(const CString& _strHost, int32_t _Port)
{
    return new CWin32Socket(_strHost, _Port);
}
} // namespace Base
