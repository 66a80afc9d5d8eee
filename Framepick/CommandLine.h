// Framepick's command line. Arguments are read in order; one that begins
// with "-" is an option and only its second character decides which (a
// second "-" makes a long option). Any other argument is the value of the
// option waiting for one, or else the input path. A "/" starts no option:
// every absolute path begins with it.
#pragma once

#include <string>
#include <vector>

#include "Framepick/FramepickSettings.h"

namespace framepick {

class FramepickLog;

// Never fails. Turns `log` on at "--log" and, once it is on, logs each
// argument before it is read and the input path again after it is stored.
void ParseCommandLine(const std::vector<std::string>& args, FramepickSettings& settings,
                      FramepickLog& log);

// Decimal text up to the first non-digit, after optional blanks and a sign;
// 0 without digits; out-of-range values stop at the int limits.
int ParseDecimal(const std::string& text);

}  // namespace framepick
