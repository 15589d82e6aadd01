// A named constant of a compiled shader program: the first constant
// register it occupies. Programs keep their parameters reference counted.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"

namespace Platform::Cg
{
struct CParameter;
}

namespace Engine
{
class CShaderParameter : public Base::IManaged
{
public:
    explicit CShaderParameter(int32_t _RegisterIndex = 0) : m_RegisterIndex(_RegisterIndex) {}
    virtual ~CShaderParameter() = default;

    int32_t GetRegisterIndex() const { return m_RegisterIndex; }

protected:
    int32_t m_RegisterIndex;
};

class CCgShaderParameter : public CShaderParameter
{
public:
    CCgShaderParameter(Platform::Cg::CParameter* _pParameter, int32_t _RegisterIndex)
        : CShaderParameter(_RegisterIndex), m_Parameter(_pParameter)
    {
    }

    Platform::Cg::CParameter* GetParameter() const { return m_Parameter; }

private:
    Platform::Cg::CParameter* m_Parameter;
};
} // namespace Engine
