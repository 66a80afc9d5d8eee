// The one system object: what every part of the application shares for the
// whole run — the library log, the archiver and plug-in managers, the
// settings, the presets, the saved queries, the current selection of the
// trees, the export choices and the temporary locations.
//
// Built by the first GetSys() on the UI thread before any worker starts;
// it has no lock: workers read it while a modal dialog keeps the UI from
// changing it. Paths are POSIX paths; folders end with "/".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DB/HDXQueryItems.h"
#include "Main/MakeCatalogPreset.h"
#include "Main/Options.h"
#include "libfqx/app/fqx_app_sys.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/susie/fqx_susie_plugin_mgr.h"

constexpr int kExportFieldCount = 17;

class VantrelSys : public libfqx_app::AppSys {
 public:
  VantrelSys();
  ~VantrelSys() override;

  const wchar_t* GetProductName() const override { return L"Harrowdex"; }
  const wchar_t* GetCompanyName() const override { return L"Fernquill"; }

  // Creates the library log on "Harrowdex.log" in the program folder (it
  // writes only when that file exists), sets the channel flags and places
  // "HDX.log". Call once the settings file has been located.
  bool SetupLog();
  // Loads the options, presets and saved queries, prepares the temporary
  // folder, the managers and Oniguruma. False only when Oniguruma cannot be
  // loaded; InitError() then says why.
  bool InitSystem();
  // Removes the temporary file and folder, unloads Oniguruma and releases
  // the managers.
  bool TerminateSystem();
  // The last step of the stop, after TerminateSystem: takes the log from
  // its file and from the rest of the program and frees it. Lines written
  // afterwards go nowhere; SetupLog may make a new log.
  void ReleaseLog();
  // Makes the temporary file and the thumbnail folder in the program's
  // private temporary folder (under Options::TempDir when that exists);
  // a repeated call removes the pair it made before.
  bool SetupTempFolder();

  void LoadOptions();
  bool SaveOptions();
  void LoadPresets();
  bool SavePresets();
  void LoadQueries();
  bool SaveQueries();

  void SetCurrentCatalog(uint32_t catalogId, uint32_t folderId);
  void SetCurrentCategory(uint32_t categoryId);
  // Creates (truncating) the file `name` in the temporary folder and closes
  // it; false when it cannot, or when another holder keeps it locked.
  bool MakeFixedTempFile(const wchar_t* name, std::wstring* outPath);

  fqx::FqxLog* GetLog() const { return m_log.get(); }
  const std::wstring& InitError() const { return m_initError; }

  // For tests and for the program's own start: the Oniguruma library to
  // load, and what the UI layer adds to start and stop (the icon cache, the
  // thumbnail store).
  std::string m_onigLibrary;
  std::function<void()> m_onInitUi;
  std::function<void()> m_onTerminateUi;

  fqx::FqxPtr<fqx::FqxArcMgr> arcMgr;
  fqx::FqxPtr<fqx::FqxSusiePluginMgr> susieMgr;
  hdx::QueryItems queryItems;
  std::wstring lastQueryText;
  Options options;
  uint32_t currentCatalogId = 0;
  uint32_t currentFolderId = 0;
  uint32_t currentCategoryId = 0;
  std::wstring currentTag;
  MakeCatalogPreset& lastPreset;
  std::wstring lastPresetName;
  int32_t sequenceNumber = 1;
  std::vector<uint32_t> outputCatalogIds;
  int32_t outputSearchResults = 0;
  std::array<int32_t, kExportFieldCount> exportFields;
  std::array<int32_t, kExportFieldCount> printFields;
  std::vector<MakeCatalogPreset> presets;
  SearchSettings& lastSearch;
  MRUStringList& searchHistory;
  std::wstring tempFilePath;
  std::wstring thumbTempFolder;
  std::wstring tempFolder;

 private:
  void RemoveTempPair();

  fqx::FqxPtr<fqx::FqxLog> m_log;
  std::wstring m_initError;
};

// The one system object, built on first use and kept until the process ends.
VantrelSys& GetSys();

// A unique new file named with `prefix` in the program's temporary folder;
// empty on failure.
std::wstring MakeTempFile(const wchar_t* prefix);
