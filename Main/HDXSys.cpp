/*
 * Implements the shared system object. Start-up loads the options, presets and queries, prepares
 * the private temporary folder, creates the archiver and plug-in managers and loads Oniguruma;
 * TerminateSystem undoes this. SetupLog builds the library log, and ReleaseLog tears it down and
 * detaches it from the global library-log pointer. Settings, presets and queries go to files under
 * the settings folder, and temporary files come from the process-wide PrivateTempFolder.
 */
#include "Main/HDXSys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "DB/QueryFileFormat.h"
#include "Main/IniFile.h"
#include "Main/LibraryLog.h"
#include "Main/PresetsFile.h"
#include "Main/QueryFile.h"
#include "Main/TextLog.h"
#include "libfqx/log/fqx_file_logger.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "platform/temp_folder.h"

namespace {

constexpr wchar_t kLibraryLogName[] = L"Harrowdex.log";

void Trace(const std::wstring& line) { hdx::LibraryLogLine(LOG_CHANNEL_TRACE, line); }

// Appends a slash unless the text is empty or already ends in one.
std::wstring WithSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  return folder;
}

// Only an absolute path that stat resolves to a directory counts; a relative path is refused
// before any system call.
bool IsFolder(const std::wstring& path) {
  struct stat st;
  return !path.empty() && path[0] == L'/' && ::stat(platform::EncodeOsName(path).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

}  // namespace

// lastPreset, lastSearch and searchHistory are references into options, so loading or changing the
// options shows through them.
VantrelSys::VantrelSys()
    : m_onigLibrary(libfqx_onig::kOnigurumaLibraryName),
      lastPreset(options.lastPreset),
      lastSearch(options.lastSearch),
      searchHistory(options.searchHistory) {
  // Every export and print field starts on.
  exportFields.fill(1);
  printFields.fill(1);
  printFields[15] = 0;  // the catalog's time
}

VantrelSys::~VantrelSys() { ReleaseLog(); }

void VantrelSys::ReleaseLog() {
  if (!m_log) return;
  // The global pointer is cleared only when it still points at this log, so a log set elsewhere
  // stays in place.
  if (hdx::GetLibraryLog() == m_log.get()) hdx::SetLibraryLog(nullptr);
  // The channels hold the file logger: removing it closes the file.
  m_log->SetHandler(nullptr);
  m_log.Reset();
}

bool VantrelSys::SetupLog() {
  ReleaseLog();
  m_log = fqx::FqxAdopt(fqx::CreateFqxLog(FQX_HERE));
  // A log that cannot be created still returns true, and no library log is installed.
  if (!m_log) return true;
  fqx::FqxPtr<fqx::FqxFileLogger> logger = fqx::FqxAdopt(fqx::CreateFqxFileLogger(FQX_HERE));
  // An installed program's folder is not the user's to write: the log then
  // goes to the settings folder, as "HDX.log" does.
  const std::wstring path = hdx::ChooseLogPath(GetProgramFolder(), GetSettingsFolder(), kLibraryLogName);
  // Without a logger or a path, the log gets no handler and its lines are not written to a file.
  if (logger && !path.empty()) {
    logger->Open(path.c_str());
    m_log->SetHandler(logger.get());
  }
  // One enabled flag per channel from the table, applied only to channels that exist.
  static const uint8_t kEnabled[fqx::kLogChannelCount] = {1, 1, 0, 0, 1, 1};
  for (int ch = 0; ch < fqx::kLogChannelCount; ++ch)
    if (fqx::FqxLogObject* channel = m_log->GetChannel(ch)) channel->m_enabled = kEnabled[ch];
  hdx::SetLibraryLog(m_log.get());
  hdx::GetTextLog().SetPath(hdx::ChooseTextLogPath(GetProgramFolder(), GetSettingsFolder()));
  return true;
}

void VantrelSys::LoadOptions() {
  IniFile ini;
  ini.Load(GetIniFilePath());  // a missing or unreadable file leaves the defaults
  options.Load(ini);
}

bool VantrelSys::SaveOptions() {
  IniFile ini;
  // Keys of other owners in the file stay as they are.
  ini.Load(GetIniFilePath());
  options.Save(ini);
  return ini.Save(GetIniFilePath());
}

// The list is emptied first, so a repeated call starts from nothing.
void VantrelSys::LoadPresets() {
  presets.clear();
  LoadPresetsFile(WithSlash(GetSettingsFolder()) + kPresetsFileName, presets);
}

bool VantrelSys::SavePresets() { return SavePresetsFile(WithSlash(GetSettingsFolder()) + kPresetsFileName, presets); }

void VantrelSys::LoadQueries() { ::LoadQueries(queryItems, WithSlash(GetSettingsFolder()) + kQueryFileName); }

bool VantrelSys::SaveQueries() { return ::SaveQueries(queryItems, WithSlash(GetSettingsFolder()) + kQueryFileName); }

void VantrelSys::RemoveTempPair() {
  platform::PrivateTempFolder& temp = platform::ProcessTempFolder();
  if (!tempFilePath.empty()) temp.RemoveTree(tempFilePath);
  if (!thumbTempFolder.empty()) {
    std::wstring folder = thumbTempFolder;
    // The trailing slash is dropped before removal, but a lone "/" is kept as it is.
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    temp.RemoveTree(folder);
  }
  // Both paths are cleared whether or not removal succeeded, so a second call removes nothing.
  tempFilePath.clear();
  thumbTempFolder.clear();
}

bool VantrelSys::SetupTempFolder() {
  // Each step that fails returns false at once and leaves the later paths empty.
  RemoveTempPair();
  tempFolder.clear();
  platform::PrivateTempFolder& temp = platform::ProcessTempFolder();
  // Options::TempDir counts only when it names an existing folder.
  temp.SetBase(IsFolder(options.TempDir) ? options.TempDir : std::wstring());
  std::wstring folder = temp.Path();
  if (folder.empty()) return false;
  tempFolder = WithSlash(folder);
  Trace(fqx::FormatString(L"hdx> TempDir : %s", tempFolder.c_str()));
  tempFilePath = temp.MakeTempFile(L"HDX");
  if (tempFilePath.empty()) return false;
  Trace(fqx::FormatString(L"hdx> Create Temporary file. (%s)", tempFilePath.c_str()));
  std::wstring thumbs = temp.MakeTempFolder(L"HDXTHUMB");
  if (thumbs.empty()) return false;
  thumbTempFolder = WithSlash(thumbs);
  Trace(fqx::FormatString(L"hdx> Create Temporary dir for thumb. (%s)", thumbTempFolder.c_str()));
  return true;
}

// Options are loaded before SetupTempFolder because it reads Options::TempDir. Its result is not
// checked, so start-up goes on without temporary paths if it fails.
bool VantrelSys::InitSystem() {
  m_initError.clear();
  LoadOptions();
  LoadPresets();
  LoadQueries();
  SetupTempFolder();
  sequenceNumber = 1;
  arcMgr = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
  if (arcMgr) arcMgr->RegisterDefaultArchivers();
  susieMgr = fqx::FqxAdopt(fqx::CreateFqxSusiePluginMgr(FQX_HERE));
  if (susieMgr) susieMgr->Initialize();
  // The UI hook runs before Oniguruma is loaded, so it has run even when InitSystem returns false.
  if (m_onInitUi) m_onInitUi();
  std::string loadError;
  // A library that is already loaded is not loaded again.
  if (!libfqx_onig::IsOnigurumaLoaded() && !libfqx_onig::LoadOniguruma(m_onigLibrary, &loadError)) {
    m_initError = L"The regular-expression library " + platform::DecodeOsName(m_onigLibrary) +
                  L" (Oniguruma) could not be loaded.\n" + platform::DecodeOsName(loadError);
    return false;
  }
  Trace(L"hdx> System initialized.");
  return true;
}

bool VantrelSys::TerminateSystem() {
  // Temporary files are removed before the UI hook runs, and Oniguruma is unloaded before the
  // managers are released.
  RemoveTempPair();
  if (m_onTerminateUi) m_onTerminateUi();
  libfqx_onig::UnloadOniguruma();
  susieMgr.Reset();
  arcMgr.Reset();
  Trace(L"hdx> System terminated.");
  return true;
}

void VantrelSys::SetCurrentCatalog(uint32_t catalogId, uint32_t folderId) {
  currentCatalogId = catalogId;
  currentFolderId = folderId;
  Trace(fqx::FormatString(L"Sys: SetCurrentCatalog id=%d dirId=%d", static_cast<int>(catalogId),
                          static_cast<int>(folderId)));
}

void VantrelSys::SetCurrentCategory(uint32_t categoryId) {
  currentCategoryId = categoryId;
  Trace(fqx::FormatString(L"Sys: SetCurrentCategory id=%d", static_cast<int>(categoryId)));
}

bool VantrelSys::MakeFixedTempFile(const wchar_t* name, std::wstring* outPath) {
  if (!name || !*name || tempFolder.empty()) return false;
  std::wstring path = platform::ProcessTempFolder().FixedPath(name);
  if (path.empty()) return false;
  // O_NOFOLLOW makes the open fail when the final path component is a symbolic link, and mode 0600
  // applies only when the file is created.
  int fd = platform::AboveStandardDescriptors(
      ::open(platform::EncodeOsName(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd < 0) return false;
  // Another holder keeping it exclusively is Windows' sharing violation.
  bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0;
  ::close(fd);
  // The lock lasts only until close. It tests that no other holder keeps the file, and truncation
  // happens only once the lock is won.
  if (!ok) return false;
  if (outPath) *outPath = path;
  return true;
}

VantrelSys& GetSys() {
  // A function-local static, built on the first call and destroyed when the process exits.
  static VantrelSys sys;
  return sys;
}

std::wstring MakeTempFile(const wchar_t* prefix) {
  // A null prefix is passed on as empty text.
  return platform::ProcessTempFolder().MakeTempFile(prefix ? prefix : L"");
}
