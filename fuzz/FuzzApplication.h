// An application for the targets that reach the engine's loaders: its
// resource manager knows every engine type, loads at once, and looks for
// files in a data folder that does not exist, so names read from an input
// never open a file of the machine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "base/String.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CResourceManager;
class IGuiManager;
struct CResourceTypeRow;
} // namespace Engine

namespace FuzzSupport
{
// Made on first use; lives for the run.
Engine::CResourceManager& GetResourceManager();

// The application's GUI manager, for targets that load GUI data; null
// detaches it.
void SetGuiManager(Engine::IGuiManager* _pGuiManager);

// Resource types of a layer above the engine, registered on the run's
// manager for the run: a static of the target, so they are removed at exit,
// in the reverse order, before the application shuts its registries down.
class CRegisteredTypes
{
public:
    using Rows = std::span<const Engine::CResourceTypeRow>;
    CRegisteredTypes(std::initializer_list<Rows> _Loaders, std::initializer_list<Rows> _Savers);
    ~CRegisteredTypes();
    CRegisteredTypes(const CRegisteredTypes&) = delete;
    CRegisteredTypes& operator=(const CRegisteredTypes&) = delete;

private:
    std::vector<Rows> m_Loaders;
    std::vector<Rows> m_Savers;
};

// Resources an input left behind (held by each other, say) are a finding:
// traps when the manager still lists any.
void CheckNothingLeft();

// Loads the file's bytes through the manager as a resource of that type
// ("Data/Fuzz/input." + extension): a Base::CException ends the load as a
// refusal; afterwards nothing may be left (CheckNothingLeft).
void LoadFromStream(const Base::CString& _strExtension, const void* _pFile, size_t _Size);

// The data of a file as the manager finds it on disk: the type's header
// (length and CRC of the body) followed by the body.
Base::CString WithHeader(const Base::CString& _strExtension, const uint8_t* _pBody, size_t _Size);
} // namespace FuzzSupport
