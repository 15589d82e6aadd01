#include "engine/app/Keyboard.h"

namespace Engine
{
CKeyboard::CKeyboard()
{
    for (size_t i = 0; i < m_Keys.GetCapacity(); ++i)
        m_Keys.Add(KeyUp);
}
} // namespace Engine
