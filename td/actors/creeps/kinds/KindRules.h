// What the kinds that take over the creep's walk share.
#pragma once

#include "td/actors/creeps/Creep.h"

namespace TD
{
// The threat a creep sets out with: its template's.
inline float TemplateThreat(const CCreep& _Creep)
{
    const CCreepTemplate* pTemplate = _Creep.GetCreepTemplate().Get();
    return pTemplate != nullptr ? pTemplate->GetValues().m_fThreat : 0.0f;
}
} // namespace TD
