// A sound player that makes no sound: its tracks are admitted, counted and
// stopped as real ones are, and it keeps the names of the sounds it was
// asked to play, in order.
#pragma once

#include <string>
#include <vector>

#include "base/StreamReader.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"

namespace ActorTest
{
class CQuietTrack : public Engine::CSoundTrack
{
public:
    CQuietTrack(const Engine::CTypedResourceHandle<Engine::CSound>& _Sound, Engine::CSoundPlayer* _pPlayer)
        : Engine::CSoundTrack(_Sound, Base::CStreamReader(), _pPlayer)
    {
    }
    void Start() override {}
    void Pause() override {}
    void StopOutput() override {}
    void OnSoundReady() override {}
    void SetOutputVolume(float /*_fLevel*/) override {}
    void ApplyPitch() override {}
};

class CQuietSoundPlayer : public Engine::CSoundPlayer
{
public:
    Engine::CSoundTrack* CreateTrack(const Engine::CTypedResourceHandle<Engine::CSound>& _Sound) override
    {
        m_Asked.push_back(_Sound->GetName());
        return new CQuietTrack(_Sound, this);
    }
    // The sounds of the tracks playing now, in the player's order.
    std::vector<std::string> GetPlaying() const
    {
        std::vector<std::string> Names;
        for (uint32_t i = 0; i < GetTrackCount(); ++i)
            if (!GetTrack(i)->IsStopped())
                Names.push_back(GetTrack(i)->GetSound()->GetName());
        return Names;
    }

    std::vector<std::string> m_Asked;
};
} // namespace ActorTest
