#include "engine/animation/Trail.h"

#include "engine/render/RenderTarget.h"

namespace Engine
{
CTrail::CTrail(const CTypedResourceHandle<CTrailData>& _Data) : m_Data(_Data)
{
    if (const CTrailData* pData = m_Data.Get())
        m_Samples.Reserve(pData->GetMaxSampleCount());
}

void CTrail::AddSample(const CFloat2& _Position)
{
    // Data not loaded yet has no samples to give.
    const CTrailData* pData = m_Data.Get();
    if (pData == nullptr || m_Samples.GetSize() >= pData->GetMaxSampleCount())
        return;
    if (m_fTimeSinceLastSample < pData->GetSampleInterval())
        return;
    CSample Sample;
    Sample.m_Rect.m_Min = _Position - pData->GetSampleSize() * 0.5f;
    Sample.m_Rect.m_Max = Sample.m_Rect.m_Min + pData->GetSampleSize();
    Sample.m_fLife = pData->GetSampleLifeTime();
    m_Samples.Add(Sample);
    m_fTimeSinceLastSample = 0.0f;
}

void CTrail::Update(float _fDeltaTime)
{
    m_fTimeSinceLastSample += _fDeltaTime;
    size_t uKept = 0;
    for (size_t i = 0; i < m_Samples.GetSize(); ++i)
    {
        CSample& Sample = m_Samples[i];
        Sample.m_fLife -= _fDeltaTime;
        if (Sample.m_fLife > 0.0f)
            m_Samples[uKept++] = Sample;
    }
    while (m_Samples.GetSize() > uKept)
        m_Samples.RemoveAt(m_Samples.GetSize() - 1);
}

void CTrail::Render(CRenderTarget*& _pTarget)
{
    const CTrailData* pData = m_Data.Get();
    if (pData == nullptr)
        return;
    // A data file without a life time would divide by zero: its samples,
    // which die at the next update anyway, are drawn clear.
    const float fLifeTime = pData->GetSampleLifeTime();
    for (const CSample& Sample : m_Samples)
    {
        const float fAlpha = fLifeTime > 0.0f ? Sample.m_fLife / fLifeTime : 0.0f;
        _pTarget->AddQuad(Sample.m_Rect, pData->GetSampleMaterial(), CColor(1.0f, 1.0f, 1.0f, fAlpha));
    }
}
} // namespace Engine
