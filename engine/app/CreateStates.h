// The engine's own start-up steps. Each creates or starts one subsystem into
// the application member its parameter block points at, and brings the step
// that releases it at its stage; the ids are shared with the game layer's
// steps and each is unique.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/InitAction.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/Script.h"

namespace Engine
{
namespace InitActionID
{
enum Type : int32_t
{
    AnimationPlayer = 0,
    CommandInterpreter = 1,
    DebugDisplay = 2,
    InputManager = 3,
    Localizer = 4,
    MainWindow = 5,
    Renderer = 6,
    ResourceManager = 7,
    SoundPlayer = 8,
    System = 9,
    DefaultShaders = 10,
    NetworkManager = 11,
    RtcPlayer = 12,
    VfxManager = 13,
    Last = 14,
    // The game layer's steps start here.
    FirstGameAction = 15,
};
} // namespace InitActionID

// Creates the system first of all, with its console and renderer choice; the
// user's data folder for this application is made and "event.log" goes there.
class CCreateSystemState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateSystemState, CInitAction)
public:
    // Under the user's data folder.
    static constexpr const char* StudioFolder = "Brackwell Studio";
    static constexpr const char* LogFileName = "event.log";

    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 4; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::System; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Opens the main window at the application's position and requested size.
class CCreateMainWindowState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateMainWindowState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::MainWindow; }
};

// Creates the main window's input manager; the application listens to its
// mouse, keyboard and focus events.
class CCreateInputManagerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateInputManagerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 4; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::InputManager; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Has the system make the renderer for the main window, then the
// application's scene and GUI targets on it; hides the system pointer, which
// the game draws itself.
class CCreateRendererState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateRendererState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::Renderer; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Starts the resource manager the application created; a manager that fails
// to start keeps this step on top, and it is tried again every frame.
class CCreateResourceManagerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateResourceManagerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::ResourceManager; }
};

// The step that makes the default shaders through the renderer's shader
// manager for the stages the renderer uses. Shader use is switched off, so
// it completes at once, logging nothing; the two script handles hold the
// default sources when a stage is on.
class CCreateDefaultShadersState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateDefaultShadersState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::DefaultShaders; }

private:
    CTypedResourceHandle<CScript> m_VertexShaderSource;
    CTypedResourceHandle<CScript> m_PixelShaderSource;
};

// Creates the command interpreter under the main actor, which owns it; its
// queues are released after the resource manager, so it leaves the tree
// before the main actor goes.
class CCreateCommandInterpreterState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateCommandInterpreterState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 2; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::CommandInterpreter; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Creates the debug display; one that fails to start is reported and kept,
// and so is one already in place. The application releases it with its own
// parts, whoever made it.
class CCreateDebugDisplayState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateDebugDisplayState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 2; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::DebugDisplay; }
};

// Creates the animation player under the main actor with the engine's
// message handlers, before any animation loads.
class CCreateAnimationPlayerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateAnimationPlayerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::AnimationPlayer; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Creates the cut-scene player under the main actor.
class CCreateRtcPlayerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateRtcPlayerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::RtcPlayer; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Creates the effect manager under the main actor.
class CCreateVfxManagerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateVfxManagerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::VfxManager; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Creates the localizer before any texts exist, with the command line's
// forced language; the game's scripts load the texts later.
class CCreateLocalizerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateLocalizerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::Localizer; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Has the application create its sound player under the main actor, which
// owns it; without one the program goes on silent.
class CCreateSoundPlayerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateSoundPlayerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 3; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::SoundPlayer; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Queued by the game layer: has the system make the network manager and
// starts it.
class CCreateNetworkManagerState : public CInitAction
{
    BASE_DECLARE_TYPE(CCreateNetworkManagerState, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 1; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::NetworkManager; }

protected:
    void AddReleaseSteps(CReleaseChain& _Chain) override;
};

// Runs after every other step: the main actor becomes the root of the update.
class CLastInitAction : public CInitAction
{
    BASE_DECLARE_TYPE(CLastInitAction, CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 0; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::Last; }
};
} // namespace Engine
