// A shader as the game uses it: a compiled shader program and the device
// shader the application's renderer made from its compiled code. The shader
// manager creates and destroys them.
#pragma once

#include "base/String.h"
#include "base/TypeInfo.h"

namespace Engine
{
class CLibShaderWrap;
class CRenderer;
class CShaderProgram;

class CShader
{
    BASE_DECLARE_ROOT_TYPE(CShader)
public:
    // The program must be compiled: an uncompiled one is reported.
    explicit CShader(CShaderProgram* _pShaderProgram);
    virtual ~CShader() = default;
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    // False without a renderer or a compiled program.
    virtual bool Create();
    virtual void Release() = 0;
    virtual void Bind() = 0;

    // Feeds the named parameter of the program to the renderer.
    void SetParameter(const Base::CString& _strName, const float* _pfData);

    CShaderProgram* GetProgram() const { return m_pProgram; }
    // Null while the renderer made no device shader (shader use off).
    CLibShaderWrap* GetLibShader() const { return m_pShader; }

protected:
    static CRenderer* GetRenderer();

    CShaderProgram* m_pProgram;
    CLibShaderWrap* m_pShader = nullptr;
};

class CVertexShader : public CShader
{
    BASE_DECLARE_TYPE(CVertexShader, CShader)
public:
    using CShader::CShader;
    bool Create() override;
    void Release() override;
    void Bind() override;
};

class CPixelShader : public CShader
{
    BASE_DECLARE_TYPE(CPixelShader, CShader)
public:
    using CShader::CShader;
    bool Create() override;
    void Release() override;
    void Bind() override;
};
} // namespace Engine
