// The text type scripts see is the core's Base::CString: "CString" is a value
// type and the type of string literals. "Trace" writes a script's text to the
// log.
#pragma once

namespace Scripting
{
class CAngelScriptCompiler;

// "CString" with its constructors, destructor and assignment, and the string
// factory that makes literals CString values.
void RegisterStringType(CAngelScriptCompiler* _pCompiler);
// "void Trace(const CString&in)": the text at level Information.
void RegisterTrace(CAngelScriptCompiler* _pCompiler);
} // namespace Scripting
