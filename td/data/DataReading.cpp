/*
 * Turns the text of a data file's keys into checked values, resolves the files those keys name,
 * and writes vectors and point lists back as text. The readers build on each other: a point list
 * is cut into vectors, a vector into floats, and a float goes through the shared number parsing.
 * Failures meet in Refuse, which throws, so a caller gets a usable value or leaves by exception.
 * Nothing is kept between calls; the resource is passed along to name the file in the message.
 */
#include "td/data/DataReading.h"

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

// The assertion reports the problem first; the throw then leaves even when the assertion returns.
// Callers rely on this never returning: they use a pointer or optional right after the check that
// refuses an empty one.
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

float ReadFloat(const Engine::IResource& _Resource, const char* _szKey,
                const Base::CString& _strText, SRange _Range)
{
    const std::optional<float> Value =
        Base::NumberText::ReadFloat(_strText, Base::NumberText::EReading::Whole, _Range);
    if (!Value)
        Refuse(_Resource, _szKey, Base::NumberText::DescribeFloatRefusal(_strText, _Range));
    return *Value;
}

uint32_t ReadUnsigned(const Engine::IResource& _Resource, const char* _szKey,
                      const Base::CString& _strText, uint32_t _uMost, uint32_t _uLeast)
{
    // The 64-bit result holds the full unsigned range as well as negative numbers, so the limits
    // are compared before anything is narrowed. Note that the upper limit comes before the lower
    // one in the parameters, the reverse of ReadSigned.
    const std::optional<int64_t> Value =
        Base::NumberText::ReadWholeNumber(_strText, Base::NumberText::EReading::Whole, _uLeast, _uMost);
    if (!Value)
        Refuse(_Resource, _szKey, Base::NumberText::DescribeWholeRefusal(_strText, _uLeast, _uMost));
    return static_cast<uint32_t>(*Value);
}

int32_t ReadSigned(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, int32_t _iLeast, int32_t _iMost)
{
    const std::optional<int64_t> Value =
        Base::NumberText::ReadWholeNumber(_strText, Base::NumberText::EReading::Whole, _iLeast, _iMost);
    if (!Value)
        Refuse(_Resource, _szKey, Base::NumberText::DescribeWholeRefusal(_strText, _iLeast, _iMost));
    // The value already lies between two 32-bit limits, so the cast loses nothing.
    return static_cast<int32_t>(*Value);
}

bool ReadBool(const Base::CString& _strText)
{
    // Unlike the number readers this never refuses: "true" and "True" give true, while "1", "yes"
    // or a misspelling silently give false.
    return _strText.ToUpper() == "TRUE";
}

CFloat2 ReadVector(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range)
{
    // Split by hand: two blanks in a row make an empty middle piece, which is
    // no number, so the file is refused rather than read as (x, 0).
    Base::CArray<Base::CString> Pieces;
    // For "3 4" the first blank is at 1, giving "3"; the search resumes at 2, finds no blank, and
    // the rest, "4", is the last piece.
    size_t Start = 0;
    while (true)
    {
        const size_t Blank = _strText.find(' ', Start);
        Pieces.Add(_strText.GetSubString(Start, Blank == Base::CString::npos ? Base::CString::npos : Blank - Start));
        if (Blank == Base::CString::npos)
            break;
        Start = Blank + 1;
    }
    // Must come before the pieces are indexed: text without a blank, empty text included, leaves
    // just one.
    if (Pieces.GetSize() < 2)
        Refuse(_Resource, _szKey, "needs two numbers separated by a blank, not \"" + _strText + "\"");
    BASE_ASSERT_MSG(Pieces.GetSize() == 2, ("params.GetSize() == 2 in " + NameOf(_Resource) + " (" + _szKey + ")").c_str());
    // C++ doesn't fix which argument is evaluated first, so when both numbers are bad either one
    // may be named in the message.
    return CFloat2(ReadFloat(_Resource, _szKey, Pieces[0], _Range),
                   ReadFloat(_Resource, _szKey, Pieces[1], _Range));
}

// Points are appended to what _Path already holds, and those added before a bad point stay in it
// when the refusal throws.
void ReadPointList(const Engine::IResource& _Resource, const char* _szKey,
                   const Base::CString& _strText, SRange _Range, Maths::CSpline& _Path)
{
    size_t Start = 0;
    // For "0 0,10 5," the commas are at 3 and 8. The second leaves Start at 9, the text's length,
    // so the loop ends without seeing an empty point; in "0 0,,1 1" Start and End are both 4,
    // which refuses.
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

// The checks run from cheap to costly, and the load comes last. The first two give an invalid
// handle, so callers must expect one; the later ones throw.
Engine::CResourceHandle RequestFile(const Engine::IResource& _Resource, const char* _szKey,
                                    const Base::CFileName& _FileName, std::span<const char* const> _TypeNames)
{
    if (!_FileName.IsValid())
        return Engine::CResourceHandle();
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    if (!Engine::CResourceManager::IsConfinedName(_FileName, "LoadResource"))
        return Engine::CResourceHandle();
    // The type is looked up under the name mapped to the data folder, while the load below gets
    // the name as given. Without a loader manager the result is null and the file is refused as
    // being of no known type.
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
    // A failure in the named file is thrown again as a refusal of the file naming it, with the
    // inner message at the end. When files name each other in a chain, the message thus shows the
    // path down to the cause. Exceptions of other types pass through unchanged.
    try
    {
        return Manager.LoadResource(_FileName);
    }
    catch (const Base::CException& Failure)
    {
        Refuse(_Resource, _szKey, "names " + _FileName.GetFullFileName() + ", which fails to load: " + Failure.GetMessage());
    }
}

// Exactly one blank goes between the numbers, because ReadVector takes a second one as the start
// of another piece.
Base::CString WriteVector(const CFloat2& _Value)
{
    return Base::ConvertToString(_Value.x) + " " + Base::ConvertToString(_Value.y);
}

Base::CString WritePointList(const Maths::CSpline& _Path)
{
    Base::CString strText;
    for (unsigned i = 0; i < _Path.GetWaypointCount(); ++i)
    {
        // The comma goes before each point but the first, so none trails. An empty path gives
        // empty text, which ReadPointList reads back as no points.
        if (i != 0)
            strText += ',';
        strText += WriteVector(_Path.GetWaypoint(i));
    }
    return strText;
}
} // namespace TD::DataFile
