// The shader manager over the shader-language runtime: it owns the one
// runtime context every shader program shares, and serves the texts of the
// default vertex and pixel shaders. CheckCgError turns the runtime's last
// error into a log line, a false answer or, for a compiler error, the end of
// the program with the compiler's listing.
#pragma once

#include "base/String.h"
#include "engine/render/ShaderManager.h"

namespace Platform::Cg
{
struct CContext;
}

namespace Engine
{
class CCgShaderManager : public CShaderManager
{
    BASE_DECLARE_TYPE(CCgShaderManager, CShaderManager)
public:
    CCgShaderManager();
    ~CCgShaderManager() override;

    Base::CBuffer GetDefaultPixelShaderSource() override;
    Base::CBuffer GetDefaultVertexShaderSource() override;

    Platform::Cg::CContext* GetContext() const { return m_Context; }
    // The context of the living manager; null when there is none.
    static Platform::Cg::CContext* GetCurrentContext();

private:
    Platform::Cg::CContext* m_Context = nullptr;
};

// Logs the message under "Cg Library" and answers true when the runtime has
// no error. Another error returns false; a compiler error is fatal.
bool CheckCgError(const Base::CString& _strMessage);
} // namespace Engine
