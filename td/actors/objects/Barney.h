// Barney, the level's scripted character: the level script names his first
// state and paces the cogs he throws onto the field (GenerateCog).
#pragma once

#include "base/String.h"
#include "td/actors/TDActor.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CBarney : public CTDActor
{
    BASE_DECLARE_TYPE(CBarney, CTDActor)
public:
    explicit CBarney(const Engine::CTypedResourceHandle<CBarneyTemplate>& _Template);
    // Leaves the map's draw list.
    ~CBarney() override;

    // No tool acts on Barney.
    void Accept(IActorTool* /*_pTool*/) override {}
    // The script state of the default name; without one the level cannot
    // start (reported, then a Base::CException).
    void Start() override;

    // A name the level's script has no class for is refused with the
    // script's place and the name set before is kept.
    void SetDefaultStateName(const Base::CString& _strName);
    const Base::CString& GetDefaultStateName() const { return m_strDefaultStateName; }
    float GetGenerationDelay() const;
    uint32_t GetMinGearLimit() const;
    bool DoesGenerateCogs() const;
    // A cog at (game parameter 20, game parameter 21), a child of the
    // level (of Barney's parent without a level), entering SpawnFromBarney.
    // Without a cog template: reported, then a Base::CException.
    void GenerateCog();

    const Engine::CTypedResourceHandle<CBarneyTemplate>& GetBarneyTemplate() const { return m_BarneyTemplate; }

protected:
    void OnMapSet() override;
    void UpdateRenderKey() override;

private:
    Engine::CTypedResourceHandle<CBarneyTemplate> m_BarneyTemplate;
    Base::CString m_strDefaultStateName;
};
} // namespace TD
