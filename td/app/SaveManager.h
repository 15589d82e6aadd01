// The tower-defence game's profiles: saves, each a player name stored under
// its own file in the user folder's "Saves". The records they hold come with
// the save format.
#pragma once

#include <memory>

#include "game/ProfileManager.h"

namespace TD
{
class CTDSave : public Game::IProfile
{
    BASE_DECLARE_TYPE(CTDSave, Game::IProfile)
public:
    CTDSave(const Base::CFileName& _FileName, const Base::CString& _strName)
        : m_FileName(_FileName), m_strName(_strName)
    {
    }
    const Base::CString& GetName() const override { return m_strName; }
    const Base::CFileName& GetFileName() const override { return m_FileName; }

private:
    Base::CFileName m_FileName;
    Base::CString m_strName;
};

class CSaveManager : public Game::CProfileManager
{
    BASE_DECLARE_TYPE(CSaveManager, Game::CProfileManager)
public:
    // An empty name has no file of its own: refused (null).
    std::unique_ptr<Game::IProfile> CreateProfile(const Base::CFileName& _FileName,
                                                  const Base::CString& _strName) override;
};
} // namespace TD
