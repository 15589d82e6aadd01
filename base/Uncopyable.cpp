/*
 * Counts one more user of a shared object and asserts that the unsigned count has not wrapped to
 * 0.
 */
#include "base/Uncopyable.h"

#include "base/Assert.h"

namespace Base
{
void IManaged::AddRef()
{
    ++m_RefCounter;
    AssertMsg(m_RefCounter > 0, "m_RefCounter > 0", "RefCount pb", "", 0);
}
} // namespace Base
