// Precompiled for the base library: the standard headers most of its
// sources include, directly or through its headers, and the object model
// nearly every area builds on. Only what any source may see first.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "libfqx/core/fqx_object.h"
