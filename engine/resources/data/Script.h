// Script and shader texts as resources: the whole text of a file, kept byte
// for byte. CTypedScript<0> holds source text to compile, CTypedScript<1> an
// already compiled object; shader files are held as one or the other.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/resources/Resource.h"

namespace Engine
{
class CScript : public IResource
{
    BASE_DECLARE_TYPE(CScript, IResource)
public:
    // True once the script has any text.
    virtual bool IsValid() const { return !m_strContent.empty(); }

    // Empty for the game's scripts, whose programs then start at "main".
    const Base::CString& GetEntryPoint() const { return m_strEntryPoint; }
    void SetEntryPoint(const Base::CString& _strEntryPoint) { m_strEntryPoint = _strEntryPoint; }

    const Base::CString& GetContent() const { return m_strContent; }
    void SetContent(const Base::CString& _strContent) { m_strContent = _strContent; }

private:
    Base::CString m_strEntryPoint;
    Base::CString m_strContent;
};

namespace ScriptForm
{
constexpr uint32_t Source = 0;
constexpr uint32_t Object = 1;
} // namespace ScriptForm

template <uint32_t N>
class CTypedScript : public CScript
{
    BASE_DECLARE_TYPE(CTypedScript, CScript)
public:
    static CTypedScript* Create() { return new CTypedScript(); }
};

// Names a shader file's resource in typed lookups: Kind 0 is a pixel shader,
// 1 a vertex shader. The resource itself is the plain script of its form, so
// the name is that type and no handle ever casts to a class the object lacks.
template <uint32_t Kind, uint32_t Form>
using CShaderScript = CTypedScript<Form>;
} // namespace Engine
