// The one application object. Resource handles and loaders reach the
// resource manager through it; the frame loop, init actions and the rest of
// the framework build on this class.
#pragma once

#include "base/Uncopyable.h"

namespace Engine
{
class CAnimationPlayer;
class CRenderer;
class CResourceManager;

class CApplication : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CApplication, Base::IUncopyable)
public:
    // The newest application becomes the one GetApplication returns, until
    // it is destroyed.
    CApplication();
    virtual ~CApplication();

    CResourceManager* GetResourceManager() const { return m_pResourceManager; }
    // Null until the renderer's init action has run.
    CRenderer* GetRenderer() const { return m_pRenderer; }
    CAnimationPlayer* GetAnimationPlayer() const { return m_pAnimationPlayer; }

protected:
    // Created and deleted by the application's start and release.
    CResourceManager* m_pResourceManager = nullptr;
    CRenderer* m_pRenderer = nullptr;
    CAnimationPlayer* m_pAnimationPlayer = nullptr;

private:
    CApplication* m_pPrevious = nullptr;
};

// Null while no application exists.
CApplication* GetApplication();
} // namespace Engine
