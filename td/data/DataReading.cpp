#include "td/data/DataReading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/AhsNode.h"

namespace TD::DataFile
{
Base::CString NameOf(const Engine::IResource& _Resource)
{
    return _Resource.GetFileName().IsValid() ? _Resource.GetFileName().GetFullFileName() : _Resource.GetName();
}

void Refuse(const Engine::IResource& _Resource, const char* _szKey, const Base::CString& _strProblem)
{
    const Base::CString strMessage = NameOf(_Resource) + ": \"" + _szKey + "\" " + _strProblem;
    Base::AssertMsg(false, "false", strMessage.c_str(), "", 0);
    throw Base::CException(_szKey, strMessage);
}

const Engine::CAhsNode& Require(const Engine::IResource& _Resource, const Engine::CAhsNode& _Parent,
                                const char* _szKey)
{
    const Engine::CAhsNode* pNode = _Parent.FindNode(_szKey);
    if (pNode == nullptr)
        Refuse(_Resource, _szKey, "is required and missing");
    return *pNode;
}

const Engine::CAhsNode& RequireChild(const Engine::IResource& _Resource, const Engine::CAhsNode& _Parent,
                                     const char* _szKey)
{
    const Engine::CAhsNode* pNode = _Parent.FindChild(Base::CCRCString(_szKey));
    if (pNode == nullptr)
        Refuse(_Resource, _szKey, "is required and missing");
    return *pNode;
}

namespace
{
Base::CString NumberText(double _dValue)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.10g", _dValue);
    return szText;
}

[[noreturn]] void RefuseNumber(const Engine::IResource& _Resource, const char* _szKey,
                               const char* _szKind, double _dLeast, double _dMost,
                               const Base::CString& _strText)
{
    Refuse(_Resource, _szKey,
           Base::CString("needs ") + _szKind + " from " + NumberText(_dLeast) + " to " +
               NumberText(_dMost) + ", not \"" + _strText + "\"");
}

// The sign and the magnitude of a whole number, saturated just past 32 bits
// so that any longer run of digits still reads as too large.
struct SWholeNumber
{
    bool m_bNegative = false;
    uint64_t m_uMagnitude = 0;
};

bool IsDigit(char _c)
{
    return _c >= '0' && _c <= '9';
}

// Digits from _i on; the index past them.
size_t SkipDigits(const Base::CString& _strText, size_t _i)
{
    while (_i < _strText.size() && IsDigit(_strText[_i]))
        ++_i;
    return _i;
}

// A sign, digits and a fraction, nothing around them: the fraction is
// dropped, as the format's whole numbers have always been read ("2.5" is 2).
// An exponent is refused with the rest: "1e38" would read as 1.
std::optional<SWholeNumber> ParseWholeNumber(const Base::CString& _strText)
{
    SWholeNumber Number;
    size_t i = 0;
    if (i < _strText.size() && (_strText[i] == '-' || _strText[i] == '+'))
        Number.m_bNegative = _strText[i++] == '-';
    const size_t Digits = i;
    for (; i < _strText.size() && IsDigit(_strText[i]); ++i)
    {
        Number.m_uMagnitude = Number.m_uMagnitude * 10 + static_cast<uint64_t>(_strText[i] - '0');
        if (Number.m_uMagnitude > 0x100000000ull)
            Number.m_uMagnitude = 0x100000000ull;
    }
    if (i == Digits)
        return std::nullopt;
    if (i < _strText.size() && _strText[i] == '.')
        i = SkipDigits(_strText, i + 1);
    if (i != _strText.size())
        return std::nullopt;
    return Number;
}

// A decimal number and nothing else: a sign, digits with an optional
// fraction, an optional exponent. Words strtod would also take ("nan",
// "inf") and hexadecimal forms are not numbers of the format.
bool IsDecimalNumber(const Base::CString& _strText)
{
    size_t i = 0;
    if (i < _strText.size() && (_strText[i] == '-' || _strText[i] == '+'))
        ++i;
    const size_t IntegerStart = i;
    i = SkipDigits(_strText, i);
    bool bDigits = i != IntegerStart;
    if (i < _strText.size() && _strText[i] == '.')
    {
        const size_t FractionStart = i + 1;
        i = SkipDigits(_strText, FractionStart);
        bDigits = bDigits || i != FractionStart;
    }
    if (!bDigits)
        return false;
    if (i < _strText.size() && (_strText[i] == 'e' || _strText[i] == 'E'))
    {
        ++i;
        if (i < _strText.size() && (_strText[i] == '-' || _strText[i] == '+'))
            ++i;
        const size_t ExponentStart = i;
        i = SkipDigits(_strText, i);
        if (i == ExponentStart)
            return false;
    }
    return i == _strText.size();
}
} // namespace

float ReadFloat(const Engine::IResource& _Resource, const char* _szKey,
                const Base::CString& _strText, SRange _Range)
{
    // Compared before narrowing: a double past a float's range would turn
    // into an infinity on the way.
    const double dValue = IsDecimalNumber(_strText) ? std::strtod(_strText.c_str(), nullptr) : NAN;
    if (!std::isfinite(dValue) || dValue < _Range.m_dLeast || dValue > _Range.m_dMost)
        RefuseNumber(_Resource, _szKey, "a number", _Range.m_dLeast, _Range.m_dMost, _strText);
    return static_cast<float>(dValue);
}

uint32_t ReadUnsigned(const Engine::IResource& _Resource, const char* _szKey,
                      const Base::CString& _strText, uint32_t _uMost, uint32_t _uLeast)
{
    const std::optional<SWholeNumber> Number = ParseWholeNumber(_strText);
    // A minus sign would wrap to a huge count.
    if (!Number || (Number->m_bNegative && Number->m_uMagnitude != 0) || Number->m_uMagnitude < _uLeast ||
        Number->m_uMagnitude > _uMost)
        RefuseNumber(_Resource, _szKey, "a whole number", _uLeast, _uMost, _strText);
    return static_cast<uint32_t>(Number->m_uMagnitude);
}

int32_t ReadSigned(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, int32_t _iLeast, int32_t _iMost)
{
    const std::optional<SWholeNumber> Number = ParseWholeNumber(_strText);
    const int64_t iMagnitude = Number ? static_cast<int64_t>(Number->m_uMagnitude) : 0;
    const int64_t iValue = Number && Number->m_bNegative ? -iMagnitude : iMagnitude;
    if (!Number || iValue < _iLeast || iValue > _iMost)
        RefuseNumber(_Resource, _szKey, "a whole number", _iLeast, _iMost, _strText);
    return static_cast<int32_t>(iValue);
}

bool ReadBool(const Base::CString& _strText)
{
    return _strText.ToUpper() == "TRUE";
}

CFloat2 ReadVector(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range)
{
    // Split by hand: two blanks in a row make an empty middle piece, which is
    // no number, so the file is refused rather than read as (x, 0).
    Base::CArray<Base::CString> Pieces;
    size_t Start = 0;
    while (true)
    {
        const size_t Blank = _strText.find(' ', Start);
        Pieces.Add(_strText.GetSubString(Start, Blank == Base::CString::npos ? Base::CString::npos : Blank - Start));
        if (Blank == Base::CString::npos)
            break;
        Start = Blank + 1;
    }
    if (Pieces.GetSize() < 2)
        Refuse(_Resource, _szKey, "needs two numbers separated by a blank, not \"" + _strText + "\"");
    BASE_ASSERT_MSG(Pieces.GetSize() == 2, ("params.GetSize() == 2 in " + NameOf(_Resource) + " (" + _szKey + ")").c_str());
    return CFloat2(ReadFloat(_Resource, _szKey, Pieces[0], _Range),
                   ReadFloat(_Resource, _szKey, Pieces[1], _Range));
}

void ReadPointList(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range, Maths::CSpline& _Path)
{
    size_t Start = 0;
    while (Start < _strText.size())
    {
        const size_t Comma = _strText.find(',', Start);
        const size_t End = Comma == Base::CString::npos ? _strText.size() : Comma;
        if (End == Start)
            Refuse(_Resource, _szKey, "holds an empty point");
        _Path.AddWaypoint(
            ReadVector(_Resource, _szKey, _strText.GetSubString(Start, End - Start), _Range));
        if (Comma == Base::CString::npos)
            break;
        Start = Comma + 1;
    }
}

Engine::CResourceHandle RequestFile(const Engine::IResource& _Resource, const char* _szKey,
                                    const Base::CFileName& _FileName, std::span<const char* const> _TypeNames)
{
    if (!_FileName.IsValid())
        return Engine::CResourceHandle();
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    if (!Engine::CResourceManager::IsConfinedName(_FileName, "LoadResource"))
        return Engine::CResourceHandle();
    const Engine::CResourceInfo* pInfo = Manager.GetLoaderManager() != nullptr
                                             ? Manager.GetLoaderManager()->FindInfo(Manager.MapToDataFolder(_FileName))
                                             : nullptr;
    if (pInfo == nullptr || pInfo->m_pLoader == nullptr)
        Refuse(_Resource, _szKey, "names " + _FileName.GetFullFileName() + ", a file of no known type");
    if (!_TypeNames.empty())
    {
        bool bKnown = false;
        for (const char* szType : _TypeNames)
            bKnown = bKnown || pInfo->m_strType == szType;
        if (!bKnown)
            Refuse(_Resource, _szKey,
                   "names " + _FileName.GetFullFileName() + ", a file of another type (" + pInfo->m_strType + ")");
    }
    // Told here, where the file and the key that name it are known: a queued
    // request failing later could only say that the file cannot be opened.
    if (Manager.IsFileMissing(_FileName))
        Refuse(_Resource, _szKey, "names " + _FileName.GetFullFileName() + ", which does not exist");
    try
    {
        return Manager.LoadResource(_FileName);
    }
    catch (const Base::CException& Failure)
    {
        Refuse(_Resource, _szKey, "names " + _FileName.GetFullFileName() + ", which fails to load: " + Failure.GetMessage());
    }
}

Base::CString WriteVector(const CFloat2& _Value)
{
    return Base::ConvertToString(_Value.x) + " " + Base::ConvertToString(_Value.y);
}

Base::CString WritePointList(const Maths::CSpline& _Path)
{
    Base::CString strText;
    for (unsigned i = 0; i < _Path.GetWaypointCount(); ++i)
    {
        if (i != 0)
            strText += ',';
        strText += WriteVector(_Path.GetWaypoint(i));
    }
    return strText;
}
} // namespace TD::DataFile
