// AngelScript 2.35.1 folds constant expressions even after it has reported
// that an operand cannot be converted: a bitwise operator given a bool or text
// constant ends in an assertion inside the library, and an arithmetic,
// increment, index or member operator given null reads through a null
// pointer. Either takes the whole process down, and scripts are game data, so
// the compiler looks for these forms with the engine's own tokenizer and
// refuses them as ordinary compile errors before the engine sees them. Every
// form refused is a compile error in a script anyway.
#pragma once

#include <string_view>
#include <vector>

#include "scripting/AngelScript.h"

namespace Scripting
{
struct SFoldingFault
{
    // 1-based, as the engine's own messages count; 0 when the text is safe.
    int m_iRow = 0;
    int m_iColumn = 0;
    const char* m_szMessage = nullptr;
};

// One entry per text, in order. The texts are the sections of one module:
// a constant declared in one is seen by all.
std::vector<SFoldingFault> FindFoldingFaults(const AngelScript::asIScriptEngine& _Engine,
                                             const std::vector<std::string_view>& _Texts);
} // namespace Scripting
