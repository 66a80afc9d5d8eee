// The image plug-in manager: loads every "*.spi" shared object of one folder
// that exports the four plug-in functions (fqx_susie_abi.h), and decodes a
// picture through the first plug-in, in load order, that takes the file.
//
// Plug-ins load by absolute path only, in the order of their names (bytes),
// so which plug-in wins does not depend on the file system. An empty folder
// setting loads nothing.
//
// Threads: one list lock serialises every plug-in call and every change of
// the list, so decoding may run on any thread, also while the list changes
// on another; plug-in calls never overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/core/fqx_object.h"
#include "libfqx/susie/fqx_dib.h"
#include "libfqx/susie/fqx_susie_abi.h"

namespace fqx {

class FqxSusiePluginMgr : public FqxObject {
 public:
  // One loaded plug-in; all four entry points are present.
  struct SusiePlugin {
    void* m_module = nullptr;
    SpiGetPluginInfoFn m_getPluginInfo = nullptr;
    SpiIsSupportedFn m_isSupported = nullptr;
    SpiGetPictureInfoFn m_getPictureInfo = nullptr;
    SpiGetPictureFn m_getPicture = nullptr;
    std::wstring m_path;
  };

  FqxSusiePluginMgr() = default;
  // Unloads every plug-in.
  ~FqxSusiePluginMgr() override;
  const char* GetClassId() const override { return kClassIdFqxSusiePluginMgr; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Makes the empty list and its lock the first time; later calls do
  // nothing. False only when they cannot be allocated.
  bool Initialize();

  // Loads every "*.spi" (any case) of `folder` in name order; a plug-in that
  // fails to load is skipped. True also when nothing loaded, and for an
  // empty folder text, which loads nothing. False for null, a relative
  // folder, a folder that cannot be read, or before Initialize.
  bool LoadPlugins(const wchar_t* folder);
  // Loads one plug-in by absolute path and appends it when it exports all
  // four functions; writes "[debug] SusiePlugin : "<path>" loaded." to the
  // debugger output then.
  bool LoadPlugin(const std::wstring& path);
  // Unloads every plug-in and empties the list. True.
  bool UnloadAll();

  // The first plug-in whose IsSupported takes the file name (OS bytes) and
  // its first 2048 bytes (zero-padded); null when none does. The record
  // stays valid until the list changes.
  const SusiePlugin* FindPlugin(const char* fileName, uint8_t* header2048);

  // Decodes the file through the first plug-in that takes it. On success
  // copies the picture's 40-byte header to `header` (when given) and returns
  // its pixels; null when the file is not a regular file (links are not
  // followed, FIFOs and devices not opened) or cannot be read, no plug-in
  // takes it, the plug-in fails, or its bitmap cannot be read.
  std::unique_ptr<FqxDibPixels> GetPicture(const std::wstring& path, BITMAPINFOHEADER* header);

  // Paths of the loaded plug-ins in load order.
  std::vector<std::wstring> GetPluginPaths() const;

 private:
  struct State;
  const SusiePlugin* FindPluginLocked(const char* fileName, uint8_t* header2048) const;

  State* m_state = nullptr;  // null until Initialize
};

FqxSusiePluginMgr* CreateFqxSusiePluginMgr(int line, const char* file);

}  // namespace fqx
