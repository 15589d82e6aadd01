// A digest of everything a level's play decides: the level's flow (time,
// assaults, ending), the player's cogs, and every actor in the level's
// tree, its map's and Barney's, in tree order (its class, template, position, life, states, animation,
// the timers of towers and projectiles). Floats go in as their raw bits,
// so the least change in a rule moves it. Two runs that agree on it agree
// on the game; it says nothing about the pictures.
#pragma once

#include <cstdint>
#include <string>

namespace TD
{
class CLevel;
class CTYXPlayer;
} // namespace TD

namespace TestSupport
{
// 64-bit FNV-1a: small, order-sensitive and the same on every platform.
class CStateHasher
{
public:
    void AddBytes(const void* _pData, size_t _Size);
    void AddU32(uint32_t _uValue) { AddBytes(&_uValue, sizeof(_uValue)); }
    void AddFloat(float _fValue);
    void AddBool(bool _bValue) { AddU32(_bValue ? 1u : 0u); }
    // The length first, so that "ab" + "c" and "a" + "bc" differ.
    void AddText(const std::string& _strText);
    uint64_t GetValue() const { return m_uValue; }

private:
    uint64_t m_uValue = 14695981039346656037ull;
};

// The digest of the level and the player now; a null level hashes as a
// level that is not there (the player still counts).
uint64_t HashLevelState(const TD::CLevel* _pLevel, const TD::CTYXPlayer* _pPlayer);

// What a person reads when two digests differ: level time, cogs, actors by
// family, creeps killed, cows left, towers built.
std::string DescribeLevelState(const TD::CLevel* _pLevel, const TD::CTYXPlayer* _pPlayer);
} // namespace TestSupport
