/*
 * Holds the out-of-line parts of the family templates: construction, handle setters and bounds- or
 * name-checked lookups. Getters return references and answer a missing index or name with a shared
 * default-constructed handle, so callers must check the handle they get. The creep's damage
 * materials are addressed by position, the zapper's animations, sounds and effects by name.
 */
#include "td/data/templates/FamilyTemplates.h"

#include "base/Assert.h"
#include "engine/animation/Animation.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/data/TrailData.h"
#include "engine/resources/data/VfxData.h"
#include "engine/sound/Sound.h"

namespace TD
{
namespace
{
template <class Map>
const typename Map::mapped_type& FindOrInvalid(const Map& _Map, const Base::CString& _strName)
{
    // One static per map type, so the returned reference outlives the call; a local handle here
    // would leave it dangling.
    static const typename Map::mapped_type s_Invalid;
    const auto oFound = _Map.find(_strName);
    // Uses find rather than operator[], so asking for an unknown name adds no entry to the map.
    return oFound != _Map.end() ? oFound->second : s_Invalid;
}
} // namespace

CTowerTemplate::CTowerTemplate() = default;
CTowerTemplate::~CTowerTemplate() = default;

void CTowerTemplate::SetFiredObjectTemplate(const Engine::CTypedResourceHandle<CTowerProjectileTemplate>& _Template)
{
    m_FiredObjectTemplate = _Template;
}

CTowerProjectileTemplate::CTowerProjectileTemplate() = default;
CTowerProjectileTemplate::~CTowerProjectileTemplate() = default;

CCreepTemplate::CCreepTemplate() = default;
CCreepTemplate::~CCreepTemplate() = default;

const Engine::CTypedResourceHandle<Engine::CMaterial>& CCreepTemplate::GetDamage(uint32_t _uIndex) const
{
    static const Engine::CTypedResourceHandle<Engine::CMaterial> s_Invalid;
    return _uIndex < m_Damages.size() ? m_Damages[_uIndex] : s_Invalid;
}

void CCreepTemplate::SetDamage(uint32_t _uIndex, const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material)
{
    // The assert is followed by a return, so the list stays untouched if execution continues. An
    // index equal to the size is refused too: with two damages, 0 and 1 can be replaced, but 2
    // does not append.
    if (_uIndex >= m_Damages.size())
    {
        Base::Assert(false, "_index < size", "", 0);
        return;
    }
    m_Damages[_uIndex] = _Material;
}

void CCreepTemplate::RemoveDamage(uint32_t _uIndex)
{
    if (_uIndex >= m_Damages.size())
    {
        Base::Assert(false, "_index < size", "", 0);
        return;
    }
    // Later damages move down one place: after removing 0 of three, the old 1 and 2 answer to 0
    // and 1. Remove several from the highest index down.
    m_Damages.erase(m_Damages.begin() + _uIndex);
}

CGraveTemplate::CGraveTemplate() = default;
CGraveTemplate::~CGraveTemplate() = default;

CBarneyTemplate::CBarneyTemplate() = default;
CBarneyTemplate::~CBarneyTemplate() = default;

CCrateTemplate::CCrateTemplate() = default;
CCrateTemplate::~CCrateTemplate() = default;

CZapperTemplate::CZapperTemplate() = default;
CZapperTemplate::~CZapperTemplate() = default;

const Engine::CTypedResourceHandle<Engine::CAnimation>& CZapperTemplate::GetAnimation(
    const Base::CString& _strName) const
{
    return FindOrInvalid(m_Animations, _strName);
}

void CZapperTemplate::SetAnimation(const Base::CString& _strName,
                                   const Engine::CTypedResourceHandle<Engine::CAnimation>& _Anim)
{
    // Adds the name if it is new, otherwise replaces its handle.
    m_Animations[_strName] = _Anim;
}

const Engine::CTypedResourceHandle<Engine::CSound>& CZapperTemplate::GetSound(const Base::CString& _strName) const
{
    return FindOrInvalid(m_Sounds, _strName);
}

const Engine::CTypedResourceHandle<Engine::CVfxData>& CZapperTemplate::GetVfx(const Base::CString& _strName) const
{
    return FindOrInvalid(m_Vfx, _strName);
}
} // namespace TD
