// What the game's file loaders share: value forms read as the format writes
// them, and one way to refuse a file. A refused file throws
// Base::CException naming the file and the key, so the resource manager
// leaves the resource unloaded and the game goes on without it.
#pragma once

#include <cstdint>
#include <span>

#include "base/NumberText.h"
#include "base/String.h"
#include "base/maths/Vector2.h"
#include "base/maths/Spline.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CFileName;
} // namespace Base

namespace Engine
{
class CAhsNode;
class IResource;
} // namespace Engine

namespace TD::DataFile
{
// The file the resource was requested as, else its name.
Base::CString NameOf(const Engine::IResource& _Resource);

[[noreturn]] void Refuse(const Engine::IResource& _Resource, const char* _szKey, const Base::CString& _strProblem);

// The first node with that key below _Parent (depth first); refuses the file
// when there is none.
const Engine::CAhsNode& Require(const Engine::IResource& _Resource, const Engine::CAhsNode& _Parent,
                                const char* _szKey);
// The same among the direct children.
const Engine::CAhsNode& RequireChild(const Engine::IResource& _Resource, const Engine::CAhsNode& _Parent,
                                     const char* _szKey);

// The span a key's number may hold, both ends included.
using SRange = Base::NumberText::SSpan;

// Spans several files share. World pixels: far past any field, and still
// where a float holds a fraction of a pixel.
inline constexpr SRange kCoordinates{-65536.0, 65536.0};
inline constexpr SRange kSizes{0.0, 65536.0};
// A time key: an hour is far past any wave, delay or cool-down.
inline constexpr SRange kSeconds{0.0, 3600.0};
// What a player can hold: one below the player's cog limit, which refuses
// any amount that would reach it.
inline constexpr uint32_t kMostCogs = 9998;
// Entrances are named by their tile's index on a grid of 255 x 255 at most.
inline constexpr uint32_t kMostTileIndex = 255 * 255 - 1;

// The game's files read their numbers with the whole-text reading of
// Base::NumberText: a value must be a number and nothing else, within the
// key's span; anything else refuses the file, naming the file and the key.
// A decimal: a sign, digits with an optional fraction and exponent ("nan",
// "inf", words and trailing text are refused).
float ReadFloat(const Engine::IResource& _Resource, const char* _szKey,
                const Base::CString& _strText, SRange _Range);
// A whole number: an optional "+", digits, and a fraction that is dropped
// ("2.5" is 2); a minus sign, an exponent or a value past 32 bits refuses.
uint32_t ReadUnsigned(const Engine::IResource& _Resource, const char* _szKey,
                      const Base::CString& _strText, uint32_t _uMost, uint32_t _uLeast = 0);
// The same with an optional sign.
int32_t ReadSigned(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, int32_t _iLeast, int32_t _iMost);
// True exactly when the upper-cased text is "TRUE".
bool ReadBool(const Base::CString& _strText);
// Two numbers split at one blank, each within the span; further pieces are
// ignored after a report, fewer than two refuse the file.
CFloat2 ReadVector(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range);
// Vectors joined by ","; a trailing "," is allowed, an empty value is an
// empty path, an empty point refuses the file.
void ReadPointList(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range, Maths::CSpline& _Path);

// The file a key names, requested through the running resource manager (at
// once or queued, as it loads). An invalid name requests nothing and gives an
// invalid handle, as does a request the manager refuses (a name outside the
// data folder, a file still loading: a cycle). A name without loader, a file
// whose type is not among _TypeNames (when any are given), a file that does
// not exist and one that fails to load at once refuse this file, naming the
// key.
Engine::CResourceHandle RequestFile(const Engine::IResource& _Resource, const char* _szKey,
                                    const Base::CFileName& _FileName,
                                    std::span<const char* const> _TypeNames = {});

// The same, checked against the class: another class refuses this file.
template <class T>
Engine::CTypedResourceHandle<T> Request(const Engine::IResource& _Resource, const char* _szKey,
                                        const Base::CFileName& _FileName)
{
    Engine::CResourceHandle Handle = RequestFile(_Resource, _szKey, _FileName);
    if (Handle.GetResource() != nullptr && !Handle.GetResource()->IsTypeOf(T::GetStaticType()))
        Refuse(_Resource, _szKey, "names a file of another type");
    return Engine::CTypedResourceHandle<T>(Handle);
}

// "x y" with "%g" numbers (three-digit exponents, as every stored text).
Base::CString WriteVector(const CFloat2& _Value);
// The waypoints as vectors joined by ",".
Base::CString WritePointList(const Maths::CSpline& _Path);
} // namespace TD::DataFile
