// A colour transformation of animations and effects: each component becomes
// multiplier x colour + offset, clamped to 0..1.
#pragma once

#include "base/TypeInfo.h"
#include "base/maths/Color.h"

namespace Base
{
class CColorTransformation
{
    BASE_DECLARE_ROOT_TYPE(CColorTransformation)
public:
    CColorTransformation() : m_Offset(0.0f, 0.0f, 0.0f, 0.0f), m_Multiplier(1.0f, 1.0f, 1.0f, 1.0f)
    {
    }
    virtual ~CColorTransformation() = default;

    void SetOffset(const CColor& _Offset) { m_Offset = _Offset; }
    void SetMultiplier(const CColor& _Multiplier) { m_Multiplier = _Multiplier; }
    const CColor& GetOffset() const { return m_Offset; }
    const CColor& GetMultiplier() const { return m_Multiplier; }

    CColor Transform(const CColor& _Color) const;

private:
    CColor m_Offset;
    CColor m_Multiplier;
};
} // namespace Base
