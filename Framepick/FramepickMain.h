// Framepick's main sequence: defaults, command line, the checks of the
// input file and the output folder, then the grabbing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Framepick/FramepickSettings.h"

namespace framepick {

class FramepickLog;

// Grabs the frames the settings ask for and returns the exit code. The output
// folder it gets ends with "/".
using GrabFunction = std::function<int(const FramepickSettings&, FramepickLog&)>;

// `args` are the arguments after the program name. Returns the exit code.
int FramepickMain(const std::vector<std::string>& args, FramepickLog& log, const GrabFunction& grab);

}  // namespace framepick
