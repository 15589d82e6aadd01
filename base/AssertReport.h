// The forms a failed assertion's report takes for its readers. The report
// itself keeps the one layout every sink receives; the log and the user are
// spared the parts that say nothing (no place given, no message).
#pragma once

#include <string>

namespace Base
{
// The report as "event.log" keeps it: the place only when the caller gave
// one, and an empty message dropped ("x failed").
std::string GetReportForLog(const char* _szReport);
// The report as a user sees it (error box, stderr): the message alone when
// there is one and no place, else the report as logged.
std::string GetReportForUser(const char* _szReport);
} // namespace Base
