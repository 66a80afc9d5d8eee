// The archiver manager: one record per archiver library that loaded, the
// choice of an archiver for a file by its extension (or, for ".exe", by
// asking each library whether the file is a self-extracting archive),
// opening an archive for listing, extracting one member, and the names of
// the interface's error codes.
//
// The libraries are ours over libarchive (fqx_arc_libarchive.h). GCA and YZ1
// have no library on this system and stay unregistered, as when their
// libraries are missing.
//
// No lock: filled on the UI thread at start, then used by one worker at a
// time. Workers that list archives side by side each use a copy
// (CloneFqxArcMgr).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/arc/fqx_arc_library.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/core/fqx_shared_ptr.h"

namespace fqx {

// Archiver ids, fixed by the table of libraries.
inline constexpr int32_t ARCHIVER_UNLHA = 1;
inline constexpr int32_t ARCHIVER_UNZIP = 2;
inline constexpr int32_t ARCHIVER_CAB = 3;
inline constexpr int32_t ARCHIVER_TAR = 4;
inline constexpr int32_t ARCHIVER_UNRAR = 5;
inline constexpr int32_t ARCHIVER_SEVENZIP = 6;
inline constexpr int32_t ARCHIVER_UNGCA = 7;
inline constexpr int32_t ARCHIVER_YZ1 = 8;
inline constexpr int32_t ARCHIVER_ZIP = 9;

class FqxArcMgr : public FqxObject {
 public:
  // One loaded library. The last reference closes a still-open archive,
  // then unloads the library.
  struct Archiver {
    Archiver() = default;
    ~Archiver();
    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    std::unique_ptr<FqxArcLibrary> m_module;
    // Set by OpenArchive; the caller closes it through the entry point and
    // sets it back to 0.
    FqxArcHandle m_archiveHandle = 0;
    std::wstring m_libraryFileName;  // at most 259 characters
    std::string m_apiPrefix;
    int32_t m_id = 0;
    // Extensions without dots, separated by ";"; empty: found only through
    // the self-extracting test.
    std::wstring m_extensionList;
    // Stored for each library; extraction takes no command line here.
    std::string m_flatExtractCommand;
    std::string m_withPathsCommand;
    std::string m_quietOption;
    std::string m_outputSwitch;

    // The entry points; each is empty when the library lacks it.
    const FqxArcEntryPoints& Entries() const;
  };

  FqxArcMgr();
  ~FqxArcMgr() override;

  const char* GetClassId() const override { return kClassIdFqxArcMgr; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // The loader AddArchiver binds libraries through; the default loads ours
  // over libarchive. Set it before registering.
  void SetLoader(FqxArcLoader loader);

  // Registers the nine libraries of the table in order and gives each that
  // loaded its commands and quiet option. Always true.
  bool RegisterDefaultArchivers();
  // The new record's index, or -1 when the library does not load.
  int AddArchiver(const std::wstring& libraryFileName, const char* apiPrefix,
                  const std::wstring& extensionList, int32_t id);
  // False for an index outside the list.
  bool SetCommands(int index, const char* withPathsCommand, const char* flatExtractCommand,
                   const char* outputSwitch);

  // The index of the archiver for `path`, or -1. The extension is the text
  // after the last dot of the last path component, compared without regard
  // to case; for "exe", the first record whose CheckArchive accepts the file
  // in mode 0 and then mode 1.
  int FindArchiver(const std::wstring& path) const;
  // Whether FindArchiver may give an archiver for `path`, from the name
  // alone, without opening the file: false when it surely gives -1.
  bool MayFindArchiver(const std::wstring& path) const;

  // True when the library opened the archive; the handle stays in the
  // record. False for a bad index, a record that already holds an open
  // archive, or a library without OpenArchive.
  bool OpenArchive(int index, const std::wstring& path);

  // Extracts one member, without its folders, into `outputFolder`; the texts
  // may come wrapped in double quotes (QuoteW). For ARCHIVER_UNZIP every
  // "\[" of the member name reads as "[", undoing the caller's escape. The
  // quiet flag is passed on. False for a bad index, a library without the
  // command entry, or any failure of the library, which writes nothing but a
  // cleaned base name into the folder (see fqx_arc_libarchive.h). The
  // library's result is left in m_lastError.
  bool Extract(int index, const std::wstring& archivePath, const std::wstring& outputFolder,
               const std::wstring& memberName);

  // Lets every library go of the archive it keeps open between
  // extractions. The file-reading run calls it when it ends, so no file of a
  // removable volume stays open.
  void ReleaseExtractReaders();

  // The name of m_lastError; empty, with a line to the debugger output, for
  // a code without one.
  std::wstring GetLastErrorString() const;

  size_t GetArchiverCount() const { return m_archivers.size(); }
  // The record at `index`; null outside the list.
  Archiver* GetArchiver(int index) const;

  // Set by the caller; passed to the command entry.
  int32_t m_quiet = 0;
  // The last interface result the caller stored, or Extract's; read by
  // GetLastErrorString.
  int32_t m_lastError = 0;

 private:
  friend FqxArcMgr* CloneFqxArcMgr(const FqxArcMgr& source, int line, const char* file);

  std::vector<SharedPtr<Archiver>> m_archivers;
  FqxArcLoader m_loader;
};

// The name of an error code of the interface; null for a code without one.
const wchar_t* ArcErrorName(int code);

FqxArcMgr* CreateFqxArcMgr(int line, const char* file);
// A manager with the loader, archivers and settings of `source`, each
// library loaded anew and no archive open; the archivers that fail to load
// again are missing. Null when memory runs out. `source` is only read.
FqxArcMgr* CloneFqxArcMgr(const FqxArcMgr& source, int line, const char* file);

}  // namespace fqx
