// Shader programs: one shader source each, built by a shader compiler into
// the runtime's compiled code, with the named parameters callers asked for.
// Parameters are shared and reference counted; they live in their program.
#pragma once

#include <cstdint>
#include <map>

#include "base/CRC32.h"
#include "engine/resources/data/Program.h"

namespace Platform::Cg
{
struct CProgram;
}

namespace Engine
{
class CShaderParameter;

class CShaderProgram : public CProgram
{
    BASE_DECLARE_TYPE(CShaderProgram, CProgram)
public:
    using CProgram::CProgram;
    ~CShaderProgram() override;

    // Deletes every parameter the program still holds, whoever else asked
    // for it: they do not outlive their program.
    void Shutdown() override;
    // Shaders are handed to the renderer by CShader; a program never runs.
    bool Execute(const Base::CArray<CScriptParameter>& _Parameters, bool _bKeepReturn = false,
                 bool _bKeepReturnObject = false) override;

    // Null when nobody asked for the parameter yet.
    CShaderParameter* FindParameter(const Base::CCRCString& _Name) const;
    // The parameter of that name with one more reference, made on first use.
    CShaderParameter* GetParameter(const Base::CString& _strName);
    // Drops one reference; the last one deletes the parameter.
    void ReleaseParameter(CShaderParameter* _pParameter);
    size_t GetParameterCount() const { return m_Parameters.size(); }

    void SetSource(const CTypedResourceHandle<CScript>& _Source) { m_Source = _Source; }
    const CTypedResourceHandle<CScript>& GetSource() const { return m_Source; }

protected:
    virtual CShaderParameter* CreateParameter(const Base::CString& _strName) = 0;

    CTypedResourceHandle<CScript> m_Source;
    std::map<Base::CCRCString, CShaderParameter*> m_Parameters;
};

// A program of the shader-language runtime for one profile (vertex or pixel
// stage), made in the context of the living Cg shader manager.
class CCgShaderProgram : public CShaderProgram
{
    BASE_DECLARE_TYPE(CCgShaderProgram, CShaderProgram)
public:
    CCgShaderProgram(const Base::CString& _strName, const Base::CString& _strEntryPoint, int32_t _Profile);
    ~CCgShaderProgram() override;

    void Shutdown() override;
    // Takes an already compiled object text.
    bool MarkBuilt(const CTypedResourceHandle<CScript>& _Object) override;
    // Compiles the text of the program's source.
    bool Build() override;

    Platform::Cg::CProgram* GetCgProgram() const { return m_Program; }
    int32_t GetProfile() const { return m_Profile; }

protected:
    // A name the program lacks is reported and still gives a parameter.
    CShaderParameter* CreateParameter(const Base::CString& _strName) override;

private:
    bool Compile(int32_t _Kind, const CScript* _pScript);
    void DestroyCgProgram();

    Platform::Cg::CProgram* m_Program = nullptr;
    int32_t m_Profile;
};
} // namespace Engine
