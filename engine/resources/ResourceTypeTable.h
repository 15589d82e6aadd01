// A row of a resource type table: one file extension, what its type
// description holds and the factory that makes its loader or saver. The
// engine's tables are registered by the registries' Init; every other library
// hands its own rows to CResourceTypeRegistry::Register.
#pragma once

#include <cstdint>
#include <span>

#include "base/CRC32.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceInfo.h"

namespace Engine
{

struct CResourceTypeRow
{
    const char* m_szExtension;
    ResourceEncoding::Type m_Encoding;
    const char* m_szFormat;
    const char* m_szType;
    uint16_t m_Version;
    bool m_bHasHeader;
    // Only the one the row's registry uses is set.
    CResourceLoaderFactory* (*m_pNewLoaderFactory)(const Base::CCRCString& _Extension);
    CResourceSaverFactory* (*m_pNewSaverFactory)(const Base::CCRCString& _Extension);
};

template <class Factory>
CResourceLoaderFactory* NewLoaderFactory(const Base::CCRCString& _Extension)
{
    return new Factory(_Extension);
}

template <class Factory>
CResourceSaverFactory* NewSaverFactory(const Base::CCRCString& _Extension)
{
    return new Factory(_Extension);
}

// The factory field of a row whose class is made with its default constructor.
template <class Loader>
constexpr auto kLoaderOf = &NewLoaderFactory<CResourceLoaderFactoryOf<Loader>>;
template <class Saver>
constexpr auto kSaverOf = &NewSaverFactory<CResourceSaverFactoryOf<Saver>>;

// The engine's own types, in registration order.
std::span<const CResourceTypeRow> GetEngineLoaderTypes();
std::span<const CResourceTypeRow> GetEngineSaverTypes();
} // namespace Engine
