// Read access to the two tuning tables for the game's whole run. Each manager
// holds one handle of its table, which keeps the data loaded. Game code reads
// by id (the entry's position in its file); an id past the end, or a path
// name that no entry has, is a fatal error naming the id or name and the file,
// since running on with a made-up value would hide broken data.
#pragma once

#include <cstdint>

#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "game/params/GameParamsData.h"

namespace Game
{
class CGameParamsManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CGameParamsManager, Base::IUncopyable)
public:
    explicit CGameParamsManager(const Engine::CTypedResourceHandle<CGameParamsData>& _Data) : m_Data(_Data) {}

    float GetParam(uint32_t _Id) const;
    // The first entry of that exact name; 1.0 when none has it.
    float GetParam(const Base::CString& _strName) const;
    // Change the loaded table only, never the file.
    void SetParam(uint32_t _Id, float _fValue);
    void AddParam(const Base::CString& _strName, float _fValue);

    const Engine::CTypedResourceHandle<CGameParamsData>& GetData() const { return m_Data; }

private:
    // The table, fatal when the handle holds none.
    CGameParamsData& Table() const;
    // Fatal when the id is past the end.
    void CheckId(uint32_t _Id) const;

    Engine::CTypedResourceHandle<CGameParamsData> m_Data;
};

class CGameResourcePathManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CGameResourcePathManager, Base::IUncopyable)
public:
    explicit CGameResourcePathManager(const Engine::CTypedResourceHandle<CGameResourcePathsData>& _Data)
        : m_Data(_Data)
    {
    }

    const Base::CFileName& GetPath(uint32_t _Id) const;
    // The first entry of that exact name.
    const Base::CFileName& GetPath(const Base::CString& _strName) const;
    void AddPath(const Base::CString& _strName, const Base::CFileName& _Path);

    const Engine::CTypedResourceHandle<CGameResourcePathsData>& GetData() const { return m_Data; }

private:
    CGameResourcePathsData& Table() const;

    Engine::CTypedResourceHandle<CGameResourcePathsData> m_Data;
};
} // namespace Game
