/*
 * Counts attached readers and writers through AddRef and RemoveRef; a Detach at count zero asserts
 * and changes nothing.
 */
#include "base/Stream.h"

#include "base/Assert.h"

namespace Base
{
CStream::~CStream()
{
    BASE_ASSERT(!IsStillUsed());
}

void CStream::Attach(IStreamAttachable* /*_pAttachable*/)
{
    AddRef();
}

void CStream::Detach(IStreamAttachable* /*_pAttachable*/)
{
    if (m_RefCounter == 0)
    {
        BASE_ASSERT(IsStillUsed());
        return;
    }
    RemoveRef();
}
} // namespace Base
