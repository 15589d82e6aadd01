// CString::ReplaceAll with the result held to a size the caller chooses, for
// texts whose holder has a cap of its own (the scripts' texts).
#pragma once

#include <cstddef>

#include "base/String.h"

namespace Base
{
// As CString::ReplaceAll, with a result that would pass _MaxSize bytes
// refused too: the text is left as it was, the answer is false and
// _bTooLong is set, without a report (the caller tells its own limit).
bool ReplaceAllWithin(CString& _strText, const CString& _strToReplace, const CString& _strRemplacent, size_t _MaxSize,
                      bool& _bTooLong);
} // namespace Base
