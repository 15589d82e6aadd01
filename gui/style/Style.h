// A style: the looks of windows by class name, read from a style file
// ("ahszriss"), with the creation-instruction set that belongs to the look.
// The last style the GUI manager loaded is the process-wide default style,
// which new windows start with and class lookups fall back to.
#pragma once

#include <map>

#include "base/CRC32.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/creation/ComponentCreationInstructionSet.h"

namespace GUI
{
class CStyleClass;

class CStyle : public Engine::IResource
{
    BASE_DECLARE_TYPE(CStyle, Engine::IResource)
public:
    CStyle() = default;
    // Deletes every class, then lets the creation-instruction set go.
    ~CStyle() override;

    // Null when the style has no class of that name.
    CStyleClass* FindStyleClass(const Base::CCRCString& _Name) const;
    // Takes ownership; a later class of the same name replaces (and deletes)
    // the earlier one.
    void AddStyleClass(CStyleClass* _pClass);
    // Erases the entry of the class's name; the caller owns the class again.
    void RemoveStyleClass(CStyleClass* _pClass);
    size_t GetStyleClassCount() const { return m_Classes.size(); }

    void SetCreationInstructionSet(const Engine::CTypedResourceHandle<CComponentCreationInstructionSet>& _Set)
    {
        m_CreationInstructionSet = _Set;
    }
    const Engine::CTypedResourceHandle<CComponentCreationInstructionSet>& GetCreationInstructionSet() const
    {
        return m_CreationInstructionSet;
    }
    // The set as the file names it, also when it was left out.
    void SetCreationInstructionSetName(const Base::CString& _strName) { m_strCreationInstructionSetName = _strName; }
    const Base::CString& GetCreationInstructionSetName() const { return m_strCreationInstructionSetName; }

private:
    std::map<Base::CCRCString, CStyleClass*> m_Classes;
    Engine::CTypedResourceHandle<CComponentCreationInstructionSet> m_CreationInstructionSet;
    Base::CString m_strCreationInstructionSetName;
};

// The process-wide default style: invalid until a style has been loaded; the
// GUI manager assigns each style it loads, every new window copies it.
Engine::CTypedResourceHandle<CStyle>& GetDefaultStyle();
} // namespace GUI
