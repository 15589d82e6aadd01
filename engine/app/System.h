// The engine's view of the operating system: it creates the main window, the
// renderer, the input manager and the network manager, and answers the
// desktop size, the user's data folder and language; it shows and hides the
// pointer and opens web addresses. The application owns it and deletes it last.
#pragma once

#include <cstdint>

#include "base/DirName.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "base/maths/Vector2.h"
#include "engine/app/Language.h"

namespace Base
{
class CNetworkManager;
} // namespace Base

namespace Engine
{
class CInputManager;
class CRenderer;
class CSysConsole;

class CSystem : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CSystem, Base::IUncopyable)
public:
    CSystem() = default;
    // Deletes the console.
    ~CSystem() override;

    virtual CSysConsole* CreateConsole() = 0;
    // The client area has the given size.
    virtual void CreateMainWindow(const Base::CString& _strTitle, int32_t _X, int32_t _Y,
                                  int32_t _Width, int32_t _Height) = 0;
    virtual CRenderer* CreateRenderer(const Maths::C2DVector<uint32_t>& _LogicalSize,
                                      const Maths::C2DVector<uint32_t>& _BackBufferSize,
                                      bool _bFullScreen) = 0;
    // Deletes the renderer and clears the member.
    virtual void DestroyRenderer(CRenderer*& _pRenderer) = 0;
    virtual CInputManager* CreateInputManager() = 0;
    virtual Base::CNetworkManager* CreateNetworkManager() = 0;
    virtual int32_t GetDesktopWidth() = 0;
    virtual int32_t GetDesktopHeight() = 0;
    // The user's own application-data folder.
    virtual Base::CDirName GetUserFolder() = 0;
    virtual void ShowSystemCursor() = 0;
    virtual void HideSystemCursor() = 0;
    virtual Language::Type GetOSLanguage() = 0;
    virtual void OpenURL(const Base::CString& _strURL) = 0;
    // True when the name selects OpenGL.
    virtual bool SelectRenderer(const Base::CString& _strName) = 0;

    CSysConsole* GetConsole() const { return m_pConsole; }

protected:
    CSysConsole* m_pConsole = nullptr;
};
} // namespace Engine
