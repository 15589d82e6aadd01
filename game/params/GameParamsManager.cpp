/*
 * Answers the game's requests for tuning numbers and resource paths from the loaded tables. Each
 * request first goes through Table(), which stops the program when the handle holds no data, and
 * then an id is checked against the count or a name is searched for. Changes go straight into the
 * shared resource, so everyone holding a handle of the same table sees them. The helpers at the
 * top build the fatal messages and do the name search.
 */
#include "game/params/GameParamsManager.h"

#include <algorithm>

#include "base/Assert.h"

namespace Game
{
namespace
{
// How a fatal message names the table: the file it came from, else the
// resource's name (tables made at run time have no file).
Base::CString DescribeSource(const Engine::IResource& _Data)
{
    const Base::CString strFile = _Data.GetFileName().GetFullFileName();
    if (_Data.GetFileName().IsValid() && !strFile.empty())
        return strFile;
    return _Data.GetName().empty() ? Base::CString("a table without name") : _Data.GetName();
}

// Table() relies on this not returning: it dereferences the handle right after the test.
[[noreturn]] void MissingTable(const char* _szWhat)
{
    Base::FatalError("m_Data.IsValidHandle()", (Base::CString("No ") + _szWhat + " table is loaded").c_str());
}

[[noreturn]] void IdPastTheEnd(const char* _szWhat, uint32_t _Id, const Engine::IResource& _Data, size_t _Count)
{
    const Base::CString strMessage = Base::CString(_szWhat) + " id " + Base::ConvertToString(_Id) +
                                     " is past the end of " + DescribeSource(_Data) + " (" +
                                     Base::ConvertToString(static_cast<uint64_t>(_Count)) + " entries)";
    Base::FatalError("_Id < GetCount()", strMessage.c_str());
}

// The index of the first entry of that name, or the count when none has it.
size_t FindName(const std::vector<Base::CString>& _Names, const Base::CString& _strName)
{
    // A linear search, so the cost grows with the table; reads by id skip it. In a table of three
    // names, a match on the second gives 1 and no match gives 3, which callers recognise because
    // it is not below the count.
    return static_cast<size_t>(std::find(_Names.begin(), _Names.end(), _strName) - _Names.begin());
}
} // namespace

CGameParamsData& CGameParamsManager::Table() const
{
    if (m_Data.Get() == nullptr)
        MissingTable("game parameter");
    return *m_Data;
}

void CGameParamsManager::CheckId(uint32_t _Id) const
{
    // Ids start at 0: with three entries, 2 is the last good id and 3 is fatal. Table() runs
    // first, so a missing table is reported as such and m_Data can be used directly afterwards,
    // here and in the callers.
    if (_Id >= Table().GetCount())
        IdPastTheEnd("Game parameter", _Id, *m_Data, m_Data->GetCount());
}

float CGameParamsManager::GetParam(uint32_t _Id) const
{
    CheckId(_Id);
    return m_Data->GetValues()[_Id];
}

float CGameParamsManager::GetParam(const Base::CString& _strName) const
{
    const CGameParamsData& Data = Table();
    const size_t Index = FindName(Data.GetNames(), _strName);
    // Names and values are added in pairs, so an index found among the names fits the values too.
    return Index < Data.GetCount() ? Data.GetValues()[Index] : 1.0f;
}

void CGameParamsManager::SetParam(uint32_t _Id, float _fValue)
{
    CheckId(_Id);
    // Overwrites in place: the count and the ids of the other entries stay as they are.
    m_Data->GetValues()[_Id] = _fValue;
}

void CGameParamsManager::AddParam(const Base::CString& _strName, float _fValue)
{
    // The new entry goes to the end, so existing ids keep their meaning and its own id is the old
    // count.
    Table().AddParam(_strName, _fValue);
}

CGameResourcePathsData& CGameResourcePathManager::Table() const
{
    if (m_Data.Get() == nullptr)
        MissingTable("resource path");
    return *m_Data;
}

const Base::CFileName& CGameResourcePathManager::GetPath(uint32_t _Id) const
{
    const CGameResourcePathsData& Data = Table();
    if (_Id >= Data.GetCount())
        IdPastTheEnd("Resource path", _Id, Data, Data.GetCount());
    // The reference points into the table's vector. A later AddPath may move the entries, so copy
    // the name if it has to outlive such a call.
    return Data.GetPaths()[_Id];
}

const Base::CFileName& CGameResourcePathManager::GetPath(const Base::CString& _strName) const
{
    const CGameResourcePathsData& Data = Table();
    const size_t Index = FindName(Data.GetNames(), _strName);
    // Unlike a number looked up by name, a path has no fallback value, so an unknown name ends the
    // program here.
    if (Index >= Data.GetCount())
    {
        const Base::CString strMessage =
            "No resource path named \"" + _strName + "\" in " + DescribeSource(Data);
        Base::FatalError("Index < GetCount()", strMessage.c_str());
    }
    return Data.GetPaths()[Index];
}

void CGameResourcePathManager::AddPath(const Base::CString& _strName, const Base::CFileName& _Path)
{
    Table().AddPath(_strName, _Path);
}
} // namespace Game
