// EjectMedia through GIO, loaded at run time like the rest of the program's
// GIO use: the mount is unmounted (its data written out) before the medium
// is ejected, as the desktop does.
#include <dlfcn.h>

#include <mutex>
#include <type_traits>

#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"

namespace hdx {
namespace {

// Mirrors the layout of GLib's GError so the message can be read without GLib's headers.
struct GError {
  unsigned domain;
  int code;
  char* message;
};

using Callback = void (*)(void* source, void* result, void* data);

// GIO entry points, each null until found in the library.
struct Gio {
  void* (*fileForPath)(const char*) = nullptr;
  void* (*findMount)(void* file, void* cancellable, GError** error) = nullptr;
  int (*canEject)(void* mount) = nullptr;
  void (*eject)(void* mount, int flags, void* operation, void* cancellable, Callback callback, void* data) = nullptr;
  int (*ejectFinish)(void* mount, void* result, GError** error) = nullptr;
  void (*unmount)(void* mount, int flags, void* operation, void* cancellable, Callback callback, void* data) = nullptr;
  int (*unmountFinish)(void* mount, void* result, GError** error) = nullptr;
  int (*iterate)(void* context, int mayBlock) = nullptr;
  void (*unref)(void* object) = nullptr;
  void (*freeError)(GError* error) = nullptr;

  // Every symbol must be present; a single missing one disables ejecting altogether.
  bool Loaded() const {
    return fileForPath && findMount && canEject && eject && ejectFinish && unmount && unmountFinish && iterate &&
           unref && freeError;
  }
};

// call_once loads the library at most once, even across threads; if it cannot be opened every
// pointer stays null and Loaded is false.
const Gio& TheGio() {
  static Gio gio;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept loaded for the life of the process.
    void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    // Casts dlsym's result to the exact pointer type of the field it fills.
    auto load = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(lib, name));
    };
    load(gio.fileForPath, "g_file_new_for_path");
    load(gio.findMount, "g_file_find_enclosing_mount");
    load(gio.canEject, "g_mount_can_eject");
    load(gio.eject, "g_mount_eject_with_operation");
    load(gio.ejectFinish, "g_mount_eject_with_operation_finish");
    load(gio.unmount, "g_mount_unmount_with_operation");
    load(gio.unmountFinish, "g_mount_unmount_with_operation_finish");
    load(gio.iterate, "g_main_context_iteration");
    load(gio.unref, "g_object_unref");
    load(gio.freeError, "g_error_free");
  });
  return gio;
}

// Shared between EjectMedia, which waits on `done`, and Finished, which sets it; it lives on
// EjectMedia's stack for the whole wait.
struct Pending {
  const Gio* gio;
  bool ejecting;
  bool done = false;
  bool ok = false;
};

// Calls the finish function matching the started operation, logs and frees any error, and sets
// `done` last.
void Finished(void* source, void* result, void* data) {
  Pending& pending = *static_cast<Pending*>(data);
  GError* error = nullptr;
  pending.ok = pending.ejecting ? pending.gio->ejectFinish(source, result, &error)
                                : pending.gio->unmountFinish(source, result, &error);
  if (error) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"EjectMedia: " + platform::Utf8ToWideLossy(error->message ? error->message : ""));
    pending.gio->freeError(error);
  }
  pending.done = true;
}

}  // namespace

bool EjectMedia(const std::wstring& mountPoint) {
  const Gio& gio = TheGio();
  void* mount = nullptr;
  // No GIO or an empty mount point leaves `mount` null, which ends in the error message below.
  if (gio.Loaded() && !mountPoint.empty()) {
    void* file = gio.fileForPath(platform::EncodeOsName(mountPoint).c_str());
    GError* error = nullptr;
    mount = file ? gio.findMount(file, nullptr, &error) : nullptr;
    if (error) gio.freeError(error);
    // The file object is needed only to find the mount, so its reference is dropped at once.
    if (file) gio.unref(file);
  }
  if (!mount) {
    GetPrompter().Message(L"ディスクメディアをイジェクト出来ませんでした。", L"Error", MessageButtons::Ok,
                          MessageIcon::Error);
    return false;
  }
  // A medium that cannot be ejected (a card reader's card) is unmounted,
  // so it may be pulled out.
  Pending pending{&gio, gio.canEject(mount) != 0};
  if (pending.ejecting)
    gio.eject(mount, 0, nullptr, nullptr, &Finished, &pending);
  else
    gio.unmount(mount, 0, nullptr, nullptr, &Finished, &pending);
  while (!pending.done) gio.iterate(nullptr, 1);
  // Releases the reference returned by the mount lookup.
  gio.unref(mount);
  // True only when the finish call reported success.
  return pending.ok;
}

}  // namespace hdx
