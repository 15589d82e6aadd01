// The forms a failed assertion's report takes for its readers. The report
// itself keeps the one layout every sink receives; "event.log" takes it as
// one record line, and the user is spared the parts that say nothing (no
// place given, no message).
#pragma once

#include <string>

namespace Base
{
// The report with the place only when the caller gave one, and an empty
// message dropped ("x failed").
std::string GetReportWithoutUnknownPlace(const char* _szReport);
// The report as one line of the log: "x failed: message in file at line n",
// the message's own line feeds as blanks, the place only when one was given.
std::string GetReportOnOneLine(const char* _szReport);
// The report as a user sees it (error box, stderr): the message alone when
// there is one and no place, else the report without the unknown place.
std::string GetReportForUser(const char* _szReport);
} // namespace Base
