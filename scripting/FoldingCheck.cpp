#include "scripting/FoldingCheck.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>

using namespace AngelScript;

namespace Scripting
{
namespace
{
constexpr const char* kBitwiseOnBoolOrText = "bitwise operator on a bool or text constant";
constexpr const char* kOperatorOnNull = "arithmetic, increment, index or member operator on null";

// Deeper than the compiler's own bracket limit lets any text go; a guard, so
// that no input can make this scan recurse without bound.
constexpr int kMaxDepth = 1024;

struct SToken
{
    std::string_view m_Text;
    asETokenClass m_Class = asTC_UNKNOWN;
    size_t m_Offset = 0;
};

std::vector<SToken> Tokenize(const asIScriptEngine& _Engine, std::string_view _Text)
{
    std::vector<SToken> Tokens;
    size_t Offset = 0;
    while (Offset < _Text.size())
    {
        asUINT Length = 0;
        const asETokenClass Class = _Engine.ParseToken(_Text.data() + Offset, _Text.size() - Offset, &Length);
        const size_t Step = std::max<size_t>(Length, 1);
        if (Class != asTC_WHITESPACE && Class != asTC_COMMENT)
            Tokens.push_back({_Text.substr(Offset, Step), Class, Offset});
        Offset += Step;
    }
    return Tokens;
}

// What the scan knows of an expression's value. Only what the engine folds
// matters: Other is anything it cannot fold (a call, a member, a variable of
// a type the scan does not know is left as Number, which is never refused on
// its own).
enum class Kind
{
    Number,
    Bool,
    Text,
    Null,
    Other
};

bool IsBoolOrText(Kind _Kind)
{
    return _Kind == Kind::Bool || _Kind == Kind::Text;
}

bool IsFoldable(Kind _Kind)
{
    return _Kind == Kind::Number || _Kind == Kind::Bool || _Kind == Kind::Text;
}

enum class Group
{
    None,
    Logical,
    Comparison,
    Bitwise,
    Arithmetic
};

struct SBinary
{
    std::string_view m_Text;
    int m_iLevel;
    Group m_Group;
};

// The engine's precedence, loosest first; the bitwise operators bind tighter
// than the comparisons, unlike C.
constexpr SBinary kBinaries[] = {
    {"||", 1, Group::Logical},       {"or", 1, Group::Logical},         {"&&", 2, Group::Logical},
    {"and", 2, Group::Logical},      {"==", 3, Group::Comparison},      {"!=", 3, Group::Comparison},
    {"^^", 3, Group::Logical},       {"xor", 3, Group::Logical},        {"is", 3, Group::Comparison},
    {"!is", 3, Group::Comparison},   {"<", 4, Group::Comparison},       {"<=", 4, Group::Comparison},
    {">", 4, Group::Comparison},     {">=", 4, Group::Comparison},      {"|", 5, Group::Bitwise},
    {"^", 6, Group::Bitwise},        {"&", 7, Group::Bitwise},          {"<<", 8, Group::Bitwise},
    {">>", 8, Group::Bitwise},       {">>>", 8, Group::Bitwise},        {"+", 9, Group::Arithmetic},
    {"-", 9, Group::Arithmetic},     {"*", 10, Group::Arithmetic},      {"/", 10, Group::Arithmetic},
    {"%", 10, Group::Arithmetic},    {"**", 11, Group::Arithmetic},
};

// Names whose value the engine folds as a bool. A name declared at the top
// level of a section (or of a namespace) counts in every section; one
// declared in a block counts from its declaration to the block's end.
using CNameSet = std::set<std::string, std::less<>>;
using CRanges = std::set<std::pair<size_t, size_t>>;
using CScopedNames = std::map<std::string, CRanges, std::less<>>;
// More blocks than this declaring one name make it count everywhere: the
// look-up stays short on any text.
constexpr size_t kMaxScopesPerName = 64;

constexpr std::string_view kPrimitives[] = {"bool",  "int",    "int8",   "int16",  "int32",  "int64", "uint",
                                            "uint8", "uint16", "uint32", "uint64", "float",  "double"};

bool IsPrimitive(std::string_view _Text)
{
    return std::find(std::begin(kPrimitives), std::end(kPrimitives), _Text) != std::end(kPrimitives);
}

class CScan
{
public:
    CScan(const std::vector<SToken>& _Tokens, const CNameSet& _Global, const CScopedNames& _Scoped)
        : m_Tokens(_Tokens), m_Global(_Global), m_Scoped(_Scoped)
    {
    }

    // Parses one expression from _Index; false when none starts there.
    // _Index ends on the first token not taken, which may be one the
    // expression could not use: whoever called decides what to do with it.
    // Whatever the outcome, it never moves back.
    bool Expression(size_t& _Index, Kind& _Kind, int _iDepth)
    {
        if (_iDepth > kMaxDepth || !Binary(_Index, _Kind, 1, _iDepth))
            return false;
        if (Is(_Index, "?"))
        {
            ++_Index;
            Kind Branch = Kind::Other;
            if (Expression(_Index, Branch, _iDepth + 1) && Is(_Index, ":"))
            {
                ++_Index;
                Expression(_Index, Branch, _iDepth + 1);
            }
            _Kind = Kind::Other;
        }
        return true;
    }

    const SToken* GetFault() const { return m_pFault; }
    const char* GetFaultMessage() const { return m_szFaultMessage; }

private:
    bool Is(size_t _Index, std::string_view _Text) const
    {
        return _Index < m_Tokens.size() && m_Tokens[_Index].m_Class != asTC_VALUE && m_Tokens[_Index].m_Text == _Text;
    }

    void Fault(size_t _Index, const char* _szMessage)
    {
        if (m_pFault == nullptr)
        {
            m_pFault = &m_Tokens[_Index];
            m_szFaultMessage = _szMessage;
        }
    }

    const SBinary* FindBinary(size_t _Index) const
    {
        if (_Index >= m_Tokens.size() || m_Tokens[_Index].m_Class != asTC_KEYWORD)
            return nullptr;
        for (const SBinary& Binary : kBinaries)
        {
            if (Binary.m_Text == m_Tokens[_Index].m_Text)
                return &Binary;
        }
        return nullptr;
    }

    bool Binary(size_t& _Index, Kind& _Kind, int _iLevel, int _iDepth)
    {
        if (!Unary(_Index, _Kind, _iDepth))
            return false;
        for (;;)
        {
            const SBinary* pOperator = FindBinary(_Index);
            if (pOperator == nullptr || pOperator->m_iLevel < _iLevel)
                return true;
            const size_t Operator = _Index++;
            Kind Right = Kind::Other;
            if (!Binary(_Index, Right, pOperator->m_iLevel + 1, _iDepth + 1))
            {
                // Not an operator after all (a template's "<"): leave it.
                _Index = Operator;
                return true;
            }
            _Kind = Combine(Operator, pOperator->m_Group, _Kind, Right);
        }
    }

    Kind Combine(size_t _Operator, Group _Group, Kind _Left, Kind _Right)
    {
        const bool bOther = _Left == Kind::Other || _Right == Kind::Other;
        switch (_Group)
        {
        case Group::Bitwise:
            // The engine reports the failed conversion, then folds the two
            // constants as integers anyway.
            if ((IsBoolOrText(_Left) && IsFoldable(_Right)) || (IsBoolOrText(_Right) && IsFoldable(_Left)))
                Fault(_Operator, kBitwiseOnBoolOrText);
            return bOther ? Kind::Other : Kind::Number;
        case Group::Logical:
        case Group::Comparison:
            // Texts compare through the text type's methods: never folded.
            if (bOther || _Left == Kind::Null || _Right == Kind::Null || _Left == Kind::Text || _Right == Kind::Text)
                return Kind::Other;
            return Kind::Bool;
        case Group::Arithmetic:
        case Group::None:
            break;
        }
        if (bOther || _Left == Kind::Null || _Right == Kind::Null || _Left == Kind::Text || _Right == Kind::Text)
            return Kind::Other;
        return _Left == Kind::Bool || _Right == Kind::Bool ? Kind::Bool : Kind::Number;
    }

    bool Unary(size_t& _Index, Kind& _Kind, int _iDepth)
    {
        // A loop, not recursion: a text of ten thousand "!" stays flat.
        const size_t First = _Index;
        while (_Index < m_Tokens.size() && m_Tokens[_Index].m_Class == asTC_KEYWORD &&
               (Is(_Index, "-") || Is(_Index, "+") || Is(_Index, "!") || Is(_Index, "not") || Is(_Index, "~") ||
                Is(_Index, "++") || Is(_Index, "--") || Is(_Index, "@")))
            ++_Index;
        const size_t Operand = _Index;
        // On failure _Index stays past the prefixes, so that a caller
        // starting again does not read them once more for each.
        if (!Postfix(_Index, _Kind, _iDepth))
            return false;
        for (size_t Operator = Operand; Operator-- > First;)
        {
            const std::string_view Text = m_Tokens[Operator].m_Text;
            if (Text == "@")
                _Kind = _Kind == Kind::Null ? Kind::Null : Kind::Other;
            else if (_Kind == Kind::Null && Text != "+" && Text != "!" && Text != "not")
                Fault(Operator, kOperatorOnNull);
            else if (_Kind == Kind::Other || _Kind == Kind::Null)
                _Kind = Kind::Other;
            else if (Text == "!" || Text == "not")
                _Kind = Kind::Bool;
            else if (Text == "++" || Text == "--")
                _Kind = Kind::Other;
        }
        return true;
    }

    bool Postfix(size_t& _Index, Kind& _Kind, int _iDepth)
    {
        if (!Primary(_Index, _Kind, _iDepth))
            return false;
        for (;;)
        {
            const bool bCall = Is(_Index, "(");
            const bool bBrackets = bCall || Is(_Index, "[");
            if (!bBrackets && !Is(_Index, ".") && !Is(_Index, "++") && !Is(_Index, "--"))
                return true;
            // The engine reports a call of null as an error; the others read
            // through null.
            if (_Kind == Kind::Null && !bCall)
                Fault(_Index, kOperatorOnNull);
            if (bBrackets)
            {
                Kind Ignored = Kind::Other;
                if (!List(_Index, bCall ? ")" : "]", Ignored, _iDepth))
                    return Stop(_Kind);
            }
            else if (Is(_Index++, "."))
            {
                if (_Index < m_Tokens.size() && m_Tokens[_Index].m_Class == asTC_IDENTIFIER)
                    ++_Index;
            }
            _Kind = Kind::Other;
        }
    }

    static bool Stop(Kind& _Kind)
    {
        _Kind = Kind::Other;
        return true;
    }

    // "(" or "[" at _Index, a list of expressions, then _Close. _Kind is the
    // list's one kind if every element folds the same way, else Other.
    bool List(size_t& _Index, std::string_view _Close, Kind& _Kind, int _iDepth)
    {
        ++_Index;
        if (Is(_Index, _Close))
        {
            ++_Index;
            _Kind = Kind::Other;
            return true;
        }
        bool bFirst = true;
        for (;;)
        {
            Kind Element = Kind::Other;
            if (!Expression(_Index, Element, _iDepth + 1))
                return false;
            _Kind = bFirst ? Element : Kind::Other;
            bFirst = false;
            if (Is(_Index, _Close))
            {
                ++_Index;
                return true;
            }
            if (!Is(_Index, ","))
                return false;
            ++_Index;
        }
    }

    bool Primary(size_t& _Index, Kind& _Kind, int _iDepth)
    {
        if (_Index >= m_Tokens.size())
            return false;
        const SToken& Token = m_Tokens[_Index];
        if (Token.m_Class == asTC_VALUE)
        {
            const bool bText = Token.m_Text[0] == '"' || Token.m_Text[0] == '\'';
            _Kind = bText ? Kind::Text : Kind::Number;
            // Neighbouring text constants are one constant.
            do
                ++_Index;
            while (bText && _Index < m_Tokens.size() && m_Tokens[_Index].m_Class == asTC_VALUE &&
                   (m_Tokens[_Index].m_Text[0] == '"' || m_Tokens[_Index].m_Text[0] == '\''));
            return true;
        }
        if (Token.m_Class == asTC_IDENTIFIER || (Is(_Index, "::") && _Index + 1 < m_Tokens.size() &&
                                                 m_Tokens[_Index + 1].m_Class == asTC_IDENTIFIER))
        {
            // A scoped name: the last part names the value.
            if (Is(_Index, "::"))
                ++_Index;
            std::string_view Name = m_Tokens[_Index++].m_Text;
            while (Is(_Index, "::") && _Index + 1 < m_Tokens.size() && m_Tokens[_Index + 1].m_Class == asTC_IDENTIFIER)
            {
                Name = m_Tokens[_Index + 1].m_Text;
                _Index += 2;
            }
            _Kind = IsBoolName(Name, _Index - 1) ? Kind::Bool : Kind::Number;
            return true;
        }
        if (Is(_Index, "true") || Is(_Index, "false") || Is(_Index, "null"))
        {
            _Kind = Is(_Index, "null") ? Kind::Null : Kind::Bool;
            ++_Index;
            return true;
        }
        if (Is(_Index, "("))
        {
            if (!List(_Index, ")", _Kind, _iDepth))
                return Stop(_Kind);
            return true;
        }
        if (Token.m_Class == asTC_KEYWORD && IsPrimitive(Token.m_Text) && Is(_Index + 1, "("))
        {
            // A conversion of constants is a constant of the named type.
            ++_Index;
            Kind Argument = Kind::Other;
            if (!List(_Index, ")", Argument, _iDepth) || !IsFoldable(Argument))
                return Stop(_Kind);
            _Kind = Token.m_Text == "bool" ? Kind::Bool : Kind::Number;
            return true;
        }
        return false;
    }

    const std::vector<SToken>& m_Tokens;
    bool IsBoolName(std::string_view _Name, size_t _Index) const
    {
        if (m_Global.find(_Name) != m_Global.end())
            return true;
        const auto Found = m_Scoped.find(_Name);
        if (Found == m_Scoped.end())
            return false;
        for (const std::pair<size_t, size_t>& Range : Found->second)
        {
            if (_Index >= Range.first && _Index < Range.second)
                return true;
        }
        return false;
    }

    const CNameSet& m_Global;
    const CScopedNames& m_Scoped;
    const SToken* m_pFault = nullptr;
    const char* m_szFaultMessage = nullptr;
};

// Finds the declarations the engine folds as bool constants: "const bool",
// "const" of a type defined as bool, and "const auto" given a bool, each as a
// statement of its own (a parameter is never folded).
void CollectBoolNames(const std::vector<SToken>& _Tokens, CNameSet& _BoolTypes, CNameSet& _Global,
                      CScopedNames& _Scoped, bool& _bChanged)
{
    const auto Is = [&](size_t _Index, std::string_view _Text) {
        return _Index < _Tokens.size() && _Tokens[_Index].m_Class != asTC_VALUE && _Tokens[_Index].m_Text == _Text;
    };
    const auto IsIdentifier = [&](size_t _Index) {
        return _Index < _Tokens.size() && _Tokens[_Index].m_Class == asTC_IDENTIFIER;
    };
    // Where each "{" closes, and whether it opens a namespace.
    std::vector<size_t> Close(_Tokens.size(), _Tokens.size());
    std::vector<bool> Namespace(_Tokens.size(), false);
    {
        std::vector<size_t> Open;
        for (size_t i = 0; i < _Tokens.size(); ++i)
        {
            if (Is(i, "{"))
            {
                Open.push_back(i);
                Namespace[i] = i >= 2 && IsIdentifier(i - 1) && Is(i - 2, "namespace");
            }
            else if (Is(i, "}") && !Open.empty())
            {
                Close[Open.back()] = i;
                Open.pop_back();
            }
        }
    }
    std::vector<size_t> Blocks;
    const auto Add = [&](std::string_view _Name, size_t _From) {
        if (Blocks.empty() || Namespace[Blocks.back()])
        {
            if (_Global.insert(std::string(_Name)).second)
                _bChanged = true;
            return;
        }
        CRanges& Ranges = _Scoped[std::string(_Name)];
        if (Ranges.insert({_From, Close[Blocks.back()]}).second)
            _bChanged = true;
        if (Ranges.size() > kMaxScopesPerName && _Global.insert(std::string(_Name)).second)
            _bChanged = true;
    };
    for (size_t i = 0; i < _Tokens.size(); ++i)
    {
        if (Is(i, "{"))
            Blocks.push_back(i);
        else if (Is(i, "}") && !Blocks.empty())
            Blocks.pop_back();
        if (Is(i, "typedef") && Is(i + 1, "bool") && IsIdentifier(i + 2))
        {
            if (_BoolTypes.insert(std::string(_Tokens[i + 2].m_Text)).second)
                _bChanged = true;
        }
        const bool bStatement = i == 0 || Is(i - 1, ";") || Is(i - 1, "{") || Is(i - 1, "}") ||
                                (Is(i - 1, "(") && i >= 2 && Is(i - 2, "for"));
        if (!Is(i, "const") || !bStatement || i + 1 >= _Tokens.size())
            continue;
        const std::string_view Type = _Tokens[i + 1].m_Text;
        const bool bAuto = Type == "auto";
        if (Type != "bool" && !bAuto && _BoolTypes.find(Type) == _BoolTypes.end())
            continue;
        // Each name of the declaration: the first, then each after a comma
        // outside brackets.
        const auto IsName = [&](size_t _Index) {
            return IsIdentifier(_Index) && (Is(_Index + 1, "=") || Is(_Index + 1, ",") || Is(_Index + 1, ";"));
        };
        size_t Name = i + 2;
        int iDepth = 0;
        while (IsName(Name))
        {
            bool bBool = !bAuto;
            size_t j = Name + 1;
            if (bAuto && Is(j, "="))
            {
                size_t Start = j + 1;
                Kind Value = Kind::Other;
                CScan Scan(_Tokens, _Global, _Scoped);
                bBool = Scan.Expression(Start, Value, 0) && Value == Kind::Bool;
            }
            if (bBool)
                Add(_Tokens[Name].m_Text, Name);
            // A bool has no brace list and a statement block ends the
            // declaration: stopping at braces and at the next "const" keeps
            // the whole collection linear on any text.
            for (; j < _Tokens.size(); ++j)
            {
                if (Is(j, "{") || Is(j, "}") || Is(j, "const"))
                    break;
                if (Is(j, "(") || Is(j, "["))
                    ++iDepth;
                else if (Is(j, ")") || Is(j, "]"))
                    --iDepth;
                if (iDepth < 0 || (iDepth == 0 && (Is(j, ";") || Is(j, ","))))
                    break;
            }
            if (iDepth != 0 || !Is(j, ","))
                break;
            Name = j + 1;
        }
    }
}

SFoldingFault Locate(std::string_view _Text, const SToken& _Token, const char* _szMessage)
{
    SFoldingFault Fault;
    Fault.m_szMessage = _szMessage;
    Fault.m_iRow = 1;
    size_t LineStart = 0;
    for (size_t k = 0; k < _Token.m_Offset; ++k)
    {
        if (_Text[k] == '\n')
        {
            ++Fault.m_iRow;
            LineStart = k + 1;
        }
    }
    Fault.m_iColumn = 1 + static_cast<int>(_Token.m_Offset - LineStart);
    return Fault;
}
} // namespace

std::vector<SFoldingFault> FindFoldingFaults(const asIScriptEngine& _Engine, const std::vector<std::string_view>& _Texts)
{
    std::vector<std::vector<SToken>> Sections;
    Sections.reserve(_Texts.size());
    for (std::string_view Text : _Texts)
        Sections.push_back(Tokenize(_Engine, Text));

    // A constant may be declared after its use, or in another section, or
    // through a type or an "auto" declared later: repeat until nothing new.
    CNameSet BoolTypes;
    CNameSet Global;
    std::vector<CScopedNames> Scoped(Sections.size());
    for (int iRound = 0; iRound < 8; ++iRound)
    {
        bool bChanged = false;
        for (size_t s = 0; s < Sections.size(); ++s)
            CollectBoolNames(Sections[s], BoolTypes, Global, Scoped[s], bChanged);
        if (!bChanged)
            break;
    }

    std::vector<SFoldingFault> Faults(_Texts.size());
    for (size_t s = 0; s < Sections.size(); ++s)
    {
        const std::vector<SToken>& Tokens = Sections[s];
        CScan Scan(Tokens, Global, Scoped[s]);
        // An expression may start at any token; one that ends early leaves
        // the rest of its statement to the next start.
        for (size_t i = 0; i < Tokens.size() && Scan.GetFault() == nullptr;)
        {
            size_t End = i;
            Kind Ignored = Kind::Other;
            Scan.Expression(End, Ignored, 0);
            i = std::max(End, i + 1);
        }
        if (Scan.GetFault() != nullptr)
            Faults[s] = Locate(_Texts[s], *Scan.GetFault(), Scan.GetFaultMessage());
    }
    return Faults;
}
} // namespace Scripting
