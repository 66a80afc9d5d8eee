/*
 * Loads image plug-ins, shared libraries ending in ".spi", from an absolute folder, keeps them in
 * a mutex-guarded list and decodes pictures with them. GetPicture asks each plug-in in load order
 * whether it supports a file, takes the DIB blocks from the first that does, and converts them
 * through DibToPixels. Initialize must succeed first; until then the other methods return false,
 * null or empty. The lock is held across every call into plug-in code, while reading the file head
 * and converting pixels happen outside it.
 */
#include "libfqx/susie/fqx_susie_plugin_mgr.h"

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/codepage.h"
#include "platform/debug_output.h"
#include "platform/posix_file.h"

namespace fqx {

struct FqxSusiePluginMgr::State {
  mutable std::mutex lock;  // guards plugins and every call into them
  std::vector<std::unique_ptr<SusiePlugin>> plugins;
};

namespace {

// True for names ending in ".spi" in any letter case.
bool HasSpiSuffix(const std::string& name) {
  if (name.size() < 4) return false;
  const char* s = name.c_str() + name.size() - 4;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
  return s[0] == '.' && lower(s[1]) == 's' && lower(s[2]) == 'p' && lower(s[3]) == 'i';
}

// Progress callback given to each GetPicture call; it ignores its arguments and always returns 0.
int KeepGoing(int, int, long) { return 0; }

// Clearing m_module makes a second Unload do nothing.
void Unload(FqxSusiePluginMgr::SusiePlugin& plugin) {
  if (plugin.m_module) dlclose(plugin.m_module);
  plugin.m_module = nullptr;
}

}  // namespace

// No state means Initialize never succeeded, so nothing was loaded.
FqxSusiePluginMgr::~FqxSusiePluginMgr() {
  if (!m_state) return;
  UnloadAll();
  delete m_state;
}

HRESULT FqxSusiePluginMgr::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxSusiePluginMgr) return Give(static_cast<FqxObject*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

// Repeat calls keep the existing state; a failed allocation returns false instead of throwing.
bool FqxSusiePluginMgr::Initialize() {
  if (m_state) return true;
  m_state = new (std::nothrow) State;
  return m_state != nullptr;
}

// An empty folder setting returns true with nothing loaded, and a relative one returns false.
// Names are sorted so load order, and with it which plug-in claims a file, is the same on every
// run. A plug-in that fails to load is skipped.
bool FqxSusiePluginMgr::LoadPlugins(const wchar_t* folder) {
  if (!folder || !m_state) return false;
  std::string native = platform::EncodeOsName(folder);
  // Never the current folder, never the library search path: native code
  // runs only from the folder the setting names.
  if (native.empty()) return true;
  if (native[0] != '/') return false;
  // Ensures the folder and file name join with one slash.
  if (native.back() != '/') native += '/';

  DIR* dir = opendir(native.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir))
    if (HasSpiSuffix(entry->d_name)) names.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) LoadPlugin(platform::DecodeOsName(native + name));
  return true;
}

// Needs an absolute path. RTLD_NOW resolves every symbol at load, so a missing dependency fails
// here rather than mid-call. All four entry points must exist, or the library is closed again.
bool FqxSusiePluginMgr::LoadPlugin(const std::wstring& path) {
  if (!m_state) return false;
  const std::string native = platform::EncodeOsName(path);
  if (native.empty() || native[0] != '/') return false;
  void* module = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  auto plugin = std::make_unique<SusiePlugin>();
  plugin->m_module = module;
  plugin->m_getPluginInfo = reinterpret_cast<SpiGetPluginInfoFn>(dlsym(module, "GetPluginInfo"));
  plugin->m_isSupported = reinterpret_cast<SpiIsSupportedFn>(dlsym(module, "IsSupported"));
  plugin->m_getPictureInfo = reinterpret_cast<SpiGetPictureInfoFn>(dlsym(module, "GetPictureInfo"));
  plugin->m_getPicture = reinterpret_cast<SpiGetPictureFn>(dlsym(module, "GetPicture"));
  if (!plugin->m_getPluginInfo || !plugin->m_isSupported || !plugin->m_getPictureInfo || !plugin->m_getPicture) {
    Unload(*plugin);
    return false;
  }
  plugin->m_path = path;
  const std::string line = "[debug] SusiePlugin : \"" + native + "\" loaded.\n";
  platform::OutputDebugText(line.c_str());
  std::lock_guard<std::mutex> hold(m_state->lock);
  m_state->plugins.push_back(std::move(plugin));
  return true;
}

bool FqxSusiePluginMgr::UnloadAll() {
  if (!m_state) return true;
  std::lock_guard<std::mutex> hold(m_state->lock);
  for (auto& plugin : m_state->plugins) Unload(*plugin);
  m_state->plugins.clear();
  return true;
}

// Caller must hold m_state->lock; the first plug-in in list order that answers nonzero wins.
const FqxSusiePluginMgr::SusiePlugin* FqxSusiePluginMgr::FindPluginLocked(const char* fileName,
                                                                          uint8_t* header2048) const {
  for (const auto& plugin : m_state->plugins)
    if (plugin->m_isSupported(fileName, header2048)) return plugin.get();
  return nullptr;
}

const FqxSusiePluginMgr::SusiePlugin* FqxSusiePluginMgr::FindPlugin(const char* fileName,
                                                                    uint8_t* header2048) {
  if (!m_state || !fileName || !header2048) return nullptr;
  std::lock_guard<std::mutex> hold(m_state->lock);
  return FindPluginLocked(fileName, header2048);
}

// Reads up to SPI_HEADER_BYTES from the start of the file, and a shorter file leaves the rest
// zero. The plug-in gets the name in the OS encoding. A nonzero return from its GetPicture counts
// as failure.
std::unique_ptr<FqxDibPixels> FqxSusiePluginMgr::GetPicture(const std::wstring& path, BITMAPINFOHEADER* header) {
  if (!m_state) return nullptr;
  // One buffer per call, so several threads may decode at once.
  uint8_t head[SPI_HEADER_BYTES] = {};
  {
    platform::PosixFile file;
    if (!file.OpenRegular(path)) return nullptr;
    if (file.Read(head, sizeof head) < 0) return nullptr;
  }
  const std::string name = platform::EncodeOsName(path);
  if (name.empty()) return nullptr;

  void* info = nullptr;
  void* bits = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    const SusiePlugin* plugin = FindPluginLocked(name.c_str(), head);
    if (!plugin) return nullptr;
    if (plugin->m_getPicture(name.c_str(), 0, 0, &info, &bits, KeepGoing, 0) != 0) return nullptr;
  }
  // The blocks come from malloc (our plug-in interface); malloc knows how far
  // each reaches, which bounds every read of the plug-in's answer.
  const auto* infoBytes = static_cast<const uint8_t*>(info);
  const auto* bitsBytes = static_cast<const uint8_t*>(bits);
  const size_t infoSize = info ? malloc_usable_size(info) : 0;
  const size_t bitsSize = bits ? malloc_usable_size(bits) : 0;
  auto pixels = std::make_unique<FqxDibPixels>();
  BITMAPINFOHEADER read{};
  const bool ok = ReadBitmapInfoHeader(infoBytes, infoSize, &read) &&
                  DibToPixels(infoBytes, infoSize, bitsBytes, bitsSize, kDibMaxPixels, pixels.get());
  // Both blocks are freed whether conversion succeeded or not; header is written only on success.
  std::free(info);
  std::free(bits);
  if (!ok) return nullptr;
  if (header) *header = read;
  return pixels;
}

std::vector<std::wstring> FqxSusiePluginMgr::GetPluginPaths() const {
  std::vector<std::wstring> paths;
  if (!m_state) return paths;
  std::lock_guard<std::mutex> hold(m_state->lock);
  // Copies made under the lock, so callers get a snapshot.
  for (const auto& plugin : m_state->plugins) paths.push_back(plugin->m_path);
  return paths;
}

// Passes the caller's line and file through to FqxCreate.
FqxSusiePluginMgr* CreateFqxSusiePluginMgr(int line, const char* file) {
  return FqxCreate<FqxSusiePluginMgr>(line, file);
}

}  // namespace fqx
