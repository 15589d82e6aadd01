// CNetworkManager starts and stops the platform's network layer and makes the
// sockets of the program's client connections.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "base/Uncopyable.h"

namespace Base
{
class CSocket;

class CNetworkManager : public IUncopyable
{
    BASE_DECLARE_TYPE(CNetworkManager, IUncopyable)
public:
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // A socket for that host and port, not yet connected.
    virtual CSocket* CreateSocket(const CString& _strHost, int32_t _Port) = 0;
    // Deletes the socket unless a reader or writer still uses it; the
    // connection is not closed here.
    virtual void ReleaseSocket(CSocket* _pSocket);
};

class CWin32NetworkManager : public CNetworkManager
{
    BASE_DECLARE_TYPE(CWin32NetworkManager, CNetworkManager)
public:
    ~CWin32NetworkManager() override;
    bool Init() override;
    void Shutdown() override;
    CSocket* CreateSocket(const CString& _strHost, int32_t _Port) override;
};
} // namespace Base
