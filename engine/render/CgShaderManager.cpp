/*
 * Ties the shader runtime's context to the life of the manager and turns the runtime's errors into
 * log entries. A static pointer follows the context of the newest manager, which lets CheckCgError
 * fetch a compiler listing without being handed a manager. The default shader texts are put into
 * buffers at the first request and served from there.
 */
#include "engine/render/CgShaderManager.h"

#include <string>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Logger.h"
#include "base/StreamWriter.h"
#include "platform/cg/Cg.h"

namespace Engine
{
namespace Cg = Platform::Cg;

namespace
{
Cg::CContext*& CurrentContext()
{
    static Cg::CContext* s_pContext = nullptr;
    return s_pContext;
}

Base::CBuffer WriteSource(const std::string& _strText)
{
    Base::CBuffer Buffer;
    Base::CStreamWriter Writer(&Buffer);
    Writer.WriteBytes(_strText.data(), uint32_t(_strText.size()));
    Writer.Flush();
    return Buffer;
}
} // namespace

bool CheckCgError(const Base::CString& _strMessage)
{
    std::string strErrorText;
    // Fetched before anything else is done, so that the error belongs to the call the message
    // describes.
    const int32_t Error = Cg::GetLastError(strErrorText);
    // Static, so the log system is added once, at the first check, and its mask is reused.
    static const uint32_t s_uMask = Base::CLogger::GetInstance().AddSystem("Cg Library");
    Base::CLogger::GetInstance().Log(_strMessage, Base::LogLevel::Information, s_uMask);
    if (Error == Cg::Value::NoError)
        return true;
    Base::CString strText = _strMessage + "\nError:" + Base::CString(strErrorText.c_str()) + "\n";
    if (Error == Cg::Value::CompilerError)
    {
        strText += "Compiler Output:" + Base::CString(Cg::GetLastListing(CurrentContext()).c_str());
        Base::FatalError("error != CG_COMPILER_ERROR", strText.c_str());
    }
    return false;
}

CCgShaderManager::CCgShaderManager()
{
    m_Context = Cg::CreateContext();
    CurrentContext() = m_Context;
    CheckCgError("Creating Context");
}

CCgShaderManager::~CCgShaderManager()
{
    // The compilers' programs belong to the context: they go first.
    DestroyVertexCompiler();
    DestroyPixelCompiler();
    // A newer manager may have put its own context here, and that one must stay.
    if (CurrentContext() == m_Context)
        CurrentContext() = nullptr;
    Cg::DestroyContext(m_Context);
    CheckCgError("Destroying Context");
}

Cg::CContext* CCgShaderManager::GetCurrentContext()
{
    return CurrentContext();
}

Base::CBuffer CCgShaderManager::GetDefaultPixelShaderSource()
{
    static Base::CBuffer s_Source;
    if (s_Source.IsEmpty())
        s_Source = WriteSource(Cg::GetBuiltInText(Cg::BuiltIn::PixelShader));
    return s_Source;
}

Base::CBuffer CCgShaderManager::GetDefaultVertexShaderSource()
{
    static Base::CBuffer s_Source;
    if (s_Source.IsEmpty())
        s_Source = WriteSource(Cg::GetBuiltInText(Cg::BuiltIn::VertexShader));
    return s_Source;
}
} // namespace Engine
