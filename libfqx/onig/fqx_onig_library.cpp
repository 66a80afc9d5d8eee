/*
 * Loads Oniguruma at run time with dlopen, stores each named function or data symbol in an atomic
 * table, and initializes the library for UTF-32LE. Load and unload are serialized by one mutex and
 * do nothing when already done. A symbol the library lacks leaves its slot null, so callers must
 * check each entry before use. Unloading calls onig_end, clears the table, then closes the module.
 */
#include "libfqx/onig/fqx_onig_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "libfqx/onig/fqx_onig_entries.h"

namespace libfqx_onig {
namespace {

// Indexed by OnigEntry, so the order here must match the enum's order.
constexpr const char* kEntryNames[kOnigEntryCount] = {
    "onig_init",
    "onig_end",
    "onig_region_new",
    "onig_region_free",
    "onig_region_clear",
    "onig_match",
    "onig_search",
    "onig_new",
    "onig_free",
    "onig_number_of_captures",
    "OnigSyntaxRuby",
    "OnigSyntaxPerl",
    "OnigEncodingASCII",
    "OnigEncodingSJIS",
    "OnigEncodingUTF8",
    "OnigEncodingUTF16_LE",
    "onig_initialize",
    "OnigEncodingUTF32_LE",
};

// Entries are read by any thread while load and unload run at start and
// teardown only; atomics keep a stray early reader well defined.
std::atomic<void*> g_entries[kOnigEntryCount];
void* g_module = nullptr;
std::mutex g_loadLock;

}  // namespace

namespace detail {

std::mutex& OnigLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace detail

// The same mutex that guards onig_new, onig_free and onig_region_free, so compiles made elsewhere
// are serialized with the binding's own.
std::mutex& CompileLock() { return detail::OnigLock(); }

const char* EntryPointName(OnigEntry entry) {
  const auto index = static_cast<unsigned>(entry);
  return index < kOnigEntryCount ? kEntryNames[index] : nullptr;
}

void ResetEntryPoints() {
  for (auto& entry : g_entries) entry.store(nullptr, std::memory_order_release);
}

void* EntryPoint(OnigEntry entry) {
  const auto index = static_cast<unsigned>(entry);
  if (index >= kOnigEntryCount) return nullptr;
  return g_entries[index].load(std::memory_order_acquire);
}

bool LoadOniguruma(const std::string& library, std::string* error) {
  std::lock_guard<std::mutex> guard(g_loadLock);
  // A second load succeeds at once, even when it names another library.
  if (g_module) return true;
  void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    // dlerror may give null; then the message names the library.
    if (error) *error = why ? why : library + ": cannot be loaded";
    return false;
  }
  g_module = module;
  ResetEntryPoints();
  for (unsigned i = 0; i < kOnigEntryCount; ++i)
    g_entries[i].store(dlsym(module, kEntryNames[i]), std::memory_order_release);

  // onig_init only marks the library ready without preparing any encoding,
  // after which onig_initialize would do nothing: prefer onig_initialize.
  auto initialize = detail::Function<detail::InitializeFn>(OnigEntry::kInitialize);
  auto* utf32 = static_cast<OnigEncoding>(EntryPoint(OnigEntry::kEncodingUtf32Le));
  if (initialize && utf32) {
    OnigEncoding encodings[] = {utf32};
    initialize(encodings, 1);
  } else if (auto init = detail::Function<detail::InitFn>(OnigEntry::kInit)) {
    init();
  }
  return true;
}

void UnloadOniguruma() {
  std::lock_guard<std::mutex> guard(g_loadLock);
  if (!g_module) return;
  // onig_end runs while the module is still mapped, before the table is cleared.
  if (auto end = detail::Function<detail::EndFn>(OnigEntry::kEnd)) end();
  ResetEntryPoints();
  dlclose(g_module);
  g_module = nullptr;
}

bool IsOnigurumaLoaded() {
  std::lock_guard<std::mutex> guard(g_loadLock);
  return g_module != nullptr;
}

}  // namespace libfqx_onig
