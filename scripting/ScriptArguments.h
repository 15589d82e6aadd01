// What scripts hand in is outside input: a file name, a template or an index
// that cannot be served is refused when the call is made, told with the
// script's file and line, and the object called is left as it was. A name
// that would only fail once the queued load ran (a frame later, with nobody
// to name) or whose type no loader knows is stopped here, never later.
#pragma once

#include "base/FileName.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "engine/resources/ResourceHandle.h"

namespace Scripting
{
// Whether a script's call is running now.
bool IsScriptCalling();
// Where the running script stands: "Data/Scripts/Menu.zrass, line 12, in
// void ShowMenu()"; "no script running" when no script called.
Base::CString GetScriptCaller();

// Logs "<operation> refused <what>: <why> (called from <caller>)" at level
// Error.
void RefuseScriptArgument(const char* _szOperation, const Base::CString& _strWhat,
                          const Base::CString& _strWhy);

// Whether a number handed to _szOperation as _szWhat is one: NaN is refused
// as above (a count or a delay of NaN never ends, a volume of NaN has no
// level).
bool CheckScriptNumber(float _fValue, const char* _szOperation, const char* _szWhat);

// How the resource of a checked name is asked for.
namespace ScriptFileUse
{
enum Type
{
    Load,   // LoadResource: at once or queued, as the manager loads
    Stream, // LoadStreamedResource
};
} // namespace ScriptFileUse

// Whether a name handed to _szOperation can give a resource of class _Type
// (any class when null): valid, below the data folder, of a type a loader
// knows, of that class, and there. A refusal is told as above. Callers that
// give the empty name a meaning of its own (no music, an empty slot) keep it
// and do not ask.
bool CheckScriptFile(const Base::CFileName& _FileName, const char* _szOperation,
                     Base::CTypeID _Type, ScriptFileUse::Type _Use = ScriptFileUse::Load);

// The resource after the check; an invalid handle when the check refuses
// the name or its load, made at once, fails (told the same way).
Engine::CResourceHandle LoadScriptFile(const Base::CFileName& _FileName, const char* _szOperation,
                                       Base::CTypeID _Type,
                                       ScriptFileUse::Type _Use = ScriptFileUse::Load);
template <class T>
Engine::CTypedResourceHandle<T> LoadScriptFile(const Base::CFileName& _FileName,
                                               const char* _szOperation,
                                               ScriptFileUse::Type _Use = ScriptFileUse::Load)
{
    return Engine::CTypedResourceHandle<T>(
        LoadScriptFile(_FileName, _szOperation, Base::CTypeInfo<T>::GetID(), _Use));
}
} // namespace Scripting
