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
    // the tree's commands. A name another set registered first is not
    // recorded, so Clear never touches that set's type: this definition
    // waits in the factory until that set lets the name go. Any other owner
    // keeps its name, and the commands are deleted at once.
    void AddCreationInstruction(const Base::CCRCString& _Name, const CCreationNode& _Root,
                                const Base::CString& _strName = Base::CString());
    // Takes back one of this set's types from the factory, with its commands.
    void RemoveCreationInstruction(const Base::CCRCString& _Name);
    // Removes the types this set registered and deletes their commands.
    void Clear();

    const std::set<Base::CCRCString>& GetInstructionNames() const { return m_InstructionNames; }
    // The factory was cleared first and deleted that type's commands itself.
    void ForgetCreationInstruction(const Base::CCRCString& _Name) { m_InstructionNames.erase(_Name); }
    // A waiting definition of this set is now the factory's type.
    void OnWaitingTaken(const Base::CCRCString& _Name)
    {
        m_WaitingNames.erase(_Name);
        m_InstructionNames.insert(_Name);
    }
    // The factory was cleared and deleted that waiting definition itself.
    void ForgetWaiting(const Base::CCRCString& _Name) { m_WaitingNames.erase(_Name); }
    const std::set<Base::CCRCString>& GetWaitingNames() const { return m_WaitingNames; }

private:
    std::set<Base::CCRCString> m_InstructionNames;
    // Names this set defines that another set registered first.
    std::set<Base::CCRCString> m_WaitingNames;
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
