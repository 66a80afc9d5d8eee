// The Oniguruma library, bound at run time: one process-wide module handle and
// a table of its entry points looked up by name. A name the library lacks
// leaves its entry null, and every operation that needs it fails instead of
// calling it.
//
// Load and unload belong to program start and teardown (one thread, no
// pattern or matcher alive); everything else may run on any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace libfqx_onig {

// The soname looked up when the program starts.
inline constexpr const char* kOnigurumaLibraryName = "libonig.so.5";

// Positions in the entry-point table. The first sixteen are the names the
// library has always been bound by; onig_initialize and the UTF-32LE encoding
// follow, because our text is wchar_t (32 bits) and the library leaves an
// encoding unprepared unless onig_initialize is given it.
enum class OnigEntry : unsigned {
  kInit,
  kEnd,
  kRegionNew,
  kRegionFree,
  kRegionClear,
  kMatch,
  kSearch,
  kNew,
  kFree,
  kNumberOfCaptures,
  kSyntaxRuby,
  kSyntaxPerl,
  kEncodingAscii,
  kEncodingSjis,
  kEncodingUtf8,
  kEncodingUtf16Le,
  kInitialize,
  kEncodingUtf32Le,
  kCount
};

inline constexpr unsigned kOnigEntryCount = static_cast<unsigned>(OnigEntry::kCount);

// The name looked up for an entry; null for kCount.
const char* EntryPointName(OnigEntry entry);

// Only when no library is loaded yet: dlopen `library` (a soname or an
// absolute path), clear the table, look up every name, and initialise the
// library with the UTF-32LE encoding (onig_initialize, else onig_init, when
// present). Returns whether a library is loaded afterwards; when not,
// `error` (when given) gets the loader's message.
bool LoadOniguruma(const std::string& library = kOnigurumaLibraryName, std::string* error = nullptr);
// When loaded: onig_end when present, dlclose, clear the table.
void UnloadOniguruma();
bool IsOnigurumaLoaded();
// The process-wide lock that compiling and freeing run under, one call at a
// time. Searches never take it.
std::mutex& CompileLock();
// Sets every entry to null.
void ResetEntryPoints();
// The entry's address; null when missing, not loaded, or kCount.
void* EntryPoint(OnigEntry entry);

}  // namespace libfqx_onig
