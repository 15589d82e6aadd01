/*
 * Registers with an AngelScript engine the types, functions, enums and constants through which
 * scripts use texts, file names, vectors, maths, cut-scenes, input, localization and sound.
 * RegisterEngineScriptAPI runs the helpers in an order where a type is registered before the
 * declarations that name it; RegisterSoundScriptAPI builds on the CFileName registered there.
 * Script calls land in captureless lambdas or plain functions, which check arguments or copy them
 * to aligned memory where needed and then call the engine. Shared state sits in function statics:
 * the trace target and the handlers subscribed to cut-scenes.
 */
#include "scripting/EngineScriptApi.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <map>
#include <memory>

#include "base/Exception.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Size2f.h"
#include "base/maths/Vector2.h"
#include "base/maths/Vector3.h"
#include "engine/animation/Rtc.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/app/AdsManager.h"
#include "engine/app/Application.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Language.h"
#include "engine/app/Localizer.h"
#include "engine/app/Mouse.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/RtcData.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundType.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/ScriptArguments.h"
#include "scripting/ScriptLimits.h"
#include "scripting/StringType.h"

using namespace AngelScript;

namespace Scripting
{
// Cut-scenes die with DestroyRtc while scripts hold them.
template <>
struct SScriptLiveness<Engine::CRtc>
{
    template <class T> static constexpr bool bCovers = true;
    // Sets no condition of its own and leaves the pointer unread, so the question never touches
    // the memory of a cut-scene that may already be destroyed.
    static bool IsUsable(const Engine::CRtc* /*_pRtc*/) { return true; }
    static const char* GoneMessage() { return "The cut-scene was destroyed"; }
};

namespace
{
// Doubles as "no result" when an index goes out to a script and as "no limit" when one comes in,
// so both conversions below have to agree on it.
constexpr uint32_t NotFound = 0xFFFFFFFFu;

// Scripts index with 32 bits: the core's npos reads as 0xFFFFFFFF.
uint32_t ToScriptIndex(size_t _Index)
{
    // The second test also catches real positions that 32 bits cannot hold: where size_t has 64
    // bits, 0x100000005 would otherwise be cut down to 5 and look like a valid early match.
    return _Index == Base::CString::npos || _Index >= NotFound ? NotFound : static_cast<uint32_t>(_Index);
}
size_t FromScriptIndex(uint32_t _uIndex)
{
    // The widening has to be explicit here: with a 64-bit size_t, 0xFFFFFFFF would convert to
    // 4294967295, an ordinary position, and not to npos.
    return _uIndex == NotFound ? Base::CString::npos : _uIndex;
}

// A method bound to a plain function that takes the object first.
template <class F>
void ObjectFunction(asIScriptEngine* _pEngine, const char* _szType, const char* _szDeclaration, F _Function)
{
    // The unary plus turns a captureless lambda into a plain function pointer, so a lambda that
    // captures does not compile. The pointer's C++ type is not compared with the declaration text,
    // so parameters and return type must be matched by hand. A null engine becomes asERROR and
    // goes through the same check as a refused registration.
    const int r = _pEngine != nullptr ? _pEngine->RegisterObjectMethod(_szType, _szDeclaration, asFunctionPtr(+_Function),
                                                                       asCALL_CDECL_OBJFIRST)
                                      : asERROR;
    Detail::Check(r);
}

// The same through the checked wrapper: handled objects (cut-scenes) are
// taken and given as script handles, checked before the call.
template <class F>
void CheckedObjectFunction(asIScriptEngine* _pEngine, const char* _szType, const char* _szDeclaration, F _Function)
{
    // Differs from ObjectFunction in passing CheckedFunction's wrapper: the lambda still receives
    // a plain object pointer, while the script side of the call deals in handles.
    const int r = _pEngine != nullptr
                      ? _pEngine->RegisterObjectMethod(_szType, _szDeclaration,
                                                       asFunctionPtr(CheckedFunction(_Function)), asCALL_CDECL_OBJFIRST)
                      : asERROR;
    Detail::Check(r);
}

template <class F>
void GlobalFunction(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration, F _Function)
{
    // The plus gives RegisterGlobalFunction a function pointer type to work with; a lambda's own
    // closure type would not do as one.
    RegisterGlobalFunction(_pCompiler, _szDeclaration, +_Function);
}

// ---- Texts ----
void RegisterString(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using Base::CString;
    // The type itself must already exist in the engine, since only methods are added here.
    const char* szType = "CString";
    ObjectFunction(_pEngine, szType, "uint GetLength()const",
                   [](const CString* _pThis) { return static_cast<uint32_t>(_pThis->size()); });
    ObjectFunction(_pEngine, szType, "CString GetSubString(uint,uint)const",
                   [](const CString* _pThis, uint32_t _uStart, uint32_t _uCount) {
                       // A count of 0xFFFFFFFF becomes npos, which asks for everything from the
                       // start position to the end of the text.
                       return _pThis->GetSubString(_uStart, FromScriptIndex(_uCount));
                   });
    ObjectFunction(_pEngine, szType, "uint GetFirstIndexOf(const CString&in, uint)const",
                   [](const CString* _pThis, const CString& _strText, uint32_t _uStart) {
                       // Both directions are converted: the start may be 0xFFFFFFFF and reaches
                       // Find as npos, and a failed search comes back as 0xFFFFFFFF, which is what
                       // scripts have to compare with, not -1 or the length.
                       return ToScriptIndex(_pThis->Find(_strText, FromScriptIndex(_uStart)));
                   });
    ObjectFunction(_pEngine, szType, "uint GetLastIndexOf(const CString&in, uint) const",
                   [](const CString* _pThis, const CString& _strText, uint32_t _uStart) {
                       return ToScriptIndex(_pThis->GetLastIndexOf(_strText, FromScriptIndex(_uStart)));
                   });
    ObjectFunction(_pEngine, szType, "bool ContainsAny(const CString&in, uint) const",
                   [](const CString* _pThis, const CString& _strSet, uint32_t _uStart) {
                       return _pThis->ContainsAny(_strSet, FromScriptIndex(_uStart));
                   });
    ObjectFunction(_pEngine, szType, "bool IsEmpty() const", [](const CString* _pThis) { return _pThis->empty(); });
    ObjectFunction(_pEngine, szType, "void Clear()", [](CString* _pThis) { _pThis->clear(); });
    ObjectFunction(_pEngine, szType, "CString ToUpper() const", [](const CString* _pThis) { return _pThis->ToUpper(); });
    ObjectFunction(_pEngine, szType, "bool opEquals(const CString&in) const",
                   [](const CString* _pThis, const CString& _strOther) { return *_pThis == _strOther; });
    ObjectFunction(_pEngine, szType, "int opCmp(const CString&in) const",
                   [](const CString* _pThis, const CString& _strOther) {
                       const int iCompare = _pThis->compare(_strOther);
                       // Only the sign of compare carries meaning, its size is unspecified, so
                       // scripts get exactly -1, 0 or 1. AngelScript derives <, <=, > and >= from
                       // this one method.
                       return iCompare < 0 ? -1 : (iCompare > 0 ? 1 : 0);
                   });
    // The assignment comes with the type (RegisterStringType).
    ObjectFunction(_pEngine, szType, "int8& opIndex(int)", [](CString* _pThis, int _iIndex) -> char& {
        // Outside the text the script stops with an exception; the reference
        // handed back then is never read.
        static char s_cNothing = 0;
        // An index equal to the length is refused too: a text of 3 characters accepts 0, 1 and 2.
        // The sign is tested first, so the cast to size_t only sees values it keeps unchanged.
        if (_iIndex < 0 || static_cast<size_t>(_iIndex) >= _pThis->size())
        {
            RaiseScriptException("Index out of range");
            // The declaration promises a reference, so even the failing path needs a char that
            // outlives the call. It is set back to 0 each time because the reference is writable
            // and the object is shared by all failing calls.
            s_cNothing = 0;
            return s_cNothing;
        }
        return (*_pThis)[static_cast<size_t>(_iIndex)];
    });
    // Const: literals are const texts, and "text" + x must build.
    ObjectFunction(_pEngine, szType, "CString opAdd(const CString&in) const",
                   [](const CString* _pThis, const CString& _strOther) { return AddTexts(*_pThis, _strOther); });
    // Returns the text itself and not a copy, so that the result of an append can be appended to
    // again and still changes the same object.
    ObjectFunction(_pEngine, szType, "CString& opAddAssign(const CString&in)",
                   [](CString* _pThis, const CString& _strOther) -> CString& { return AppendText(*_pThis, _strOther); });
    ObjectFunction(_pEngine, szType, "bool ReplaceAll(const CString&in, const CString&in)",
                   [](CString* _pThis, const CString& _strToReplace, const CString& _strReplacement) {
                       return ReplaceAllInText(*_pThis, _strToReplace, _strReplacement);
                   });
    (void)_pCompiler;
}

// A script's file name sits on the script stack at a 4-byte boundary; the
// engine's code (checked for alignment in sanitized builds) gets a copy made
// here, where that check is off.
Base::CFileName AlignedFileName(const Base::CFileName& _ScriptValue)
{
    // Returning by value is the whole purpose: the caller's copy is an ordinary C++ object, which
    // the compiler places at the alignment its type asks for.
    return _ScriptValue;
}

void RegisterFileName(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using Base::CFileName;
    using Base::CString;
    // Has to come before the methods below, whose declarations are looked up by this type name.
    CAngelScriptClass<CFileName>(_pCompiler, "CFileName").RegisterValueType(false);
    const char* szType = "CFileName";
    ObjectFunction(_pEngine, szType, "void Set(const CString&in)",
                   [](CFileName* _pThis, const CString& _strPath) { _pThis->Set(_strPath); });
    ObjectFunction(_pEngine, szType, "CString GetFullFileName()const",
                   [](const CFileName* _pThis) { return _pThis->GetFullFileName(); });
    ObjectFunction(_pEngine, szType, "CString GetFileName()const",
                   [](const CFileName* _pThis) { return _pThis->GetFileName(); });
    // Converted explicitly so that the lambda returns a CString by value, exactly as declared; a
    // lambda that deduced another return type would hand the script engine an object of the wrong
    // layout.
    ObjectFunction(_pEngine, szType, "CString GetFileNameNoExt()const",
                   [](const CFileName* _pThis) { return CString(_pThis->GetFileNameNoExt()); });
    ObjectFunction(_pEngine, szType, "bool IsValid()const", [](const CFileName* _pThis) { return _pThis->IsValid(); });
    ObjectFunction(_pEngine, szType, "CFileName& opAssign(const CFileName&in)",
                   [](CFileName* _pThis, const CFileName& _Other) -> CFileName& { return *_pThis = _Other; });
}

TraceEventTarget& TraceTarget()
{
    // One target for the whole process, null until SetTraceEventTarget is called. Returning a
    // reference lets the same function serve for reading and for setting.
    static TraceEventTarget s_pTarget = nullptr;
    return s_pTarget;
}

// The kind of event is a template parameter because a registered function receives only what the
// script passes; each of the three script functions therefore gets its own instance with the kind
// built in.
template <TraceCall::Type Call>
void TraceEventGlobal(const Base::CString& _strEvent, const Base::CString& _strName, const Base::CString& _strValue)
{
    // Without a target the event is dropped silently, before the map is built, so scripts may
    // trace whether or not anyone listens.
    if (TraceTarget() == nullptr)
        return;
    std::map<Base::CString, Base::CString> Parameters;
    // The target takes a map, but a script passes exactly one name and value, so the map always
    // holds one entry, even when the name is empty.
    Parameters[_strName] = _strValue;
    TraceTarget()(Call, _strEvent, Parameters);
}

// ---- Vectors ----
template <class V>
void RegisterVectorOperations(asIScriptEngine* _pEngine, const char* _szType, const char* const* _Declarations)
{
    // _Declarations: Normalize, GetNorm2, GetNorm, dot, *, *=, /, /=, neg, -, -=, +, +=.
    ObjectFunction(_pEngine, _szType, _Declarations[0], [](V* _pThis) -> const V& { return _pThis->Normalize(); });
    ObjectFunction(_pEngine, _szType, _Declarations[1],
                   [](const V* _pThis) { return static_cast<float>(_pThis->GetNorm2()); });
    // A vector of length zero answers 0 without calling GetNorm. A vector with a NaN component
    // does the same, because NaN > 0 is false.
    ObjectFunction(_pEngine, _szType, _Declarations[2], [](const V* _pThis) {
        return _pThis->GetNorm2() > 0.0f ? static_cast<float>(_pThis->GetNorm()) : 0.0f;
    });
    // The same C++ operator serves twice: with a vector it is the dot product and gives a float,
    // with a float in the next entry it scales and gives a vector. Scripts see two opMul
    // overloads.
    ObjectFunction(_pEngine, _szType, _Declarations[3], [](const V* _pThis, const V& _Other) { return *_pThis * _Other; });
    ObjectFunction(_pEngine, _szType, _Declarations[4], [](const V* _pThis, float _f) { return *_pThis * _f; });
    ObjectFunction(_pEngine, _szType, _Declarations[5], [](V* _pThis, float _f) -> V& { return *_pThis *= _f; });
    ObjectFunction(_pEngine, _szType, _Declarations[6], [](const V* _pThis, float _f) { return *_pThis / _f; });
    ObjectFunction(_pEngine, _szType, _Declarations[7], [](V* _pThis, float _f) -> V& { return *_pThis /= _f; });
    ObjectFunction(_pEngine, _szType, _Declarations[8], [](const V* _pThis) { return -*_pThis; });
    ObjectFunction(_pEngine, _szType, _Declarations[9], [](const V* _pThis, const V& _Other) { return *_pThis - _Other; });
    ObjectFunction(_pEngine, _szType, _Declarations[10], [](V* _pThis, const V& _Other) -> V& { return *_pThis -= _Other; });
    ObjectFunction(_pEngine, _szType, _Declarations[11], [](const V* _pThis, const V& _Other) { return *_pThis + _Other; });
    ObjectFunction(_pEngine, _szType, _Declarations[12], [](V* _pThis, const V& _Other) -> V& { return *_pThis += _Other; });
}

void RegisterVectors(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    // The all-floats flag tells AngelScript how the platform's calling convention passes and
    // returns such a struct by value. It holds only while the members are all floats, so adding an
    // int to one of these types means changing the flag.
    CAngelScriptClass<CSize2f>(_pCompiler, "CSize2f")
        .RegisterValueType(true, asOBJ_APP_CLASS_ALLFLOATS)
        .RegisterProperty("float width", offsetof(CSize2f, width))
        .RegisterProperty("float height", offsetof(CSize2f, height));

    // The in-place operators modify the object, so they are not const.
    CAngelScriptClass<CFloat2>(_pCompiler, "CFloat2").RegisterValueType(true, asOBJ_APP_CLASS_ALLFLOATS);
    // Follows the order RegisterVectorOperations expects, read row by row from left to right:
    // entry 3 is the dot product, entry 8 the negation, entry 12 the +=.
    static const char* const s_Float2[] = {
        "const CFloat2& Normalize()",           "float GetNorm2()const",
        "float GetNorm()const",                 "float opMul(const CFloat2&in)const",
        "CFloat2 opMul(float)const",            "CFloat2& opMulAssign(float)",
        "CFloat2 opDiv(float)const",            "CFloat2& opDivAssign(float)",
        "CFloat2 opNeg()const",                 "CFloat2 opSub(const CFloat2&in)const",
        "CFloat2& opSubAssign(const CFloat2&in)", "CFloat2 opAdd(const CFloat2&in)const",
        "CFloat2& opAddAssign(const CFloat2&in)"};
    RegisterVectorOperations<CFloat2>(_pEngine, "CFloat2", s_Float2);
    ObjectFunction(_pEngine, "CFloat2", "bool opEquals(const CFloat2&in)const",
                   [](const CFloat2* _pThis, const CFloat2& _Other) { return *_pThis == _Other; });
    ObjectFunction(_pEngine, "CFloat2", "CFloat2& opAssign(const CFloat2&in)",
                   [](CFloat2* _pThis, const CFloat2& _Other) -> CFloat2& { return *_pThis = _Other; });
    // Opens the type already registered above a second time, by name, to add its fields;
    // RegisterValueType must not be repeated here.
    CAngelScriptClass<CFloat2>(_pCompiler, "CFloat2")
        .RegisterProperty("float x", offsetof(CFloat2, x))
        .RegisterProperty("float y", offsetof(CFloat2, y));
    // The pairs hold references, because the address of each value is given to the script engine
    // and used long after this function returns. A pair holding a value would yield an address
    // inside this local array.
    const std::pair<const char*, const CFloat2&> Constants[] = {
        {"CFloat2 float2_Up", float2_Up()},       {"CFloat2 float2_Down", float2_Down()},
        {"CFloat2 float2_Left", float2_Left()},   {"CFloat2 float2_Right", float2_Right()},
        {"CFloat2 float2_Null", float2_Null()},   {"CFloat2 float2_YAxis", float2_YAxis()},
        {"CFloat2 float2_XAxis", float2_XAxis()}};
    for (const auto& Constant : Constants)
        RegisterGlobalProperty(_pCompiler, Constant.first, const_cast<CFloat2*>(&Constant.second));

    CAngelScriptClass<CFloat3>(_pCompiler, "CFloat3").RegisterValueType(true, asOBJ_APP_CLASS_ALLFLOATS);
    // Same order as s_Float2, with CFloat3 in place of CFloat2. A new vector operation needs an
    // entry in both arrays and a line in RegisterVectorOperations.
    static const char* const s_Float3[] = {
        "const CFloat3& Normalize()",           "float GetNorm2()const",
        "float GetNorm()const",                 "float opMul(const CFloat3&in)const",
        "CFloat3 opMul(float)const",            "CFloat3& opMulAssign(float)",
        "CFloat3 opDiv(float)const",            "CFloat3& opDivAssign(float)",
        "CFloat3 opNeg()const",                 "CFloat3 opSub(const CFloat3&in)const",
        "CFloat3& opSubAssign(const CFloat3&in)", "CFloat3 opAdd(const CFloat3&in)const",
        "CFloat3& opAddAssign(const CFloat3&in)"};
    RegisterVectorOperations<CFloat3>(_pEngine, "CFloat3", s_Float3);
    CAngelScriptClass<CFloat3>(_pCompiler, "CFloat3")
        .RegisterProperty("float x", offsetof(CFloat3, x))
        .RegisterProperty("float y", offsetof(CFloat3, y))
        .RegisterProperty("float z", offsetof(CFloat3, z));
}

// ---- Maths ----
// A whole float as a script int: beyond the int's range it saturates, and
// NaN, which has no whole value, is refused and gives 0.
int ToScriptInt(float _fWhole, const char* _szOperation)
{
    // Must come before the range tests: every comparison with NaN is false, so NaN would pass both
    // of them and reach the cast, whose result is then undefined.
    if (!CheckScriptNumber(_fWhole, _szOperation, "its argument"))
        return 0;
    // The limit is 2^31 and not INT32_MAX, which has no exact float: the largest float below 2^31
    // is 2147483520. So 3000000000 gives 2147483647, and everything that passes fits an int.
    if (_fWhole >= 2147483648.0f)
        return INT32_MAX;
    // Strictly less, since -2^31 is itself a valid int and converts exactly.
    if (_fWhole < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(_fWhole);
}
// Beyond 2^31 every float is whole already; NaN stays NaN.
bool IsBeyondInt(float _f)
{
    // Written as a negated "less than" so that NaN counts as beyond: NaN < 2^31 is false, and the
    // negation makes it true. Turned into >= it would let NaN through to the int casts in Trunc
    // and Round.
    return !(std::fabs(_f) < 2147483648.0f);
}
// True ceiling and floor: whole negative numbers stay as they are.
int Ceil(float _f)
{
    // Rounds before converting, so 2.1 gives 3, -2.7 gives -2 and -2 stays -2. The text names the
    // operation for the refusal of a NaN.
    return ToScriptInt(std::ceil(_f), "Ceil");
}
int Floor(float _f)
{
    // Rounds towards minus infinity, unlike a plain cast: -2.1 gives -3, where Trunc gives -2.
    return ToScriptInt(std::floor(_f), "Floor");
}
float Trunc(float _f)
{
    // The cast to int drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. Values that
    // do not fit an int skip it, because converting them is undefined.
    return IsBeyondInt(_f) ? _f : static_cast<float>(static_cast<int>(_f));
}
float Round(float _f)
{
    if (IsBeyondInt(_f))
        return _f;
    // Halves go away from zero: 2.5 becomes 3.0 and is cut to 3, -2.5 becomes -3.0 and is cut to
    // -3. Adding 0.5 to negative numbers as well would turn -2.7 into -2.2 and then into -2.
    return _f >= 0.0f ? static_cast<float>(static_cast<int>(_f + 0.5f)) : static_cast<float>(static_cast<int>(_f - 0.5f));
}
// The arc cosine of -1 is pi; towers aim with it.
float ACos(float _f)
{
    // Exactly 1 gives exactly 0 without the library call. Arguments outside -1 to 1 are not
    // clamped and give NaN, so a script that computes a cosine must keep it in range.
    if (_f == 1.0f)
        return 0.0f;
    return static_cast<float>(std::acos(static_cast<double>(_f)));
}

void RegisterMaths(CAngelScriptCompiler* _pCompiler)
{
    RegisterGlobalFunction(_pCompiler, "int Ceil(float)", &Ceil);
    RegisterGlobalFunction(_pCompiler, "int Floor(float)", &Floor);
    RegisterGlobalFunction(_pCompiler, "float Trunc(float)", &Trunc);
    RegisterGlobalFunction(_pCompiler, "float Round(float)", &Round);
    // A negative argument gives NaN and raises nothing here; Ceil and Floor refuse such a value
    // later.
    GlobalFunction(_pCompiler, "float Sqrt(float)",
                   [](float _f) { return static_cast<float>(std::sqrt(static_cast<double>(_f))); });
    GlobalFunction(_pCompiler, "float Cos(float)",
                   [](float _f) { return static_cast<float>(std::cos(static_cast<double>(_f))); });
    GlobalFunction(_pCompiler, "float Sin(float)",
                   [](float _f) { return static_cast<float>(std::sin(static_cast<double>(_f))); });
    RegisterGlobalFunction(_pCompiler, "float ACos(float)", &ACos);
    // A power of two has a single bit set, and subtracting 1 clears it while setting those below:
    // 8 & 7 is 0, 12 & 11 is 8. Zero would pass the bit test, so the sign test excludes it
    // together with the negative numbers.
    GlobalFunction(_pCompiler, "bool IsPowerOf2(int)", [](int _i) { return _i > 0 && (_i & (_i - 1)) == 0; });
    GlobalFunction(_pCompiler, "CString ConvertToString(const float&in)",
                   [](const float& _f) { return Base::ConvertToString(_f); });
    GlobalFunction(_pCompiler, "CString ConvertToString(const uint&in)",
                   [](const uint32_t& _u) { return Base::ConvertToString(_u); });
    // Reads the leading number and ignores what follows: "12.5 px" gives 12.5, and a text that
    // does not begin with a number gives 0, which cannot be told from a real "0".
    GlobalFunction(_pCompiler, "float ConvertToFloat(const CString&in)",
                   [](const Base::CString& _strText) { return static_cast<float>(std::atof(_strText.c_str())); });
    GlobalFunction(_pCompiler, "uint ConvertToUInt(const CString&in)", [](const Base::CString& _strText) {
        // Always decimal, since the base is fixed at 10: "010" gives 10, and "0x10" stops at the x
        // and gives 0.
        return static_cast<uint32_t>(std::strtoul(_strText.c_str(), nullptr, 10));
    });
}

// ---- Cut-scenes ----
using RtcSig = void(Engine::CRtc*);
using CRtcHandler = CAngelScriptSubscriber<RtcSig>;

// The script handlers subscribed to each cut-scene, each holding a reference,
// dropped when the cut-scene goes.
class CRtcSubscriptions : public Base::CEventSubscriber<RtcSig>
{
public:
    static CRtcSubscriptions& Get()
    {
        // Built on first use and shared by all script engines in the process, which is why Forget
        // has to compare compilers before it drops anything.
        static CRtcSubscriptions s_Subscriptions;
        return s_Subscriptions;
    }
    // Gives the handler list of a cut-scene, creating it on first request. The destroyed event is
    // subscribed only at that moment, so each cut-scene reports its end here once, however many
    // handlers it has.
    CScriptSubscriptions& For(Engine::CRtc* _pRtc)
    {
        // Indexing inserts an empty pointer for an unknown cut-scene, so a null entry means it is
        // new. The reference stays valid during the registration below, as a map does not move its
        // elements.
        std::unique_ptr<CScriptSubscriptions>& pEntry = m_Entries[_pRtc];
        if (!pEntry)
        {
            pEntry = std::make_unique<CScriptSubscriptions>();
            _pRtc->RegisterToEventRtcDestroyed(this);
        }
        return *pEntry;
    }
    // Handlers go while their script engine can still take them.
    void SetCompiler(const CAngelScriptCompiler* _pCompiler)
    {
        m_pCompiler = _pCompiler;
        // Leaves Forget to be called back with a compiler, so that the handlers kept in this
        // static can be released for that compiler.
        Detail::RememberStatics(&Forget);
    }
    static void Forget(const CAngelScriptCompiler* _pCompiler)
    {
        CRtcSubscriptions& Self = Get();
        // Another compiler's end must not drop the handlers that belong to the current one.
        if (_pCompiler != Self.m_pCompiler)
            return;
        Self.m_pCompiler = nullptr;
        std::map<Engine::CRtc*, std::unique_ptr<CScriptSubscriptions>> Entries;
        // The entries leave the member before any handler is released. Code that reaches For or
        // Call during the release then finds an empty map, and the loop below walks a map nobody
        // else can change.
        Entries.swap(Self.m_Entries);
        for (auto& Entry : Entries)
        {
            // The cut-scenes still exist here, as destroyed ones were taken out by Call.
            // Unsubscribing keeps them from reporting to an entry that is gone; a later For
            // registers again.
            Entry.first->UnregisterFromEventRtcDestroyed(&Self);
            Entry.second->Clear();
        }
    }
    // Runs when a cut-scene announces its destruction. The entry must go, because the map is keyed
    // by address: a new cut-scene at the same address would find the old entry, and For would not
    // subscribe to its destroyed event.
    void Call(Engine::CRtc* _pRtc) override
    {
        auto oIter = m_Entries.find(_pRtc);
        if (oIter == m_Entries.end())
            return;
        // Taken out of the map before it is cleared, for the same reason as in Forget: releasing
        // handlers may lead back into this class, and the entry must no longer be found then.
        std::unique_ptr<CScriptSubscriptions> pEntry = std::move(oIter->second);
        m_Entries.erase(oIter);
        pEntry->Clear();
    }

private:
    // The keys are not owned. They stay valid because Call removes an entry as its cut-scene is
    // destroyed, and Forget dereferences the ones that remain.
    std::map<Engine::CRtc*, std::unique_ptr<CScriptSubscriptions>> m_Entries;
    // Kept only to be compared in Forget, never dereferenced. Null means that no compiler is
    // current.
    const CAngelScriptCompiler* m_pCompiler = nullptr;
};

// Subscribing and unsubscribing both reach the event through this one accessor, so the two cannot
// drift apart to different events.
Base::CEvent<RtcSig>& RtcEnded(Engine::CRtc* _pRtc)
{
    return _pRtc->GetEventRtcEnded();
}
Base::CEvent<RtcSig>& RtcSceneEnded(Engine::CRtc* _pRtc)
{
    return _pRtc->GetEventRtcSceneEnded();
}

void RegisterRtc(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using Engine::CRtc;
    CAngelScriptClass<CRtc> Rtc(_pCompiler, "CRtc");
    Rtc.RegisterRefType();
    CRtcSubscriptions::Get().SetCompiler(_pCompiler);
    // Registers the handler type by name and must precede the methods below, whose declarations
    // use CRtcEventHandler.
    Rtc.Event<RtcSig>("void RtcEvent(CRtc@)", "CRtcEventHandler");
    // Every call goes through the cut-scene's handle: one kept past
    // DestroyRtc raises a script exception (SScriptLiveness<CRtc>).
    CheckedObjectFunction(_pEngine, "CRtc", "void Play()", [](CRtc* _pThis) { _pThis->Play(); });
    CheckedObjectFunction(_pEngine, "CRtc", "void Stop()", [](CRtc* _pThis) { _pThis->Stop(); });
    CheckedObjectFunction(_pEngine, "CRtc", "bool NextScene()", [](CRtc* _pThis) { return _pThis->NextScene(); });
    CheckedObjectFunction(_pEngine, "CRtc", "bool IsLastScene() const",
                          [](CRtc* _pThis) { return _pThis->IsLastScene(); });
    // The @+ makes AngelScript manage the reference of the passed handle for the duration of the
    // call, so the lambda releases nothing itself. A handler that is to stay needs the reference
    // its subscription holds.
    CheckedObjectFunction(_pEngine, "CRtc", "void RegisterToEventRtcEnded(CRtcEventHandler@+)",
                          [](CRtc* _pThis, CRtcHandler* _pHandler)
                          { CRtcSubscriptions::Get().For(_pThis).Subscribe(RtcEnded(_pThis), _pHandler); });
    CheckedObjectFunction(_pEngine, "CRtc", "void RegisterToEventRtcSceneEnded(CRtcEventHandler@+)",
                          [](CRtc* _pThis, CRtcHandler* _pHandler)
                          { CRtcSubscriptions::Get().For(_pThis).Subscribe(RtcSceneEnded(_pThis), _pHandler); });
    // For creates an entry here as well when the cut-scene has none, so unsubscribing without an
    // earlier subscription works on an empty list.
    CheckedObjectFunction(_pEngine, "CRtc", "void UnregisterFromEventRtcEnded(CRtcEventHandler@+)",
                          [](CRtc* _pThis, CRtcHandler* _pHandler)
                          { CRtcSubscriptions::Get().For(_pThis).Unsubscribe(RtcEnded(_pThis), _pHandler); });
    CheckedObjectFunction(_pEngine, "CRtc", "void UnregisterFromEventRtcSceneEnded(CRtcEventHandler@+)",
                          [](CRtc* _pThis, CRtcHandler* _pHandler)
                          { CRtcSubscriptions::Get().For(_pThis).Unsubscribe(RtcSceneEnded(_pThis), _pHandler); });

    using Engine::CRtcPlayer;
    CAngelScriptClass<CRtcPlayer> Player(_pCompiler, "CRtcPlayer");
    Player.RegisterRefType();
    CheckedObjectFunction(_pEngine, "CRtcPlayer", "CRtc@ CreateRtcFromFile(const CFileName&in)",
                          [](CRtcPlayer* _pThis, const Base::CFileName& _FileName) -> CRtc*
                          {
                              // The player's own CreateRtcFromFile, with the
                              // load refused rather than ending the game.
                              const Base::CFileName FileName = AlignedFileName(_FileName);
                              // An empty name is not treated as an error: the script gets a null
                              // handle and no refusal is raised at this point.
                              if (!FileName.IsValid())
                                  return nullptr;
                              const Engine::CTypedResourceHandle<Engine::CRtcData> Data =
                                  LoadScriptFile<Engine::CRtcData>(FileName, "CRtcPlayer.CreateRtcFromFile");
                              // A failed load also ends in a null handle, so scripts have to test
                              // the result before they use it.
                              return Data.IsValidHandle() ? _pThis->CreateRtc(Data) : nullptr;
                          });
    CheckedObjectFunction(_pEngine, "CRtcPlayer", "void DestroyRtc(CRtc@)",
                          [](CRtcPlayer* _pThis, CRtc* _pRtc)
                          {
                              // Null is ignored, so a script may pass on the result of a
                              // CreateRtcFromFile that gave nothing.
                              if (_pRtc != nullptr)
                                  _pThis->DestroyRtc(_pRtc);
                          });
}

// ---- Materials ----
// AngelScript keeps script values at 4-byte boundaries, and the handle's own
// code (checked for alignment in sanitized builds) must only see it aligned.
// The handle does not depend on its address, so its bytes are moved between
// the script's slot and an aligned buffer around every operation.
using CMaterialHandle = Engine::CTypedResourceHandle<Engine::CMaterial>;

// Raw bytes with the handle's size and alignment. No handle is constructed or destroyed by the
// buffer itself: whoever fills it decides whether the bytes are an owner or only a view of one.
struct SAlignedMaterial
{
    alignas(CMaterialHandle) unsigned char m_Bytes[sizeof(CMaterialHandle)];
    CMaterialHandle* Get() { return reinterpret_cast<CMaterialHandle*>(m_Bytes); }
};

void ConstructMaterial(void* _pMemory)
{
    SAlignedMaterial Aligned;
    new (Aligned.Get()) CMaterialHandle();
    // Moves the new handle into the script's slot. The buffer's copy is deliberately not
    // destroyed, since the slot now owns what the handle holds and a destructor call here would
    // release it twice.
    std::memcpy(_pMemory, Aligned.m_Bytes, sizeof(CMaterialHandle));
}
void CopyConstructMaterial(void* _pMemory, const void* _pOther)
{
    SAlignedMaterial Other;
    // Only a view of the source: the script's other slot keeps owning that handle, so it is not
    // destroyed here. The copy constructor below makes the second owner, and its bytes move to the
    // new slot.
    std::memcpy(Other.m_Bytes, _pOther, sizeof(CMaterialHandle));
    SAlignedMaterial Aligned;
    new (Aligned.Get()) CMaterialHandle(*Other.Get());
    std::memcpy(_pMemory, Aligned.m_Bytes, sizeof(CMaterialHandle));
}
void DestructMaterial(void* _pMemory)
{
    SAlignedMaterial Aligned;
    // The slot's handle is moved into the buffer and destroyed there. The bytes left in the slot
    // are stale afterwards and must not be read as a handle again.
    std::memcpy(Aligned.m_Bytes, _pMemory, sizeof(CMaterialHandle));
    Aligned.Get()->~CMaterialHandle();
}

void RegisterMaterial(asIScriptEngine* _pEngine)
{
    // Needs a non-null engine, which the caller has tested. The CDAK flag states that the C++ type
    // has a constructor, destructor, assignment and copy constructor, which decides how native
    // calls pass it. Each following step runs only if the one before succeeded, so the single
    // check at the end sees the first error.
    int r = _pEngine->RegisterObjectType("CMaterial", sizeof(CMaterialHandle), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    if (r >= 0)
        r = _pEngine->RegisterObjectBehaviour("CMaterial", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(&ConstructMaterial),
                                              asCALL_CDECL_OBJFIRST);
    if (r >= 0)
        r = _pEngine->RegisterObjectBehaviour("CMaterial", asBEHAVE_CONSTRUCT, "void f(const CMaterial&in)",
                                              asFUNCTION(&CopyConstructMaterial), asCALL_CDECL_OBJFIRST);
    if (r >= 0)
        r = _pEngine->RegisterObjectBehaviour("CMaterial", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(&DestructMaterial),
                                              asCALL_CDECL_OBJFIRST);
    Detail::Check(r);
}

// ---- Sound ----
void PlayTrack(const Engine::CResourceHandle& _Resource, bool _bLoop)
{
    Engine::CApplication* pApplication = Engine::GetApplication();
    // Without an application or a player the call does nothing, so scripts can ask for sounds
    // where none can be played.
    Engine::CSoundPlayer* pPlayer = pApplication != nullptr ? pApplication->GetSoundPlayer() : nullptr;
    if (pPlayer == nullptr)
        return;
    const Engine::CTypedResourceHandle<Engine::CSound> Sound(_Resource);
    pPlayer->PlaySound(Sound, _bLoop, 0.0f);
}

// A file that cannot be played is refused with the script's place; an
// empty name plays nothing, as the player's invalid handle does.
void PlayFile(const Base::CFileName& _ScriptFileName, bool _bLoop, bool _bStreamed)
{
    const Base::CFileName FileName = AlignedFileName(_ScriptFileName);
    // Tested on the copy, not on the script's value, so no engine code runs on a misaligned
    // object.
    if (!FileName.IsValid())
        return;
    // Names the script function that was called, so the refusals below point to PlayMusic or
    // PlaySound although both share this code.
    const char* szOperation = _bStreamed ? "PlayMusic" : "PlaySound";
    const Engine::CTypedResourceHandle<Engine::CSound> Sound =
        LoadScriptFile<Engine::CSound>(FileName, szOperation, _bStreamed ? ScriptFileUse::Stream : ScriptFileUse::Load);
    // Read already (streamed, or loaded at once) and without a format: its
    // header was refused. One still queued is found out by its track.
    const Engine::CSound* pSound = Sound.Get();
    // All three parts are needed. A sound still waiting to be loaded also has no info yet, and
    // testing only for that would refuse good files; only one that is loaded or streamed can be
    // judged by its missing format.
    if (pSound != nullptr && (pSound->IsLoaded() || pSound->IsStreamedSound()) && pSound->GetSoundInfo() == nullptr)
    {
        RefuseScriptArgument(szOperation, FileName.GetFullFileName(), "the file holds no sound that can be played");
        return;
    }
    PlayTrack(Sound, _bLoop);
}

Engine::CSoundPlayer* GetSoundPlayer()
{
    Engine::CApplication* pApplication = Engine::GetApplication();
    // Callers must test the result: it is null when there is no application, and whatever the
    // application returns otherwise.
    return pApplication != nullptr ? pApplication->GetSoundPlayer() : nullptr;
}

struct SEnumValue
{
    const char* m_szName;
    int m_iValue;
};

// Maps the names scripts use to numeric codes. The values are written out because they are not
// consecutive: "NumPadDot" is 83, "SysRQ" 84 and "Key102" 86, so a row's position cannot serve as
// its code. A renamed row breaks the scripts that use the old name.
const SEnumValue s_ScanCodes[] = {
    {"Error", 0},
    {"Escape", 1},
    {"One", 2},
    {"Two", 3},
    {"Three", 4},
    {"Four", 5},
    {"Five", 6},
    {"Six", 7},
    {"Seven", 8},
    {"Eight", 9},
    {"Nine", 10},
    {"Zero", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"BackSpace", 14},
    {"Tabulation", 15},
    {"Q", 16},
    {"W", 17},
    {"E", 18},
    {"R", 19},
    {"T", 20},
    {"Y", 21},
    {"U", 22},
    {"I", 23},
    {"O", 24},
    {"P", 25},
    {"LeftBracket", 26},
    {"RightBracket", 27},
    {"Return", 28},
    {"LeftControl", 29},
    {"A", 30},
    {"S", 31},
    {"D", 32},
    {"F", 33},
    {"G", 34},
    {"H", 35},
    {"J", 36},
    {"K", 37},
    {"L", 38},
    {"SemiColon", 39},
    {"Quote", 40},
    {"Tild", 41},
    {"LeftShift", 42},
    {"BackSlash", 43},
    {"Z", 44},
    {"X", 45},
    {"C", 46},
    {"V", 47},
    {"B", 48},
    {"N", 49},
    {"M", 50},
    {"Comma", 51},
    {"Dot", 52},
    {"Slash", 53},
    {"RightShift", 54},
    {"Multiply", 55},
    {"LeftAlt", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"Pause", 69},
    {"ScrollLock", 70},
    {"NumPad7", 71},
    {"NumPad8", 72},
    {"NumPad9", 73},
    {"NumPadMinus", 74},
    {"NumPad4", 75},
    {"NumPad5", 76},
    {"NumPad6", 77},
    {"NumPadPlus", 78},
    {"NumPad1", 79},
    {"NumPad2", 80},
    {"NumPad3", 81},
    {"NumPad0", 82},
    {"NumPadDot", 83},
    {"SysRQ", 84},
    {"Key102", 86},
    {"F11", 87},
    {"F12", 88},
    {"F13", 100},
    {"F14", 101},
    {"F15", 102},
    {"Kana", 112},
    {"ABNT_C1", 115},
    {"Convert", 121},
    {"NoConvert", 123},
    {"Yen", 125},
    {"ABNT_C2", 126},
    {"NumpadEquals", 141},
    {"PrevTrack", 144},
    {"At", 145},
    {"Colon", 146},
    {"Underline", 147},
    {"Kanji", 148},
    {"Stop", 149},
    {"AX", 150},
    {"Unlabeled", 151},
    {"NextTrack", 153},
    {"NumpadEnter", 156},
    {"RightControl", 157},
    {"Mute", 160},
    {"Calculator", 161},
    {"PlayPause", 162},
    {"MediaStop", 164},
    {"VolumeDown", 174},
    {"VolumeUp", 176},
    {"WebHome", 178},
    {"NumpadComma", 179},
    {"Divide", 181},
    {"PrintScreen", 183},
    {"RightAlt", 184},
    {"NumLock", 197},
    {"Home", 199},
    {"UpArrow", 200},
    {"PageUp", 201},
    {"LeftArrow", 203},
    {"RightArrow", 205},
    {"End", 207},
    {"DownArrow", 208},
    {"PageDown", 209},
    {"Insert", 210},
    {"Suppr", 211},
    {"LeftWindows", 219},
    {"RightWindows", 220},
    {"AppMenu", 221},
    {"Power", 222},
    {"Sleep", 223},
    {"Wake", 227},
    {"WebSearch", 229},
    {"WebFavorites", 230},
    {"WebRefresh", 231},
    {"WebStop", 232},
    {"WebForward", 233},
    {"WebBack", 234},
    {"MyComputer", 235},
    {"Mail", 236},
    {"MediaSelect", 237},
};

void RegisterInput(CAngelScriptCompiler* _pCompiler)
{
    // Both enums come before the handler signatures; the mouse signature names MouseButton and
    // would not be understood without it.
    CAngelScriptEnum Buttons(_pCompiler, "MouseButton");
    Buttons.AddValue("LeftButton", Engine::MouseButton::LeftButton)
        .AddValue("MiddleButton", Engine::MouseButton::MiddleButton)
        .AddValue("RightButton", Engine::MouseButton::RightButton);
    CAngelScriptEnum ScanCodes(_pCompiler, "ScanCode");
    for (const SEnumValue& Value : s_ScanCodes)
        ScanCodes.AddValue(Value.m_szName, Value.m_iValue);

    // GetPosition returns a CFloat2, so the vectors must be registered before this function runs.
    CAngelScriptClass<Engine::CMouse>(_pCompiler, "CMouseInfo")
        .RegisterRefType()
        .Method("const CFloat2& GetPosition()const", &Engine::CMouse::GetPosition);
    CAngelScriptClass<Engine::CKeyboard>(_pCompiler, "CKeyboardInfo").RegisterRefType();

    // The key arrives as a uint8, not as a ScanCode. The codes in the table fit, the highest being
    // 237, so a script can compare the two after conversion.
    CAngelScriptSubscriber<void(const Engine::CKeyboard*, uint8_t, bool)>::RegisterEvent(
        _pCompiler, "void KeyEvent (const CKeyboardInfo@, uint8, bool)", "CKeyEventHandler");
    // The forms' own signature, so the handler joins their events as it is.
    CAngelScriptSubscriber<bool(const Engine::CMouse&, Engine::MouseButton::Type)>::RegisterEvent(
        _pCompiler, "bool MouseButtonEvent (const CMouseInfo@, MouseButton)", "CMouseButtonEventHandler");
}
} // namespace

void RegisterEngineScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    // With no usable compiler or engine nothing at all is registered, and the helpers below can
    // rely on both pointers.
    CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler);
    asIScriptEngine* pEngine = pCompiler != nullptr ? pCompiler->GetASEngine() : nullptr;
    if (pEngine == nullptr)
        return;

    // Scripts assign to the shared colours, which change for everyone.
    CAngelScriptClass<CColor>(pCompiler, "CColor")
        .RegisterValueType(true, asOBJ_APP_CLASS_ALLFLOATS)
        .RegisterProperty("float r", offsetof(CColor, r))
        .RegisterProperty("float g", offsetof(CColor, g))
        .RegisterProperty("float b", offsetof(CColor, b));
    RegisterGlobalProperty(pCompiler, "CColor colorBlack", const_cast<CColor*>(&colorBlack()));
    RegisterGlobalProperty(pCompiler, "CColor colorWhite", const_cast<CColor*>(&colorWhite()));
    RegisterGlobalProperty(pCompiler, "CColor colorRed", const_cast<CColor*>(&colorRed()));
    RegisterGlobalProperty(pCompiler, "CColor colorBlue", const_cast<CColor*>(&colorBlue()));
    RegisterGlobalProperty(pCompiler, "CColor colorGreen", const_cast<CColor*>(&colorGreen()));

    // Texts and file names come early because the trace functions, the conversions in
    // RegisterMaths, the localizer and the cut-scenes name them in their declarations.
    RegisterString(pCompiler, pEngine);
    RegisterFileName(pCompiler, pEngine);

    RegisterTrace(pCompiler);
    RegisterGlobalFunction(pCompiler, "void TraceEvent(const CString&in, const CString&in, const CString&in)",
                           &TraceEventGlobal<TraceCall::Trace>);
    RegisterGlobalFunction(pCompiler, "void StartTraceEvent(const CString&in, const CString&in, const CString&in)",
                           &TraceEventGlobal<TraceCall::Start>);
    RegisterGlobalFunction(pCompiler, "void EndTraceEvent(const CString&in, const CString&in, const CString&in)",
                           &TraceEventGlobal<TraceCall::End>);

    RegisterVectors(pCompiler, pEngine);
    RegisterMaths(pCompiler);

    // Scripts only pass materials on.
    RegisterMaterial(pEngine);

    // Must precede CLocalizer, whose GetLanguage and SetLanguage name this enum.
    CAngelScriptEnum Languages(pCompiler, "Language");
    Languages.AddValue("French", Engine::Language::French)
        .AddValue("English", Engine::Language::English)
        .AddValue("Spanish", Engine::Language::Spanish)
        .AddValue("German", Engine::Language::German)
        .AddValue("Italian", Engine::Language::Italian)
        .AddValue("Dutch", Engine::Language::Dutch)
        .AddValue("Swedish", Engine::Language::Swedish)
        .AddValue("BrazilianPortuguese", Engine::Language::BrazilianPortuguese);
    CAngelScriptClass<Engine::CLocalizer>(pCompiler, "CLocalizer")
        .RegisterRefType()
        .Method("bool AreTextsAvailable() const", &Engine::CLocalizer::AreTextsAvailable)
        // Scripts speak the player's language in their own plain words when
        // the texts failed to load.
        .Method("Language GetLanguage() const", &Engine::CLocalizer::GetLanguage)
        ;
    // A language outside the enumeration would be read as an index of the
    // text tables.
    ObjectFunction(pEngine, "CLocalizer", "void SetLanguage(Language)",
                   [](Engine::CLocalizer* _pThis, Engine::Language::Type _Language) {
                       // A script enum is an int underneath and can be given any number by
                       // conversion, so both ends are tested. Count is the first value refused.
                       if (_Language >= 0 && _Language < Engine::Language::Count)
                           _pThis->SetLanguage(_Language);
                       else
                           RefuseScriptArgument("CLocalizer.SetLanguage",
                                                "language " + Base::CString(std::to_string(int(_Language))),
                                                "it is none of the languages");
                   });
    // The identifier may be a member of a script object, at a 4-byte
    // boundary: the localizer is handed a copy.
    ObjectFunction(pEngine, "CLocalizer", "const CString& LocalizeText(const CString&in)",
                   [](const Engine::CLocalizer* _pThis, const Base::CString& _strIdentifier) -> const Base::CString& {
                       return _pThis->LocalizeText(Base::CString(_strIdentifier));
                   });
    ObjectFunction(pEngine, "CLocalizer", "const CFileName& LocalizeResource(const CString&in)",
                   [](const Engine::CLocalizer* _pThis, const Base::CString& _strIdentifier) -> const Base::CFileName& {
                       // An identifier the texts do not name is refused with the
                       // empty name, which plays, shows and loads nothing.
                       const Base::CString strIdentifier(_strIdentifier);
                       // The lookup is only made for a known identifier; an unknown one is
                       // reported with its name and does not reach LocalizeResource.
                       if (_pThis->HasResource(strIdentifier))
                           return _pThis->LocalizeResource(strIdentifier);
                       RefuseScriptArgument("CLocalizer.LocalizeResource", "identifier " + strIdentifier,
                                            "the localized texts name no file by it");
                       // The function returns a reference, so the fallback has to be an object
                       // that lives on after the call; a local empty name would be gone.
                       return Base::CFileName::GetEmpty();
                   });

    // Declares no methods, so a script class can implement it without providing any; it serves as
    // a common type for handles.
    Detail::Check(pEngine->RegisterInterface("IEventHandler"));

    CAngelScriptClass<Engine::IAdsManager>(pCompiler, "CAdsManager")
        .RegisterRefType()
        .Method("void DisplayInterstitial()", &Engine::IAdsManager::DisplayInterstitial);

    // Comes after the file names, since CreateRtcFromFile takes one.
    RegisterRtc(pCompiler, pEngine);
    RegisterInput(pCompiler);
}

void RegisterSoundScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler);
    // The declarations below also name CFileName, so RegisterEngineScriptAPI has to have run on
    // the same compiler first.
    if (pCompiler == nullptr || pCompiler->GetASEngine() == nullptr)
        return;
    // The player's further types have no script names.
    CAngelScriptEnum(pCompiler, "SoundType").AddValue("FX", Engine::SoundType::FX).AddValue("Music", Engine::SoundType::Music);

    GlobalFunction(pCompiler, "void PlayMusic(const CFileName&in, bool)", [](const Base::CFileName& _FileName, bool _bLoop) {
        // The last argument is the only difference from PlaySound: true opens the file as a
        // stream, false loads it as a whole.
        PlayFile(_FileName, _bLoop, true);
    });
    GlobalFunction(pCompiler, "void PlaySound(const CFileName&in, bool)", [](const Base::CFileName& _FileName, bool _bLoop) {
        PlayFile(_FileName, _bLoop, false);
    });
    GlobalFunction(pCompiler, "void StopAllSounds()", []() {
        // The player is looked up on every call and not kept from registration time, so the
        // function follows whatever player the application has at that moment.
        if (Engine::CSoundPlayer* pPlayer = GetSoundPlayer())
            pPlayer->StopAllSounds();
    });
    GlobalFunction(pCompiler, "void PauseAllSounds(SoundType)", [](Engine::SoundType::Type _Type) {
        if (Engine::CSoundPlayer* pPlayer = GetSoundPlayer())
            pPlayer->PauseAllSounds(_Type);
    });
    GlobalFunction(pCompiler, "void ResumeAllSounds(SoundType)", [](Engine::SoundType::Type _Type) {
        if (Engine::CSoundPlayer* pPlayer = GetSoundPlayer())
            pPlayer->ResumeAllSounds(_Type);
    });

    // Registered before CSoundPlayer, whose GetSoundMixer returns a handle to it.
    CAngelScriptClass<Engine::CSoundMixer>(pCompiler, "CSoundMixer")
        .RegisterRefType()
        .Method("float GetGeneralVolume(SoundType) const", &Engine::CSoundMixer::GetGeneralVolume);
    // A volume that is no number has no level: refused, the volume stays.
    ObjectFunction(pCompiler->GetASEngine(), "CSoundMixer", "void SetGeneralVolume(SoundType, float)",
                   [](Engine::CSoundMixer* _pThis, Engine::SoundType::Type _Type, float _fVolume) {
                       if (CheckScriptNumber(_fVolume, "CSoundMixer.SetGeneralVolume", "the volume"))
                           _pThis->SetGeneralVolume(_Type, _fVolume);
                   });
    CAngelScriptClass<Engine::CSoundPlayer>(pCompiler, "CSoundPlayer")
        .RegisterRefType()
        .Method("CSoundMixer@ GetSoundMixer()", &Engine::CSoundPlayer::GetSoundMixer);
}
void SetTraceEventTarget(TraceEventTarget _pTarget)
{
    // Replaces the previous target, as there is only one, and null switches tracing off again. It
    // can be set before or after registration, because TraceEventGlobal reads it at each event.
    TraceTarget() = _pTarget;
}
} // namespace Scripting
