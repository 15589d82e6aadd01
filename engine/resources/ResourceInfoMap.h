// The map from extension key to type description that the loader and the
// saver registries share; each registry gives it its own report texts.
#pragma once

#include <map>
#include <span>

#include "base/Array.h"
#include "base/CRC32.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CResourceInfoMap
{
public:
    struct CTexts
    {
        const char* m_szDuplicate;
        const char* m_szDuplicateMessage;
        const char* m_szMissing;
        const char* m_szLeftOver;
        const char* m_szLeftOverMessage;
    };

    explicit CResourceInfoMap(const CTexts& _Texts) : m_Texts(_Texts) {}
    // Frees the map only: whatever is left was reported by the shutdown.
    ~CResourceInfoMap() = default;
    CResourceInfoMap(const CResourceInfoMap&) = delete;
    CResourceInfoMap& operator=(const CResourceInfoMap&) = delete;

    // Registers the rows directly, without the duplicate check.
    void Register(std::span<const CResourceTypeRow> _Rows, bool _bSavers);
    // Destroys the rows' entries (those still there), then reports what others left.
    void Unregister(std::span<const CResourceTypeRow> _Rows);

    // Takes ownership; an existing entry is reported, then replaced and destroyed.
    void Add(const Base::CCRCString& _Extension, CResourceInfo* _pInfo);
    // Fatal when the extension has no entry.
    void Remove(const Base::CCRCString& _Extension);
    // Removes the entry without destroying its info; the count of entries removed.
    size_t Detach(const Base::CCRCString& _Extension);
    CResourceInfo* Find(const Base::CCRCString& _Extension) const;
    // Appends, in ascending key order, every info of that exact type name.
    void FindByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const;

    size_t GetSize() const { return m_Entries.size(); }
    bool IsEmpty() const { return m_Entries.empty(); }

private:
    std::map<Base::CCRCString, CResourceInfo*> m_Entries;
    CTexts m_Texts;
};
} // namespace Engine
