// The resource of a creation-instruction file ("ahszrcci"): the window types
// a look defines. A style holds the set that belongs to it, which keeps the
// set's instructions registered while the style lives.
#pragma once

#include <set>

#include "base/CRC32.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceTypeTable.h"
#include "gui/creation/ComponentFactory.h"

namespace GUI
{
class CComponentCreationInstructionSet : public Engine::IResource
{
    BASE_DECLARE_TYPE(CComponentCreationInstructionSet, Engine::IResource)
public:
    CComponentCreationInstructionSet() = default;
    ~CComponentCreationInstructionSet() override { Clear(); }

    // Registers the tree in the GUI manager's component factory. The set owns
    // the tree's commands: when another owner registered the name first the
    // commands are deleted at once and the name is not recorded, so Clear
    // never touches that owner's type.
    void AddCreationInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                const Base::CString& _strName = Base::CString());
    // Takes back one of this set's types from the factory, with its commands.
    void RemoveCreationInstruction(const Base::CCRCString& _Name);
    // Removes the types this set registered and deletes their commands.
    void Clear();

    const std::set<Base::CCRCString>& GetInstructionNames() const { return m_InstructionNames; }
    // The factory was cleared first and deleted that type's commands itself.
    void ForgetCreationInstruction(const Base::CCRCString& _Name) { m_InstructionNames.erase(_Name); }

private:
    std::set<Base::CCRCString> m_InstructionNames;
    // The factory the names were registered in.
    CComponentFactory* m_pFactory = nullptr;
};

// Reads "ahszrcci" files: each "Type" line under the root is a type, its
// base type built by a generic creation command, its lines the commands of
// its tree and its "Child" lines nested generic creation commands. A line that
// cannot become a command is reported and left out with its block; the rest
// of the file still loads.
class CComponentCreationInstructionsLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CComponentCreationInstructionsLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override;
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};

using CComponentCreationInstructionsLoaderFactory = Engine::CResourceLoaderFactoryOf<CComponentCreationInstructionsLoader>;

// "ahszrcci": ahs text with a header, type "zrcci", version 1.
const Engine::CResourceTypeRow& GetCreationInstructionsLoaderType();
} // namespace GUI
