// What a trail leaves behind a moving object: square samples of one material
// and size, each living a fixed time, with at most a given number at once.
// Everything starts at zero, so a file that omits an entry leaves a trail
// that draws nothing rather than one with undefined values.
#pragma once

#include <cstdint>

#include "base/maths/Vector2.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CTrailData : public IResource
{
    BASE_DECLARE_TYPE(CTrailData, IResource)
public:
    // The most samples a trail may hold. It adds at most one each frame, so
    // this is over a minute of samples at 60 frames a second; every trail
    // made from the data reserves room for its count at once.
    static constexpr uint32_t MostSamples = 4096;

    static CTrailData* Create() { return new CTrailData(); }

    float GetSampleLifeTime() const { return m_fSampleLifeTime; }
    void SetSampleLifeTime(float _fSeconds) { m_fSampleLifeTime = _fSeconds; }
    const CTypedResourceHandle<CMaterial>& GetSampleMaterial() const { return m_SampleMaterial; }
    void SetSampleMaterial(const CTypedResourceHandle<CMaterial>& _Material) { m_SampleMaterial = _Material; }
    uint32_t GetMaxSampleCount() const { return m_uMaxSampleCount; }
    void SetMaxSampleCount(uint32_t _uCount) { m_uMaxSampleCount = _uCount; }
    const CFloat2& GetSampleSize() const { return m_SampleSize; }
    void SetSampleSize(const CFloat2& _Size) { m_SampleSize = _Size; }

    // The shortest time between two samples, so that the oldest has faded
    // when the newest would exceed the count; 0 without samples at all, as
    // such a trail never adds one.
    float GetSampleInterval() const
    {
        return m_uMaxSampleCount != 0 ? m_fSampleLifeTime / static_cast<float>(m_uMaxSampleCount) : 0.0f;
    }

private:
    float m_fSampleLifeTime = 0.0f;
    CTypedResourceHandle<CMaterial> m_SampleMaterial;
    uint32_t m_uMaxSampleCount = 0;
    CFloat2 m_SampleSize;
};
} // namespace Engine
