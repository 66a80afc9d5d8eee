// Runs a make-catalog engine to its end without a display: the calling
// thread plays the UI thread, taking the engine's messages as the making
// dialog does. For headless tools and tests; what MakeCatalogDialogs'
// RunMaking does in a window, here.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Task/MakeCatalogDialogs.h"

class CMakeCatalogThread2;

namespace hdx {

// Makes the engine, lets `prepare` add its tasks and fill its context, runs
// it and waits for it; `finished` (may be empty) sees the engine after its
// thread ended. A failure's text goes to `*why` (may be null).
MakingOutcome RunMakingHeadless(const std::function<void(CMakeCatalogThread2&)>& prepare, std::wstring* why,
                                const std::function<void(CMakeCatalogThread2&)>& finished = nullptr);

}  // namespace hdx
