#include "scripting/AngelScriptSubscriber.h"

using namespace AngelScript;

namespace Scripting
{
namespace Detail
{
unsigned& RunningHandlers()
{
    static unsigned s_uCount = 0;
    return s_uCount;
}

void RefuseNestedHandler()
{
    static const char s_szMessage[] = "Event handlers nested too deep: an event is raised again by its own handlers";
    if (asIScriptContext* pContext = asGetActiveContext())
        pContext->SetException(s_szMessage);
    else
        BASE_ASSERT_MSG(RunningHandlers() < kMostNestedHandlers, s_szMessage);
}

void ClearUnsetArguments(asIScriptContext* _pContext, const asIScriptFunction* _pFunction, unsigned _uSet)
{
    for (asUINT i = _uSet; i < _pFunction->GetParamCount(); ++i)
    {
        int iTypeId = 0;
        asDWORD uFlags = 0;
        _pFunction->GetParam(i, &iTypeId, &uFlags);
        if ((iTypeId & asTYPEID_OBJHANDLE) != 0 || (uFlags & asTM_INOUTREF) != 0)
            continue;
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
} // namespace Scripting
