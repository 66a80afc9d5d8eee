// How many processors this process may run on: its affinity mask, so a
// program started under taskset or in a limited container counts only
// the cores it really has.
#pragma once

namespace platform {

// At least 1.
unsigned UsableCores();

}  // namespace platform
