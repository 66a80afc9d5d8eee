// Precompiled for hdxcore: the standard headers most of its sources
// include, directly or through the project's headers, and the most included
// headers of the layers below the application (so no source can lean on a
// later layer's header without including it).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "libfqx/core/fqx_object.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"
#include "platform/win_time.h"
