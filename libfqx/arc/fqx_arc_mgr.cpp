/*
 * Keeps a list of archiver records, each built by AddArchiver from the module that the loader
 * function returns, and answers by index: which record takes a path, opening an archive, and
 * extracting a member through the record's entry points. RegisterDefaultArchivers fills the list
 * from a fixed table. A record whose library the loader cannot supply is left out, so indices
 * follow the order of the records that did load. Extract keeps its result in m_lastError for
 * GetLastErrorString. CloneFqxArcMgr rebuilds the list through the copied loader instead of
 * sharing the source's modules.
 */
#include "libfqx/arc/fqx_arc_mgr.h"

#include <cstdio>

#include "libfqx/arc/fqx_arc_libarchive.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "platform/debug_output.h"

namespace fqx {
namespace {

// AddArchiver cuts longer library names to this many characters, and a clone passes the cut name
// to its loader.
constexpr size_t kLibraryFileNameMax = 259;

// One row of the built-in table. The extensions are a ';'-separated list, and the two command
// strings reach SetCommands in its own order, with-paths first.
struct DefaultArchiver {
  const wchar_t* fileName;
  const char* prefix;
  const wchar_t* extensions;
  int32_t id;
  const char* flatExtract;
  const char* withPaths;
  const char* quietOption;
  const char* outputSwitch;
};

// A row with an empty extension list is never chosen by its extension, only for an "exe" file when
// its module can check archives (see MayTakeByName).
constexpr DefaultArchiver kDefaultArchivers[] = {
    {L"UNLHA32.dll", "Unlha", L"lzh", ARCHIVER_UNLHA, "e", "x", "-n1", ""},
    {L"UNZIP32.dll", "UnZip", L"zip", ARCHIVER_UNZIP, "-x -j", "-x", "--i", ""},
    {L"CAB32.dll", "Cab", L"cab", ARCHIVER_CAB, "-x -j", "-x", "-i", ""},
    {L"TAR32.dll", "Tar", L"tar;bz2;gz", ARCHIVER_TAR, "-x --use-directory=0", "-x", "--display-dialog=0", ""},
    {L"UNRAR32.dll", "Unrar", L"rar", ARCHIVER_UNRAR, "-e", "-x", "-q", ""},
    {L"7-zip32.dll", "SevenZip", L"7z", ARCHIVER_SEVENZIP, "e", "x", "-hide", "-o"},
    {L"UnGCA32.dll", "UnGCA", L"gca", ARCHIVER_UNGCA, "ex -xx0", "e", "-sx0", ""},
    {L"Yz1.dll", "Yz1", L"yz1", ARCHIVER_YZ1, "x -x0 -z1", "x -z1", "", ""},
    {L"ZIP32J.dll", "Zip", L"", ARCHIVER_ZIP, "", "", "", ""},
};

// Records are built with placement new in a block from FqxPolicy::Alloc, so the destructor runs
// first and the block goes back through FqxPolicy::Free instead of delete.
struct ArchiverDeleter {
  void operator()(FqxArcMgr::Archiver* archiver) const {
    archiver->~Archiver();
    FqxPolicy::Free(archiver);
  }
};

// The text after the last dot of the last path component; false without one.
bool PathExtension(const std::wstring& path, std::wstring_view* extension) {
  // Both separators count. For "a.b\c" the dot at 1 lies before the start at 4, so there is no
  // extension; "dir/x.tar.gz" gives "gz", and "x." gives an empty one.
  const size_t slash = path.find_last_of(L"/\\");
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < start) return false;
  *extension = std::wstring_view(path).substr(dot + 1);
  return true;
}

bool ListHasExtension(std::wstring_view list, std::wstring_view extension) {
  size_t start = 0;
  // `<=` lets the segment after a trailing ';' be tested too. "tar;bz2;gz" is checked as "tar",
  // "bz2" and "gz", each compared ignoring ASCII case.
  while (start <= list.size()) {
    size_t end = list.find(L';', start);
    if (end == std::wstring_view::npos) end = list.size();
    if (EqualsIgnoringAsciiCase(list.substr(start, end - start), extension)) return true;
    start = end + 1;
  }
  return false;
}

// Whether the record may take a file by its name: by its extension list,
// or for "exe" (a self-extracting archive) when it can check the contents.
bool MayTakeByName(const FqxArcMgr::Archiver& record, std::wstring_view extension, bool exe) {
  // For "exe" the extension list plays no part: only whether the module has checkArchive.
  if (exe) return static_cast<bool>(record.Entries().checkArchive);
  return !record.m_extensionList.empty() && ListHasExtension(record.m_extensionList, extension);
}

}  // namespace

FqxArcMgr::Archiver::~Archiver() {
  // The handle is closed only when a module that can close it is present.
  if (m_archiveHandle && m_module && m_module->entries.closeArchive) m_module->entries.closeArchive(m_archiveHandle);
}

const FqxArcEntryPoints& FqxArcMgr::Archiver::Entries() const {
  // A default set of entries with no functions, so callers can test members even for a record
  // without a module.
  static const FqxArcEntryPoints kNone;
  return m_module ? m_module->entries : kNone;
}

// LoadArchiverLibrary is the default. SetLoader affects only later AddArchiver calls; records
// already added keep their modules.
FqxArcMgr::FqxArcMgr() : m_loader(LoadArchiverLibrary) {}

FqxArcMgr::~FqxArcMgr() = default;

HRESULT FqxArcMgr::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxArcMgr) return Give(static_cast<FqxObject*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

void FqxArcMgr::SetLoader(FqxArcLoader loader) { m_loader = std::move(loader); }

// Returns true even when every row fails to load. The quiet option is set directly because
// SetCommands does not take it.
bool FqxArcMgr::RegisterDefaultArchivers() {
  for (const DefaultArchiver& a : kDefaultArchivers) {
    const int index = AddArchiver(a.fileName, a.prefix, a.extensions, a.id);
    if (index < 0) continue;
    SetCommands(index, a.withPaths, a.flatExtract, a.outputSwitch);
    m_archivers[static_cast<size_t>(index)]->m_quietOption = a.quietOption;
  }
  return true;
}

int FqxArcMgr::AddArchiver(const std::wstring& libraryFileName, const char* apiPrefix,
                           const std::wstring& extensionList, int32_t id) {
  void* block = FqxPolicy::Alloc(sizeof(Archiver));
  if (!block) return -1;
  // From here the shared pointer owns the block, so the early returns below free it through
  // ArchiverDeleter.
  SharedPtr<Archiver> record(new (block) Archiver, ArchiverDeleter());
  if (!record) return -1;
  // Without a loader the module stays empty and the record is dropped.
  if (m_loader) record->m_module = m_loader(libraryFileName, apiPrefix ? apiPrefix : "");
  if (!record->m_module) return -1;
  record->m_libraryFileName = libraryFileName.substr(0, kLibraryFileNameMax);
  record->m_apiPrefix = apiPrefix ? apiPrefix : "";
  record->m_id = id;
  record->m_extensionList = extensionList;
  m_archivers.push_back(record);
  // The record's position in m_archivers, which GetArchiver, SetCommands, OpenArchive and Extract
  // take.
  return static_cast<int>(m_archivers.size()) - 1;
}

bool FqxArcMgr::SetCommands(int index, const char* withPathsCommand, const char* flatExtractCommand,
                            const char* outputSwitch) {
  Archiver* record = GetArchiver(index);
  if (!record) return false;
  // A null command is stored as an empty string.
  record->m_withPathsCommand = withPathsCommand ? withPathsCommand : "";
  record->m_flatExtractCommand = flatExtractCommand ? flatExtractCommand : "";
  record->m_outputSwitch = outputSwitch ? outputSwitch : "";
  return true;
}

FqxArcMgr::Archiver* FqxArcMgr::GetArchiver(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_archivers.size()) return nullptr;
  // The pointer stays owned by the shared pointer in m_archivers.
  return m_archivers[static_cast<size_t>(index)].get();
}

// The first record in registration order wins. For "a.zip" that is the first whose list holds
// "zip". For "setup.EXE" every record with checkArchive is asked with 0 and then 1, and both calls
// must succeed.
int FqxArcMgr::FindArchiver(const std::wstring& path) const {
  std::wstring_view extension;
  if (!PathExtension(path, &extension)) return -1;
  const bool exe = EqualsIgnoringAsciiCase(extension, L"exe");
  for (size_t i = 0; i < m_archivers.size(); ++i) {
    const Archiver& record = *m_archivers[i];
    if (!MayTakeByName(record, extension, exe)) continue;
    if (!exe) return static_cast<int>(i);
    const auto& check = record.Entries().checkArchive;
    if (check(path, 0) && check(path, 1)) return static_cast<int>(i);
  }
  return -1;
}

// The same name test as FindArchiver without calling checkArchive, so for an "exe" it can say yes
// where FindArchiver finds nothing.
bool FqxArcMgr::MayFindArchiver(const std::wstring& path) const {
  std::wstring_view extension;
  if (!PathExtension(path, &extension)) return false;
  const bool exe = EqualsIgnoringAsciiCase(extension, L"exe");
  for (const auto& record : m_archivers)
    if (MayTakeByName(*record, extension, exe)) return true;
  return false;
}

bool FqxArcMgr::OpenArchive(int index, const std::wstring& path) {
  Archiver* record = GetArchiver(index);
  // A record holds at most one open handle: a second open fails while one is kept, and the
  // destructor closes it.
  if (!record || record->m_archiveHandle || !record->Entries().openArchive) return false;
  const FqxArcHandle handle = record->Entries().openArchive(path, 1);
  if (!handle) return false;
  record->m_archiveHandle = handle;
  return true;
}

bool FqxArcMgr::Extract(int index, const std::wstring& archivePath, const std::wstring& outputFolder,
                        const std::wstring& memberName) {
  Archiver* record = GetArchiver(index);
  if (!record || !record->Entries().command) return false;
  // Only for the UNZIP archiver, "\[" becomes "[". "a\[1].txt" is passed as "a[1].txt"; other
  // archivers get the name unchanged.
  auto member = [record](const std::wstring& name) {
    if (record->m_id != ARCHIVER_UNZIP) return name;
    std::wstring plain;
    ReplaceAll(name, L"\\[", plain, L"[");
    return plain;
  };
  FqxArcExtractRequest request;
  // The first attempt uses the names without their quotes.
  request.archivePath = UnquoteW(archivePath);
  request.outputFolder = UnquoteW(outputFolder);
  request.memberName = member(UnquoteW(memberName));
  request.quiet = m_quiet != 0;
  int result = record->Entries().command(request);
  // QuoteW leaves a name that is quoted already as it is, so the quotes may
  // belong to the member's own name.
  if (result == ERROR_NOT_EXIST && request.memberName != member(memberName)) {
    request.memberName = member(memberName);
    result = record->Entries().command(request);
  }
  // The final attempt's code, 0 on success, is what GetLastErrorString reports.
  m_lastError = result;
  return result == 0;
}

void FqxArcMgr::ReleaseExtractReaders() {
  for (const SharedPtr<Archiver>& record : m_archivers)
    if (record->Entries().releaseReader) record->Entries().releaseReader();
}

std::wstring FqxArcMgr::GetLastErrorString() const {
  // A code without a name is written to the debug output and gives an empty string.
  if (const wchar_t* name = ArcErrorName(m_lastError)) return name;
  char line[64];
  std::snprintf(line, sizeof line, "FqxArcMgr::GetLastErrorString() : %d\n", static_cast<int>(m_lastError));
  platform::OutputDebugText(line);
  return {};
}

FqxArcMgr* CreateFqxArcMgr(int line, const char* file) { return FqxCreate<FqxArcMgr>(line, file); }

FqxArcMgr* CloneFqxArcMgr(const FqxArcMgr& source, int line, const char* file) {
  // The copy gets the caller's line and file, not the source's.
  FqxArcMgr* copy = FqxCreate<FqxArcMgr>(line, file);
  if (!copy) return nullptr;
  copy->m_loader = source.m_loader;
  copy->m_quiet = source.m_quiet;
  // Each record is loaded again through the copied loader, so the copy gets its own modules and no
  // open handles; m_lastError is not copied. A record that fails to load is dropped, which can
  // shift indices against the source's.
  for (const SharedPtr<FqxArcMgr::Archiver>& from : source.m_archivers) {
    const int index = copy->AddArchiver(from->m_libraryFileName, from->m_apiPrefix.c_str(), from->m_extensionList,
                                        from->m_id);
    if (index < 0) continue;
    FqxArcMgr::Archiver* to = copy->m_archivers[static_cast<size_t>(index)].get();
    to->m_flatExtractCommand = from->m_flatExtractCommand;
    to->m_withPathsCommand = from->m_withPathsCommand;
    to->m_quietOption = from->m_quietOption;
    to->m_outputSwitch = from->m_outputSwitch;
  }
  return copy;
}

}  // namespace fqx
