// The per-file modules of the file-reading task and the file item they are
// handed, with the rules every module follows: which path to read (an
// archive member is read from an extracted copy, or not at all) and which
// extension a file has.
//
// The file-reading task runs the chain on several workers at once, each
// file's modules in chain order on one worker. A module object is used by
// one file at a time, or by all workers at once when MakeWorkerCopy() says
// it may be.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>

#include "Catalog/CatalogItem.h"

struct MakeCatalogContext;

namespace platform {
class PosixFile;
}

namespace hdx::MakeCatalog {

// One file as the modules see it.
class IReadFileItem {
 public:
  virtual ~IReadFileItem() = default;
  virtual MakeCatalogContext* GetContext() = 0;
  // The new item being filled.
  virtual const CatalogItemPtr& GetItem() = 0;
  // The same file in the previous tree; valid once NeedsRead() gave 0.
  virtual CatalogItem* GetOldItem() = 0;
  // 1 when the file must be read; 0 in update mode when the previous tree
  // holds the same file unchanged. Asked once, then remembered.
  virtual int NeedsRead() = 0;
  // For an archive member: extracts it, 1 when a copy exists. 0 otherwise;
  // a member that could not be extracted is reported as not read.
  virtual int PrepareFile() = 0;
  // The extracted copy once PrepareFile gave 1, else empty.
  virtual std::wstring GetLocalPath() = 0;
  // Reports progress by the run's rule.
  virtual void Progress() = 0;
  // The run's cancel flag, for loops inside a module.
  virtual const std::atomic<bool>* CancelFlag() = 0;
  // A module could not read the file, for `reason`: the log panel gets one
  // line naming the file, however many modules fail on it (none for an
  // archive already told as not opened).
  virtual void ReportReadFailure(const std::wstring& reason) = 0;
  // A path to the scan-time file at `path` that the kernel takes in one
  // call, for the modules and the programs they start: `path` itself, or
  // for a file deeper than that its name below its open folder, which
  // stays open while the item lives.
  virtual std::wstring ReachablePath(const std::wstring& path) { return path; }
};

class IReadFileModule {
 public:
  virtual ~IReadFileModule() = default;
  // Shown while the module works on a file.
  virtual const wchar_t* GetLabel() const = 0;
  // Reads one file and stores what it found in the item.
  virtual void Run(IReadFileItem* file) = 0;
  // For a further worker: a module of the same settings, for a module
  // whose object serves one file at a time; null when this object may
  // serve all workers at once.
  virtual std::shared_ptr<IReadFileModule> MakeWorkerCopy() const { return nullptr; }
};

using ReadFileModulePtr = std::shared_ptr<IReadFileModule>;

// The path a module reads the file at: the scan-time path (reachable
// whatever its depth), or for an archive member the extracted copy. False (the module leaves the item
// alone) for a member that is encrypted while the preset ignores encrypted
// members, that cannot be extracted, whose module has its archive option
// off (`archiveOption` 0), or whose extraction fails.
bool ChooseReadPath(IReadFileItem* file, int archiveOption, std::wstring* path);

// In update mode, for a file NeedsRead() finds unchanged: when the old item
// has the record `names[0]`, the new item gets that very record and those
// of the other names the old item has, `module` writes "<module>: Not
// updated. Copied extension." to the trace channel and the result is true
// (the module is done with the file). Otherwise false, after "<module>: Not
// updated." for an unchanged file: the file is read as a new one.
bool CarryOverRecords(IReadFileItem* file, std::initializer_list<const wchar_t*> names, const wchar_t* module);

// Opens the file at `path` for reading when it is a regular file. A link,
// folder, FIFO or device is never opened and silently refused; any other
// failure is reported as the file not read.
bool OpenFileToRead(IReadFileItem* file, const std::wstring& path, platform::PosixFile* out);
// The same test for readers that open by path themselves: so they never
// wait on a FIFO or act on a device, nor fail without saying why.
bool CheckReadableFile(IReadFileItem* file, const std::wstring& path);

// The reason ReportReadFailure gives for a failed call with this errno.
std::wstring ReadErrorReason(int error);

// The text after the last dot of the last part of the item's scan-time
// path (for an archive member, of its name); empty without a dot.
std::wstring ModuleExtension(const CatalogItem& item);
// Whether `extension` is a word of the blank-separated `list`, ignoring
// case. An empty extension or list matches nothing.
bool ExtensionInList(const std::wstring& extension, const std::wstring& list);

// The attribute archive browsing gives encrypted members.
inline constexpr uint32_t kEncryptedMemberAttribute = 0x4000;

}  // namespace hdx::MakeCatalog
