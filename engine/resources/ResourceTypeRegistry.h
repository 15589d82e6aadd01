// A registry of resource types by file extension: each entry describes the
// type and owns the one loader or saver that handles its files. The loader
// and saver registries are two of these, differing in which factory of a row
// they call and in the texts of their reports. Any library registers its own
// rows after the resource manager started and removes them before it shuts
// down; no table of the engine lists them.
#pragma once

#include <map>
#include <span>

#include "base/Array.h"
#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeTable.h"

namespace Engine
{
class CResourceTypeRegistry : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceTypeRegistry, Base::IUncopyable)
public:
    enum class Kind
    {
        Loader,
        Saver,
    };

    // Frees the map only: whatever is left was reported by the shutdown.
    ~CResourceTypeRegistry() override;

    // Stores the rows given at construction in table order, without the
    // duplicate check.
    virtual bool Init();
    // Destroys the entries of those rows (skipping the ones already gone),
    // then reports once what others left; those entries stay.
    virtual void Shutdown();

    // One entry per row, its loader or saver made by the row's factory. An
    // extension already registered is reported and keeps its entry; a row
    // without a factory of this registry's kind is reported and skipped.
    // False when some row was not added.
    bool Register(std::span<const CResourceTypeRow> _Rows);
    bool Register(const CResourceTypeRow& _Row) { return Register(std::span(&_Row, 1)); }
    // Destroys the entries the rows made. A row whose extension has no entry,
    // or whose entry was made by another row or added by hand, is reported
    // and changes nothing. False when some row was not removed.
    bool Unregister(std::span<const CResourceTypeRow> _Rows);
    bool Unregister(const CResourceTypeRow& _Row) { return Unregister(std::span(&_Row, 1)); }

    // Extensions are keyed exactly as spelled: "PNG" is not "png".
    CResourceInfo* FindInfo(const Base::CCRCString& _Extension) const;
    CResourceInfo* FindInfo(const Base::CFileName& _FileName) const;
    // Whether the file's extension has an entry; _pHasHeader (may be null)
    // receives the entry's header flag, false without an entry.
    bool HasInfo(const Base::CFileName& _FileName, bool* _pHasHeader) const;
    // Removes the entry without destroying its info; the count removed.
    size_t DetachInfo(const Base::CCRCString& _Extension);

    size_t GetInfoCount() const { return m_Entries.size(); }
    Kind GetKind() const { return m_Kind; }

protected:
    CResourceTypeRegistry(Kind _Kind, std::span<const CResourceTypeRow> _EngineTypes);

    // Takes ownership; an existing entry is reported, then replaced and destroyed.
    void Add(const Base::CCRCString& _Extension, CResourceInfo* _pInfo);
    // Fatal when the extension has no entry.
    void Remove(const Base::CCRCString& _Extension);
    // Appends, in ascending key order, every info of that exact type name.
    void FindByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const;

private:
    struct CEntry
    {
        CResourceInfo* m_pInfo = nullptr;
        // The row that made the entry; null for an info added by hand.
        CResourceLoaderFactory* (*m_pNewLoaderFactory)(const Base::CCRCString&) = nullptr;
        CResourceSaverFactory* (*m_pNewSaverFactory)(const Base::CCRCString&) = nullptr;
    };

    bool MadeBy(const CEntry& _Entry, const CResourceTypeRow& _Row) const;
    // Null (reported) when the row has no factory of this registry's kind.
    CResourceInfo* NewInfo(const CResourceTypeRow& _Row) const;
    void Store(const CResourceTypeRow& _Row, CResourceInfo* _pInfo);

    Kind m_Kind;
    std::span<const CResourceTypeRow> m_EngineTypes;
    std::map<Base::CCRCString, CEntry> m_Entries;
};

// The resource manager's two registries under the names their callers use;
// each offers only the calls of its own kind.
template <CResourceTypeRegistry::Kind K>
class CResourceKindRegistry : public CResourceTypeRegistry
{
public:
    // The rows Init registers and Shutdown removes: the engine's own by default.
    explicit CResourceKindRegistry(std::span<const CResourceTypeRow> _EngineTypes = EngineTypes())
        : CResourceTypeRegistry(K, _EngineTypes)
    {
    }
    static std::span<const CResourceTypeRow> EngineTypes()
    {
        if constexpr (K == Kind::Loader)
            return GetEngineLoaderTypes();
        else
            return GetEngineSaverTypes();
    }

    // The registry owns the info from now on.
    void AddResourceLoaderFactory(const Base::CCRCString& _Extension, CResourceInfo* _pInfo)
        requires(K == Kind::Loader)
    {
        Add(_Extension, _pInfo);
    }
    void RemoveResourceLoaderFactory(const Base::CCRCString& _Extension)
        requires(K == Kind::Loader)
    {
        Remove(_Extension);
    }
    // Appends every info of the type name (exact case), in ascending key order.
    void FindInfosByType(const Base::CString& _strType, Base::CArray<CResourceInfo*>& _Infos) const
        requires(K == Kind::Loader)
    {
        FindByType(_strType, _Infos);
    }
    void AddResourceSaverFactory(const Base::CCRCString& _Extension, CResourceInfo* _pInfo)
        requires(K == Kind::Saver)
    {
        Add(_Extension, _pInfo);
    }
    void RemoveResourceSaverFactory(const Base::CCRCString& _Extension)
        requires(K == Kind::Saver)
    {
        Remove(_Extension);
    }
};

// File extension -> type description with the loader that reads such files.
class CResourceLoaderManager : public CResourceKindRegistry<CResourceTypeRegistry::Kind::Loader>
{
public:
    using CResourceKindRegistry::CResourceKindRegistry;
};
// File extension -> type description with the saver that writes such files.
class CResourceSaverManager : public CResourceKindRegistry<CResourceTypeRegistry::Kind::Saver>
{
public:
    using CResourceKindRegistry::CResourceKindRegistry;
};
} // namespace Engine
