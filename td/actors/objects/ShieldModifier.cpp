#include "td/actors/objects/ShieldModifier.h"

#include "td/actors/creeps/Creep.h"

namespace TD
{
void CShieldModifier::OnEnd()
{
    if (m_pCreep != nullptr)
        m_pCreep->SetShield(false);
}

void CShieldModifier::SetTarget(Game::IAlterable* _pTarget)
{
    // The alterable part is a virtual base: only a dynamic cast reaches the
    // creep from it.
    m_pCreep = dynamic_cast<CCreep*>(_pTarget);
    if (m_pCreep == nullptr)
        Base::ReportBadCast();
    m_pCreep->SetShield(true);
}
} // namespace TD
