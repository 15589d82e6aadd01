/*
 * Keeps one state per key and turns the states into listener calls. Key messages overwrite a state
 * as they arrive, and Dispatch reports only the state each key ended on. NewFrame must run before
 * the next messages, so that a press settles to down and a release to up. The list of presses,
 * emptied there too, answers what the final states have lost.
 */
#include "engine/app/Keyboard.h"

#include <algorithm>

namespace Engine
{
namespace
{
// Indexed walk over the live list: a listener may remove itself (or another
// one) while it is called, and nothing removed is called afterwards.
template <class Call>
void Offer(const std::vector<IHandlesKeyboardEvents*>& _Listeners, Call _Call)
{
    for (size_t i = 0; i < _Listeners.size(); ++i)
    {
        if (_Call(*_Listeners[i]))
            return;
    }
}
} // namespace

CKeyboard::CKeyboard()
{
    // KeyPressed is 0, so a key left at zero would read as newly pressed.
    for (size_t i = 0; i < m_Keys.GetCapacity(); ++i)
        m_Keys.Add(KeyUp);
}

void CKeyboard::NewFrame()
{
    m_Presses.clear();
    for (uint32_t i = 0; i < KeyCount; ++i)
    {
        uint32_t& State = m_Keys[i];
        if (State == KeyPressed)
            State = KeyDown;
        else if (State == KeyReleased)
            State = KeyUp;
    }
}

void CKeyboard::SetKeyPressed(uint32_t _index)
{
    if (_index < KeyCount)
    {
        // Taken before the state changes below, so the key's own bit tells whether it was already
        // down. With LeftAlt (56) held, pressing Return (28) stores bit 56 as set, and releasing
        // 56 later in the frame leaves it so.
        SPress Press{_index, {}};
        for (uint32_t i = 0; i < KeyCount; ++i)
            Press.m_Down[i] = IsKeyDown(i);
        m_Presses.push_back(Press);
    }
    m_Keys[_index] = KeyPressed;
}

const CKeyboard::SPress* CKeyboard::FindPress(uint32_t _Key) const
{
    for (auto oIter = m_Presses.rbegin(); oIter != m_Presses.rend(); ++oIter)
    {
        if (oIter->m_Key == _Key)
            return &*oIter;
    }
    return nullptr;
}

bool CKeyboard::WasKeyDownAtPress(uint32_t _Key, uint32_t _Held) const
{
    const SPress* pPress = FindPress(_Key);
    // Indexing a bitset past its size is undefined, so a _Held above 255 goes to IsKeyDown.
    if (pPress == nullptr || _Held >= KeyCount)
        return IsKeyDown(_Held);
    return pPress->m_Down[_Held];
}

void CKeyboard::Dispatch()
{
    // Calls follow scan code order, not the order of the presses.
    for (uint32_t i = 0; i < KeyCount; ++i)
    {
        const KeyScanCode::Value Key = static_cast<KeyScanCode::Value>(i);
        switch (m_Keys[i])
        {
        case KeyPressed:
            Offer(m_Listeners, [&](IHandlesKeyboardEvents& _L) { return _L.OnKeyDown(*this, Key); });
            break;
        case KeyDown:
            Offer(m_Listeners, [&](IHandlesKeyboardEvents& _L) { return _L.OnKeyHeld(*this, Key); });
            break;
        case KeyReleased:
            Offer(m_Listeners, [&](IHandlesKeyboardEvents& _L) { return _L.OnKeyUp(*this, Key); });
            break;
        default:
            break;
        }
    }
}

void CKeyboard::DispatchChar(unsigned char _Char)
{
    Offer(m_Listeners, [&](IHandlesKeyboardEvents& _L) { return _L.OnChar(*this, _Char); });
}

void CKeyboard::AddListener(IHandlesKeyboardEvents* _pListener)
{
    if (_pListener != nullptr)
        m_Listeners.push_back(_pListener);
}

void CKeyboard::RemoveListener(IHandlesKeyboardEvents* _pListener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), _pListener), m_Listeners.end());
}
} // namespace Engine
