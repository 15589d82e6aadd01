/*
 * Supports the subscriber templates with the code that does not depend on an event's signature. It
 * keeps the count of running handlers that limits nesting, zeroes script parameters the event does
 * not fill, and takes subscriptions off an owner's list. TakeFirst only updates the list; its
 * caller Unsubscribe then detaches the handler and releases it.
 */
#include "scripting/AngelScriptSubscriber.h"

#include <algorithm>

using namespace AngelScript;

namespace Scripting
{
namespace Detail
{
unsigned& RunningHandlers()
{
    // One count for all handler signatures, so nesting across different events adds up.
    static unsigned s_uCount = 0;
    return s_uCount;
}

void RefuseNestedHandler()
{
    static const char s_szMessage[] = "Event handlers nested too deep: an event is raised again by its own handlers";
    // With a script running, the exception lands in the call that raised the event. Without one
    // there is no script to fail, so only the assertion tells.
    if (asIScriptContext* pContext = asGetActiveContext())
        pContext->SetException(s_szMessage);
    else
        BASE_ASSERT_MSG(RunningHandlers() < kMostNestedHandlers, s_szMessage);
}

void ClearUnsetArguments(asIScriptContext* _pContext, const asIScriptFunction* _pFunction, unsigned _uSet)
{
    // For an event with 1 argument and a function with 3 parameters, this clears parameters 1 and
    // 2.
    for (asUINT i = _uSet; i < _pFunction->GetParamCount(); ++i)
    {
        int iTypeId = 0;
        asDWORD uFlags = 0;
        _pFunction->GetParam(i, &iTypeId, &uFlags);
        // asTM_INOUTREF holds both the in and the out bit, so a reference of either direction is
        // skipped.
        if ((iTypeId & asTYPEID_OBJHANDLE) != 0 || (uFlags & asTM_INOUTREF) != 0)
            continue;
        // The setter has to match the parameter's width, or AngelScript rejects the value.
        switch (iTypeId)
        {
        case asTYPEID_BOOL:
        case asTYPEID_INT8:
        case asTYPEID_UINT8:
            _pContext->SetArgByte(i, 0);
            break;
        case asTYPEID_INT16:
        case asTYPEID_UINT16:
            _pContext->SetArgWord(i, 0);
            break;
        case asTYPEID_INT32:
        case asTYPEID_UINT32:
        case asTYPEID_FLOAT:
            _pContext->SetArgDWord(i, 0);
            break;
        case asTYPEID_INT64:
        case asTYPEID_UINT64:
        case asTYPEID_DOUBLE:
            _pContext->SetArgQWord(i, 0);
            break;
        default:
            // Enumerations are 32-bit values.
            if (iTypeId > asTYPEID_DOUBLE && (iTypeId & asTYPEID_MASK_OBJECT) == 0)
                _pContext->SetArgDWord(i, 0);
            break;
        }
    }
}
} // namespace Detail

unsigned GetRunningHandlerCount()
{
    return Detail::RunningHandlers();
}

bool CScriptSubscriptions::TakeFirst(const SKey& _Key)
{
    const auto oSerials = m_Serials.find(_Key);
    if (oSerials == m_Serials.end())
        return false;
    SSerials& Serials = oSerials->second;
    const uint64_t uSerial = Serials.m_List[Serials.m_uFirst++];
    // An emptied key is erased, so a key that is found has a serial left to read.
    if (Serials.m_uFirst == Serials.m_List.size())
        m_Serials.erase(oSerials);
    else if (Serials.m_uFirst * 2 > Serials.m_List.size())
    {
        // A handler subscribed and unsubscribed again and again, while
        // subscribed once more, keeps only what is left.
        Serials.m_List.erase(Serials.m_List.begin(),
                             Serials.m_List.begin() + static_cast<std::ptrdiff_t>(Serials.m_uFirst));
        Serials.m_uFirst = 0;
    }
    // Made in serial order, and kept so.
    const auto oEntry = std::lower_bound(m_Entries.begin(), m_Entries.end(), uSerial,
                                         [](const SEntry& _Entry, uint64_t _uSerial)
                                         { return _Entry.m_uSerial < _uSerial; });
    ++m_uEntriesVisited;
    if (oEntry == m_Entries.end() || oEntry->m_uSerial != uSerial || oEntry->m_pHandler == nullptr)
        return false;
    // The hole keeps its serial, so the list stays sorted for the binary search.
    oEntry->m_pHandler = nullptr;
    // With 4 entries the third hole closes them all, since 6 > 4. Removing them keeps the order of
    // the rest.
    if (++m_uHoles * 2 > m_Entries.size())
    {
        m_uEntriesVisited += m_Entries.size();
        std::erase_if(m_Entries, [](const SEntry& _Entry) { return _Entry.m_pHandler == nullptr; });
        m_uHoles = 0;
    }
    return true;
}
} // namespace Scripting
