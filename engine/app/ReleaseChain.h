// Teardown as the mirror of start-up: every part that start-up makes brings
// the step that undoes it, and the application's Release runs the chain. A
// step names its stage, which places it in the release order; steps of one
// stage go in the reverse of the order they were added, so whatever a layer
// adds is undone after anything started on top of it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine
{
namespace ReleaseStage
{
// Lower stages are released first.
enum Type : int32_t
{
    // The layers above the engine (GUI, web service, game) let go first,
    // while everything they use still runs.
    Layers = 0,
    // Its tracks hold sounds.
    SoundPlayer = 100,
    // The application announces its release after the sound player.
    GuiCamera = 200,
    // Its texts handle goes before the manager that owns the texts.
    Localizer = 300,
    // Effects and cut-scenes hand their tracks back to the animation player.
    AnimationPlayers = 400,
    // Parts updated by the main actor whose own release comes after it
    // leave the actor tree here.
    LeaveActorTree = 500,
    // The main actor deletes its children with it.
    MainActor = 600,
    // After the auto-updater, whose connection it made.
    NetworkManager = 700,
    DebugDisplay = 800,
    // The targets' draws hold materials: they go before the resources.
    RendererResources = 900,
    ResourceManager = 1000,
    CommandInterpreter = 1100,
    InputManager = 1200,
    DisplayTree = 1300,
    Renderer = 1400,
    // The main window closes with the system.
    System = 1500,
    Initializer = 1600,
    AdsManager = 1700,
};
} // namespace ReleaseStage

class CReleaseChain
{
public:
    using Step = std::function<void()>;

    CReleaseChain() = default;
    CReleaseChain(const CReleaseChain&) = delete;
    CReleaseChain& operator=(const CReleaseChain&) = delete;

    // A step may add further steps while it runs; they join the chain.
    void Add(ReleaseStage::Type _Stage, Step _Step);
    // Runs, and forgets, every step of a stage below _Before, in order.
    void RunBefore(ReleaseStage::Type _Before);
    // Runs and forgets every step: running the chain twice releases once.
    void Run();
    size_t GetStepCount() const { return m_Steps.size(); }

private:
    struct SEntry
    {
        ReleaseStage::Type m_Stage;
        uint64_t m_Sequence;
        Step m_Step;
    };
    void RunWhile(const std::function<bool(ReleaseStage::Type)>& _Condition);

    std::vector<SEntry> m_Steps;
    uint64_t m_NextSequence = 0;
};
} // namespace Engine
