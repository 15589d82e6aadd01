// The two tuning tables of the game: named numbers ("ahsgameparams") and
// named file names ("ahsgameresourcepaths"). An entry's id is its position in
// the file, so both keep their entries in file order and allow repeated names.
#pragma once

#include <cstddef>
#include <vector>

#include "base/FileName.h"
#include "base/String.h"
#include "engine/resources/Resource.h"

namespace Game
{
class CGameParamsData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CGameParamsData, Engine::IResource)
public:
    void AddParam(const Base::CString& _strName, float _fValue)
    {
        m_Names.push_back(_strName);
        m_Values.push_back(_fValue);
    }
    size_t GetCount() const { return m_Values.size(); }
    const std::vector<Base::CString>& GetNames() const { return m_Names; }
    std::vector<float>& GetValues() { return m_Values; }
    const std::vector<float>& GetValues() const { return m_Values; }

private:
    std::vector<Base::CString> m_Names;
    std::vector<float> m_Values;
};

class CGameResourcePathsData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CGameResourcePathsData, Engine::IResource)
public:
    void AddPath(const Base::CString& _strName, const Base::CFileName& _Path)
    {
        m_Names.push_back(_strName);
        m_Paths.push_back(_Path);
    }
    // Replaces the file of an existing entry; an index past the end changes nothing.
    void SetPath(size_t _Index, const Base::CFileName& _Path)
    {
        if (_Index < m_Paths.size())
            m_Paths[_Index] = _Path;
    }
    size_t GetCount() const { return m_Paths.size(); }
    const std::vector<Base::CString>& GetNames() const { return m_Names; }
    const std::vector<Base::CFileName>& GetPaths() const { return m_Paths; }

private:
    std::vector<Base::CString> m_Names;
    std::vector<Base::CFileName> m_Paths;
};
} // namespace Game
