// What a moving object leaves behind: square samples laid along its path,
// one quad of the trail's material each, fading from opaque to clear over
// their life. Samples are spaced so that at most the data's count live at
// once. The game's trails derive from it and feed it their positions.
#pragma once

#include <cstddef>

#include "base/Array.h"
#include "base/Uncopyable.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Vector2.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/data/TrailData.h"

namespace Engine
{
class CTrail : public IRenderable, public Base::IUncopyable
{
    BASE_DECLARE_TYPE2(CTrail, IRenderable, Base::IUncopyable)
public:
    struct CSample
    {
        Maths::CRectangle m_Rect;
        // Seconds left.
        float m_fLife = 0.0f;
    };

    explicit CTrail(const CTypedResourceHandle<CTrailData>& _Data);
    ~CTrail() override = default;

    // A sample centred on the position, unless the trail is full or the last
    // one is too recent.
    void AddSample(const CFloat2& _Position);
    // Ages the samples and drops those whose life is over, oldest first.
    void Update(float _fDeltaTime);
    void Render(CRenderTarget*& _pTarget) override;
    void Clear() { m_Samples.Clear(); }

    size_t GetSampleCount() const { return m_Samples.GetSize(); }
    const CSample& GetSample(size_t _uIndex) const { return m_Samples[_uIndex]; }
    const CTypedResourceHandle<CTrailData>& GetData() const { return m_Data; }

private:
    Base::CArray<CSample> m_Samples;
    CTypedResourceHandle<CTrailData> m_Data;
    float m_fTimeSinceLastSample = 0.0f;
};
} // namespace Engine
