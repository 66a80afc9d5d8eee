// The program's private message ids. The numbers repeat between the two
// sets, and within the progress set between dialogs: each receiver gives the
// numbers it handles their meaning.
#pragma once

#include <cstdint>
#include <type_traits>

namespace fqx {

// Workers to the progress dialog that started them.
enum class ProgressMessage : uint32_t {
  WM_APP_WORKER_DONE = 0x8000,          // posted at the end: wait, close with OK
  WM_APP_WORKER_FAILED = 0x8001,        // posted on failure or cancel: wait, close with Cancel
  WM_APP_WORKER_CANCELLED = 0x8002,     // comparison
  WM_APP_PROGRESS_TOTAL = 0x8002,       // loading, saving: wParam percent of the job
  WM_APP_PROGRESS_STEP = 0x8003,        // saving: wParam percent of the step
  WM_APP_SEARCH_CATALOG_NAME = 0x8002,  // search: the worker stored the catalog to show
  WM_APP_SEARCH_HIT_COUNT = 0x8004,     // search, query: wParam hits so far
  WM_APP_COMPARE_PATH = 0x8003,         // comparison: lParam path being processed
  WM_APP_COMPARE_PERCENT = 0x8004,      // comparison: wParam percent, sent
  WM_APP_COMPARE_CAPTION = 0x8005,      // comparison: lParam the caption, sent
  WM_APP_IMPORT_PERCENT = 0x8003,       // import: wParam percent
  WM_APP_IMPORT_END = 0x8005,           // import: posted at the end
  WM_APP_MAKE_TASK_PROGRESS = 0x8004,   // making: sent; counters read under the engine's lock
  WM_APP_MAKE_TASK_BEGIN = 0x8005,      // making: sent before each task
};

// Among the main frame, its panes and the registered panels.
enum class FrameMessage : uint32_t {
  WM_APP_QUICK_SEARCH = 0x8000,
  WM_APP_SAVE_STATE = 0x8001,
  WM_APP_APPLY_LAYOUT = 0x8002,
  WM_APP_SHELL_NOTIFY = 0x8006,
  WM_APP_SELECT_ITEM = 0x8008,
  WM_APP_SEARCH_BEGIN = 0x8009,
  WM_APP_SEARCH_HIT = 0x800A,  // sent: a batch of hits, stored before the worker goes on
  WM_APP_SEARCH_END = 0x800B,
  WM_APP_SEARCH_SETTINGS = 0x800C,
  WM_APP_DOCUMENT_RESET = 0x800D,
  WM_APP_SETTINGS_CHANGED = 0x800E,
  WM_APP_THUMB_READY = 0x8011,
  WM_APP_SELECT_ALL_CATALOGS = 0x8012,
  WM_APP_SELECT_CATALOG = 0x8014,
  WM_APP_FOCUS_PANE = 0x8015,
  WM_APP_THUMB_SCALE = 0x8016,
  WM_APP_FLUSH_LOG = 0x8017,
  WM_APP_CATALOG_ADDED = 0x8018,
  WM_APP_CATALOG_REMOVED = 0x8019,
  WM_APP_CATALOG_UPDATED = 0x801A,
  WM_APP_CATALOG_UPDATE_BEGIN = 0x801B,
  WM_APP_CATALOG_CREATE_BEGIN = 0x801C,
};

// The number a message travels as.
template <class E>
  requires std::is_enum_v<E>
constexpr uint32_t MessageId(E message) {
  return static_cast<uint32_t>(message);
}

}  // namespace fqx
