/*
 * Binds a few GIO functions at run time with dlopen and dlsym, and answers content-type questions
 * through them. TheGio fills one function table under std::call_once, so every thread sees the
 * same table. Callers check Loaded before any call, so a single missing symbol disables every
 * answer. Strings GIO returns are copied and released with g_free through Take.
 */
#include "util/GioContentTypes.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace {

// The few GIO entry points used, by their C signatures.
struct Gio {
  using GuessFn = char* (*)(const char*, const unsigned char*, size_t, int*);
  using GetIconFn = void* (*)(const char*);
  using StringFn = char* (*)(const char*);
  using TypeFn = unsigned long (*)();
  using NamesFn = const char* const* (*)(void*);
  using IsAFn = int (*)(void*, unsigned long);
  using FreeFn = void (*)(void*);

  GuessFn guess = nullptr;
  GetIconFn getIcon = nullptr;
  StringFn genericIconName = nullptr;
  StringFn description = nullptr;
  TypeFn themedIconType = nullptr;
  NamesFn themedIconNames = nullptr;
  IsAFn isA = nullptr;
  FreeFn unref = nullptr;
  FreeFn free = nullptr;

  // True only when all nine entry points were found.
  bool Loaded() const {
    return guess && getIcon && genericIconName && description && themedIconType && themedIconNames && isA &&
           unref && free;
  }
};

const Gio& TheGio() {
  static Gio gio;
  static std::once_flag once;
  // Concurrent first callers wait for one load; a failed dlopen leaves every pointer null for the
  // rest of the process, with no retry.
  std::call_once(once, [] {
    // Kept loaded for the life of the process.
    void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    // The generic lambda casts dlsym's void pointer to the type of the member it fills; an absent
    // symbol stores null.
    auto load = [lib](auto& fn, const char* name) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(lib, name)); };
    load(gio.guess, "g_content_type_guess");
    load(gio.getIcon, "g_content_type_get_icon");
    load(gio.genericIconName, "g_content_type_get_generic_icon_name");
    load(gio.description, "g_content_type_get_description");
    load(gio.themedIconType, "g_themed_icon_get_type");
    load(gio.themedIconNames, "g_themed_icon_get_names");
    load(gio.isA, "g_type_check_instance_is_a");
    load(gio.unref, "g_object_unref");
    load(gio.free, "g_free");
  });
  return gio;
}

std::string Take(const Gio& gio, char* text) {
  // A null string gives empty text; otherwise the text is copied before GIO's buffer is freed.
  if (!text) return {};
  std::string out(text);
  gio.free(text);
  return out;
}

}  // namespace

std::string ContentTypeForFileName(const std::string& name) {
  const Gio& gio = TheGio();
  if (!gio.Loaded()) return {};
  int uncertain = 0;
  // With no data bytes the guess rests on the name alone; the uncertainty flag is not used.
  return Take(gio, gio.guess(name.c_str(), nullptr, 0, &uncertain));
}

std::vector<std::string> IconNamesForContentType(const std::string& type) {
  std::vector<std::string> names;
  const Gio& gio = TheGio();
  if (!gio.Loaded() || type.empty()) return names;
  // The returned icon carries a reference, which unref releases once its names are copied.
  if (void* icon = gio.getIcon(type.c_str())) {
    // Only themed icons have names; any other icon kind adds none.
    if (gio.isA(icon, gio.themedIconType())) {
      for (const char* const* n = gio.themedIconNames(icon); n && *n; ++n) names.emplace_back(*n);
    }
    gio.unref(icon);
  }
  const std::string generic = Take(gio, gio.genericIconName(type.c_str()));
  // The generic name is appended unless the themed names already hold it.
  if (!generic.empty() && std::find(names.begin(), names.end(), generic) == names.end()) names.push_back(generic);
  return names;
}

std::string ContentTypeDescription(const std::string& type) {
  const Gio& gio = TheGio();
  if (!gio.Loaded() || type.empty()) return {};
  return Take(gio, gio.description(type.c_str()));
}
