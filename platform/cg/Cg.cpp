/*
 * Matches a shader text against a two-entry table and hands back the table's ready-made object
 * text; nothing is compiled. A context owns its programs and a program owns its parameters, so the
 * raw pointers given out live only as long as their owner. Failures go into one error slot shared
 * by all contexts, which the caller reads and clears with GetLastError, while the listing is kept
 * per context.
 */
#include "platform/cg/Cg.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace Platform::Cg
{
struct CParameter
{
    std::string m_strName;
    // Stays 0 for both built-ins, which agrees with the "decal s0" and "ModelProjMatrix c0" lines
    // of their compiled texts. A new built-in whose parameter sits in another register has to set
    // it in CreateProgram.
    int32_t m_ResourceIndex = 0;
};

struct CProgram
{
    // Not owning: it points back at the context whose list holds this program, so that
    // DestroyProgram can find that list.
    CContext* m_pContext = nullptr;
    std::string m_strCompiled;
    std::vector<std::unique_ptr<CParameter>> m_Parameters;
};

struct CContext
{
    std::vector<std::unique_ptr<CProgram>> m_Programs;
    std::string m_strListing;
};

namespace
{
// Holds one error at a time: a later failure, or a successful CreateContext or CreateProgram,
// overwrites one that nobody has read.
int32_t s_LastError = Value::NoError;
std::string s_strFailNext;
bool s_bFailNext = false;

void SetError(int32_t _Error)
{
    s_LastError = _Error;
}

const char* ErrorText(int32_t _Error)
{
    switch (_Error)
    {
    case Value::NoError:
        return "No error";
    case Value::CompilerError:
        return "The compile returned an error";
    case Value::InvalidParameterError:
        return "Invalid parameter";
    case Value::InvalidProfileError:
        return "The profile does not match the program";
    case Value::InvalidContextHandleError:
        return "Invalid context handle";
    case Value::InvalidProgramHandleError:
        return "Invalid program handle";
    case Value::UnknownProgramError:
        return "Only the built-in default shaders can be compiled here";
    }
    return "Unknown error";
}

struct CBuiltIn
{
    BuiltIn m_Which;
    bool m_bVertex;
    const char* m_szParameter;
    const char* m_szCompiled;
};

// Each compiled text must fit its source in GetBuiltInText: the parameter name and the registers
// in its header line are what callers bind by. Object text is compared with these strings byte for
// byte, so even a changed space makes old object text unknown.
const CBuiltIn BuiltIns[] = {
    {BuiltIn::PixelShader, false, "decal",
     "ps_1_1\n// decal s0 1\ntex t0\nmul r0, v0, t0\n"},
    {BuiltIn::VertexShader, true, "ModelProjMatrix",
     "vs_2_0\n// ModelProjMatrix c0 4\ndcl_color v0\ndcl_position v1\ndcl_texcoord0 v2\ndef c4, 1, 0, 0, 0\n"
     "mov r0.xyz, v1\nmov r0.w, c4.x\ndp4 oPos.x, r0, c0\ndp4 oPos.y, r0, c1\ndp4 oPos.z, r0, c2\n"
     "dp4 oPos.w, r0, c3\nmov oT0.xy, v2\nmov oD0, v0\n"},
};

bool IsVertexProfile(int32_t _Profile)
{
    return _Profile == Value::ProfileVs20;
}

bool IsPixelProfile(int32_t _Profile)
{
    return _Profile == Value::ProfilePs11;
}
} // namespace

const std::string& GetBuiltInText(BuiltIn _Which)
{
    static const std::string s_strPixel =
        "// Colour x texel.\n"
        "void main(float4 color : COLOR,\n"
        "          float2 texCoord : TEXCOORD0,\n"
        "          out float4 oColor : COLOR,\n"
        "          uniform sampler2D decal)\n"
        "{\n"
        "    oColor = color * tex2D(decal, texCoord);\n"
        "}\n";
    static const std::string s_strVertex =
        "void main(float4 color : COLOR,\n"
        "        float3 pos : POSITION,\n"
        "        float2 uv : TEXCOORD0,\n"
        "        out float4 oPos : POSITION,\n"
        "        out float2 oUV : TEXCOORD0,\n"
        "        out float4 oColor : COLOR,\n"
        "        uniform float4x4 ModelProjMatrix)\n"
        "{\n"
        "  oPos = mul(float4(pos,1), ModelProjMatrix);\n"
        "  oUV = uv;\n"
        "  oColor = color;\n"
        "}\n";
    return _Which == BuiltIn::PixelShader ? s_strPixel : s_strVertex;
}

// Every branch moves i forward or leaves the loop, so any input ends. Names and numbers stay
// whole, dots included, and any other byte is a token of its own: "pos,1.0" gives "pos", ",",
// "1.0".
std::vector<std::string> Tokenize(const std::string& _strText)
{
    std::vector<std::string> Tokens;
    const size_t uSize = _strText.size();
    size_t i = 0;
    while (i < uSize)
    {
        // The cast matters: std::isspace and std::isalnum are undefined for negative values, which
        // a plain char above 127 can have.
        const unsigned char c = static_cast<unsigned char>(_strText[i]);
        if (c == '\0')
            break; // a NUL ends the text
        if (std::isspace(c))
        {
            ++i;
        }
        else if (c == '/' && i + 1 < uSize && _strText[i + 1] == '/')
        {
            while (i < uSize && _strText[i] != '\n')
                ++i;
        }
        else if (c == '/' && i + 1 < uSize && _strText[i + 1] == '*')
        {
            const size_t uEnd = _strText.find("*/", i + 2);
            i = uEnd == std::string::npos ? uSize : uEnd + 2;
        }
        else if (std::isalnum(c) || c == '_' || c == '.')
        {
            const size_t uStart = i;
            while (i < uSize && (std::isalnum(static_cast<unsigned char>(_strText[i])) || _strText[i] == '_' ||
                                 _strText[i] == '.'))
                ++i;
            Tokens.push_back(_strText.substr(uStart, i - uStart));
        }
        else
        {
            Tokens.emplace_back(1, char(c));
            ++i;
        }
    }
    return Tokens;
}

CContext* CreateContext()
{
    SetError(Value::NoError);
    return new CContext();
}

void DestroyContext(CContext* _pContext)
{
    if (_pContext == nullptr)
    {
        SetError(Value::InvalidContextHandleError);
        return;
    }
    delete _pContext;
}

CProgram* CreateProgram(CContext* _pContext, int32_t _Kind, const char* _szText, int32_t _Profile,
                        const char* _szEntry, const char** /*_ppArguments*/)
{
    if (_pContext == nullptr)
    {
        SetError(Value::InvalidContextHandleError);
        return nullptr;
    }
    _pContext->m_strListing.clear();
    // A forced failure is used up before the arguments are checked, so it also hits a call with a
    // null text. A call with a null context returns earlier and leaves it pending.
    if (s_bFailNext)
    {
        s_bFailNext = false;
        _pContext->m_strListing = s_strFailNext;
        SetError(Value::CompilerError);
        return nullptr;
    }
    if (_szText == nullptr || (_Kind != Value::Source && _Kind != Value::Object))
    {
        SetError(Value::InvalidParameterError);
        return nullptr;
    }
    // A null or empty entry name counts as "main".
    const std::string strEntry = _szEntry != nullptr && *_szEntry != '\0' ? _szEntry : "main";
    const std::string strText(_szText);
    const std::vector<std::string> Tokens = _Kind == Value::Source ? Tokenize(strText) : std::vector<std::string>();
    for (const CBuiltIn& Candidate : BuiltIns)
    {
        // Source is compared by tokens, so layout and comments may differ; object text must be
        // identical.
        const bool bMatches = _Kind == Value::Source ? Tokens == Tokenize(GetBuiltInText(Candidate.m_Which))
                                                      : strText == Candidate.m_szCompiled;
        if (!bMatches)
            continue;
        // The profile is checked before the entry point: a built-in text with both wrong reports
        // InvalidProfileError. For example, the pixel source with ProfileVs20 stops here.
        if (Candidate.m_bVertex ? !IsVertexProfile(_Profile) : !IsPixelProfile(_Profile))
        {
            SetError(Value::InvalidProfileError);
            return nullptr;
        }
        // Leaves the loop for the unknown-program error below, listing included, because the text
        // itself did match.
        if (strEntry != "main")
            break;
        auto pProgram = std::make_unique<CProgram>();
        pProgram->m_pContext = _pContext;
        pProgram->m_strCompiled = Candidate.m_szCompiled;
        auto pParameter = std::make_unique<CParameter>();
        pParameter->m_strName = Candidate.m_szParameter;
        pProgram->m_Parameters.push_back(std::move(pParameter));
        _pContext->m_Programs.push_back(std::move(pProgram));
        SetError(Value::NoError);
        // The list holds unique_ptrs, so this address stays valid when later programs make the
        // vector grow.
        return _pContext->m_Programs.back().get();
    }
    _pContext->m_strListing = "(0) : error: this runtime compiles only the built-in default shaders";
    SetError(Value::UnknownProgramError);
    return nullptr;
}

void DestroyProgram(CProgram* _pProgram)
{
    if (_pProgram == nullptr)
    {
        SetError(Value::InvalidProgramHandleError);
        return;
    }
    // The erase below frees the program and its parameters, so pointers from GetNamedParameter die
    // with it. The owning context must still exist, since its list is reached through the program.
    auto& Programs = _pProgram->m_pContext->m_Programs;
    Programs.erase(std::remove_if(Programs.begin(), Programs.end(),
                                  [_pProgram](const std::unique_ptr<CProgram>& _p) { return _p.get() == _pProgram; }),
                   Programs.end());
}

std::string GetProgramString(const CProgram* _pProgram, int32_t _Name)
{
    if (_pProgram == nullptr)
    {
        SetError(Value::InvalidProgramHandleError);
        return std::string();
    }
    return _Name == Value::CompiledProgram ? _pProgram->m_strCompiled : std::string();
}

// Unlike GetProgramString, a null program is just false here and leaves the last error alone.
bool IsProgramCompiled(const CProgram* _pProgram)
{
    return _pProgram != nullptr && !_pProgram->m_strCompiled.empty();
}

CParameter* GetNamedParameter(CProgram* _pProgram, const char* _szName)
{
    if (_pProgram == nullptr)
    {
        SetError(Value::InvalidProgramHandleError);
        return nullptr;
    }
    if (_szName == nullptr)
        return nullptr;
    for (const auto& pParameter : _pProgram->m_Parameters)
    {
        if (pParameter->m_strName == _szName)
            return pParameter.get();
    }
    return nullptr;
}

int32_t GetParameterResourceIndex(const CParameter* _pParameter)
{
    if (_pParameter == nullptr)
    {
        SetError(Value::InvalidParameterError);
        // Also a valid register number, so only the last error tells a null parameter from
        // register 0.
        return 0;
    }
    return _pParameter->m_ResourceIndex;
}

int32_t GetLastError(std::string& _strText)
{
    const int32_t Error = s_LastError;
    // Reading resets the slot: a second call in a row returns NoError with "No error".
    s_LastError = Value::NoError;
    _strText = ErrorText(Error);
    return Error;
}

std::string GetLastListing(const CContext* _pContext)
{
    return _pContext != nullptr ? _pContext->m_strListing : std::string();
}

void FailNextCompile(const std::string& _strListing)
{
    // One failure is pending at most, for whichever context compiles next; calling again before
    // that only replaces the listing.
    s_bFailNext = true;
    s_strFailNext = _strListing;
}
} // namespace Platform::Cg
