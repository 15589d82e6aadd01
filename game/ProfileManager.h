// Player profiles as the game layer sees them: a name and a file, kept in a
// list with one current profile. What a profile holds and how it is made or
// read is the game's (the manager's two factory operations).
#pragma once

#include <memory>
#include <vector>

#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Game
{
class IProfile : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(IProfile, Base::IUncopyable)
public:
    virtual const Base::CString& GetName() const = 0;
    virtual const Base::CFileName& GetFileName() const = 0;
};

class CProfileManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CProfileManager, Base::IUncopyable)
public:
    // A new profile stored under that file name; null when it cannot be made.
    virtual std::unique_ptr<IProfile> CreateProfile(const Base::CFileName& _FileName,
                                                    const Base::CString& _strName) = 0;

    // Appended and owned; null is refused.
    IProfile* AddProfile(std::unique_ptr<IProfile> _pProfile);
    size_t GetProfileCount() const { return m_Profiles.size(); }
    IProfile* GetProfile(size_t _Index) const;
    // A profile not in the list is refused (false) and the current one kept.
    bool SetCurrentProfile(IProfile* _pProfile);
    IProfile* GetCurrentProfile() const { return m_pCurrentProfile; }

private:
    std::vector<std::unique_ptr<IProfile>> m_Profiles;
    IProfile* m_pCurrentProfile = nullptr;
};
} // namespace Game
