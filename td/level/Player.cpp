/*
 * Keeps the cog count between 0 and MaxCogs: gains and direct settings saturate, payments are made
 * whole or refused.
 */
#include "td/level/Player.h"

namespace TD
{
void CTYXPlayer::AddCogs(uint32_t _Cogs)
{
    m_Cogs = _Cogs >= MaxCogs - m_Cogs ? MaxCogs : m_Cogs + _Cogs;
}

bool CTYXPlayer::RemoveCogs(uint32_t _Cogs)
{
    if (_Cogs > m_Cogs)
        return false;
    m_Cogs -= _Cogs;
    return true;
}

void CTYXPlayer::SetCogs(uint32_t _Cogs)
{
    m_Cogs = _Cogs < MaxCogs ? _Cogs : MaxCogs;
}
} // namespace TD
