// A small stand-in for a shader-language runtime: a context, programs made
// from source or object text for a profile, their named parameters, and the
// last error with its text and the compiler's listing. There is no compiler:
// it knows the engine's two built-in default shader texts (comments and
// spacing aside) and refuses every other text with a non-compiler error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Cg
{
// The runtime's numbers, which the engine passes through.
namespace Value
{
constexpr int32_t NoError = 0;
constexpr int32_t CompilerError = 1;
constexpr int32_t InvalidParameterError = 2;
constexpr int32_t InvalidProfileError = 3;
constexpr int32_t InvalidContextHandleError = 16;
constexpr int32_t InvalidProgramHandleError = 17;
// Given a text this stand-in cannot compile: not one of the built-ins.
constexpr int32_t UnknownProgramError = 100;
constexpr int32_t CompiledProgram = 4106;
constexpr int32_t Source = 4112;
constexpr int32_t Object = 4113;
constexpr int32_t ProfileVs20 = 6154;
constexpr int32_t ProfilePs11 = 6159;
} // namespace Value

enum class BuiltIn
{
    PixelShader,
    VertexShader,
};

struct CContext;
struct CProgram;
struct CParameter;

// The text of a built-in shader, exactly as the engine ships it.
const std::string& GetBuiltInText(BuiltIn _Which);

CContext* CreateContext();
// Destroys the context's programs too. Null is an invalid-context error.
void DestroyContext(CContext* _pContext);

// Null, with the last error set, when the text is not a built-in of the
// profile's stage, the entry point is not "main" or the kind is unknown.
// _ppArguments is a null-terminated list, or null.
CProgram* CreateProgram(CContext* _pContext, int32_t _Kind, const char* _szText, int32_t _Profile,
                        const char* _szEntry, const char** _ppArguments);
void DestroyProgram(CProgram* _pProgram);
// CompiledProgram gives the object text; empty for other names.
std::string GetProgramString(const CProgram* _pProgram, int32_t _Name);
bool IsProgramCompiled(const CProgram* _pProgram);
// Null, without error, for a name the program does not have.
CParameter* GetNamedParameter(CProgram* _pProgram, const char* _szName);
// The first constant or sampler register of the parameter.
int32_t GetParameterResourceIndex(const CParameter* _pParameter);

// The last error, cleared by the call; its text in _strText.
int32_t GetLastError(std::string& _strText);
// What the last compilation in the context printed.
std::string GetLastListing(const CContext* _pContext);

// The significant tokens of a shader text: comments and spacing dropped.
// Exposed for the fuzz target; never fails, whatever the bytes.
std::vector<std::string> Tokenize(const std::string& _strText);

// For tests of the fatal path: the next CreateProgram fails with a
// compiler error and this listing.
void FailNextCompile(const std::string& _strListing);
} // namespace Platform::Cg
