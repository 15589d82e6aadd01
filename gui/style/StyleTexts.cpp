/*
 * Translates between names and values through three constant tables, each read in both directions,
 * so a row added to a table is at once both parsed and printed. FindByName and FindName scan a
 * table from its start, and the public functions differ mainly in what they make of a miss. Window
 * states are taken apart and put together bit by bit, since several can be set at once.
 */
#include "gui/style/StyleTexts.h"

#include <iterator>

#include "base/Array.h"
#include "base/Assert.h"
#include "gui/core/WindowState.h"

namespace GUI
{
namespace
{
// One table row; the names are string literals, so the pointers stay valid for the whole run.
template <class T>
struct CNamedValue
{
    T m_Value;
    const char* m_szName;
};

const CNamedValue<Orientation::Type> kOrientations[] = {
    {Orientation::TopToBottom, "TopToBottom"},
    {Orientation::BottomToTop, "BottomToTop"},
    {Orientation::LeftToRight, "LeftToRight"},
    {Orientation::RightToLeft, "RightToLeft"},
};

const CNamedValue<TextAlign::Type> kTextAligns[] = {
    {TextAlign::LeftAligned, "LeftAligned"},
    {TextAlign::RightAligned, "RightAligned"},
    {TextAlign::Centered, "Centered"},
    {TextAlign::Justified, "Justified"},
};

// In bit order: the text form lists the set bits in this order.
const CNamedValue<uint32_t> kStates[] = {
    {WindowState::Over, "Over"},         {WindowState::Disabled, "Disabled"},
    {WindowState::Down, "Down"},         {WindowState::Checked, "Checked"},
    {WindowState::Locked, "Locked"},     {WindowState::Selected, "Selected"},
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to
// maintain. The result points into the table itself, and null means that no row has this text.
template <class T, size_t N>
const CNamedValue<T>* FindByName(const CNamedValue<T> (&_Table)[N], const Base::CString& _strText)
{
    for (const CNamedValue<T>& Entry : _Table)
        if (_strText == Entry.m_szName)
            return &Entry;
    return nullptr;
}

// Compares whole values, which suits the enumerations but not combined state bits: Over and Down
// together equal no row. StatesToString therefore tests bit by bit.
template <class T, size_t N>
Base::CString FindName(const CNamedValue<T> (&_Table)[N], T _Value)
{
    for (const CNamedValue<T>& Entry : _Table)
        if (Entry.m_Value == _Value)
            return Entry.m_szName;
    return Base::CString();
}
} // namespace

Orientation::Type OrientationFromString(const Base::CString& _strText)
{
    if (const CNamedValue<Orientation::Type>* pEntry = FindByName(kOrientations, _strText))
        return pEntry->m_Value;
    const Base::CString strMessage = _strText + " : Unknown Orientation";
    Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
    return Orientation::LeftToRight;
}

TextAlign::Type TextAlignFromString(const Base::CString& _strText)
{
    const CNamedValue<TextAlign::Type>* pEntry = FindByName(kTextAligns, _strText);
    return pEntry != nullptr ? pEntry->m_Value : TextAlign::LeftAligned;
}

uint32_t StatesFromString(const Base::CString& _strText)
{
    Base::CArray<Base::CString> Pieces;
    _strText.Split("|", Pieces);
    uint32_t uStates = 0;
    // "Over|Foo|Down" gives Over and Down, as Foo finds no row. Pieces are or-ed in, so their
    // order and repeats make no difference.
    for (size_t i = 0; i < Pieces.GetSize(); ++i)
        if (const CNamedValue<uint32_t>* pEntry = FindByName(kStates, Pieces[i]))
            uStates |= pEntry->m_Value;
    return uStates;
}

Base::CString OrientationToString(Orientation::Type _Orientation)
{
    return FindName(kOrientations, _Orientation);
}

Base::CString TextAlignToString(TextAlign::Type _Align)
{
    return FindName(kTextAligns, _Align);
}

Base::CString StatesToString(uint32_t _uStates)
{
    Base::CString strText;
    for (const CNamedValue<uint32_t>& Entry : kStates)
    {
        // Bits without a row are passed over, so they do not survive a trip through the text.
        if ((_uStates & Entry.m_Value) == 0)
            continue;
        // The separator goes in only once a name is there: Over and Checked give "Over|Checked",
        // and 0 gives the empty text.
        if (!strText.empty())
            strText += "|";
        strText += Entry.m_szName;
    }
    return strText;
}
} // namespace GUI
