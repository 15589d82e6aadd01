// A sound device output on a virtual clock: it wants exactly the frames that
// the test's time has made due and keeps everything queued, so tests move
// play cursors by advancing time and read back what was mixed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/AudioOutput.h"

namespace TestSupport
{
class CVirtualAudioOutput : public Platform::DSound::IAudioOutput
{
public:
    // A failing output stands for a machine without a sound device.
    explicit CVirtualAudioOutput(bool _bOpens = true) : m_bOpens(_bOpens) {}

    bool Open(const Platform::DSound::SWaveFormat& _Format) override
    {
        if (!m_bOpens)
            return false;
        m_Format = _Format;
        return true;
    }
    uint32_t GetFramesWanted() override
    {
        const uint64_t Due = uint64_t(std::floor(m_dSeconds * m_Format.m_SamplesPerSec));
        const uint32_t uWanted = uint32_t(Due - m_uFramesMixed);
        m_uFramesMixed = Due;
        return uWanted;
    }
    void Queue(const void* _pData, uint32_t _uBytes) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(_pData);
        m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + _uBytes);
    }

    void Advance(double _dSeconds) { m_dSeconds += _dSeconds; }
    const Platform::DSound::SWaveFormat& GetFormat() const { return m_Format; }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    // The captured mix as 16-bit samples (the format the player sets).
    std::vector<int16_t> GetSamples() const
    {
        std::vector<int16_t> Samples(m_Bytes.size() / 2);
        if (!Samples.empty())
            std::memcpy(Samples.data(), m_Bytes.data(), Samples.size() * 2);
        return Samples;
    }
    void ClearCapture() { m_Bytes.clear(); }

private:
    bool m_bOpens;
    Platform::DSound::SWaveFormat m_Format;
    double m_dSeconds = 0.0;
    uint64_t m_uFramesMixed = 0;
    std::vector<uint8_t> m_Bytes;
};
} // namespace TestSupport
