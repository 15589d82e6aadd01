// The animation names an actor's own code asks its template for, each as
// the actor's kind translates it (a closed portal's, a used decoy's, an
// obstacle's level...). Every family lists what its states, the previews
// and the build tool play on it, from the same names its states use; the
// bundled content is checked against the lists. Names a script chooses are
// the script's and not listed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>

#include "base/String.h"

namespace TD
{
class CAnimationNames
{
public:
    void Add(const Base::CString& _strName) { m_Names.insert(_strName); }
    template <class TNames>
    void AddAll(const TNames& _Names)
    {
        for (const auto& Name : _Names)
            Add(Base::CString(Name));
    }
    void AddAll(std::initializer_list<const char*> _Names) { AddAll<std::initializer_list<const char*>>(_Names); }
    // Each name as _Translate (name, variant) gives it, for every variant
    // from _uFirst to _uLast; none when _uFirst is above _uLast.
    template <class TTranslate>
    void AddTranslated(std::initializer_list<const char*> _Names, uint32_t _uFirst, uint32_t _uLast,
                       const TTranslate& _Translate)
    {
        AddTranslated<std::initializer_list<const char*>, TTranslate>(_Names, _uFirst, _uLast, _Translate);
    }
    template <class TNames, class TTranslate>
    void AddTranslated(const TNames& _Names, uint32_t _uFirst, uint32_t _uLast, const TTranslate& _Translate)
    {
        for (uint64_t uVariant = _uFirst; uVariant <= _uLast; ++uVariant)
            for (const auto& Name : _Names)
                Add(_Translate(Base::CString(Name), static_cast<uint32_t>(uVariant)));
    }

    bool Contains(const Base::CString& _strName) const { return m_Names.count(_strName) != 0; }
    const std::set<Base::CString>& Get() const { return m_Names; }

private:
    std::set<Base::CString> m_Names;
};
} // namespace TD
