// What one comparison of files on disk with the catalogs of a document
// holds: the dropped paths, the tree of the entries found below them, and
// per file the catalog items it matched and by what. Made on the document
// that was active when the command started; the worker fills it while the
// modal progress dialog keeps the user interface away, the dialogs read it
// afterwards. Nothing in the document changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_time.h"

class HDXDoc;

namespace fqx {
struct FqxFileDigests;
}

namespace hdx {

enum CompareFileStatus : int {
  COMPARE_STATUS_NOT_FOUND = 0,
  COMPARE_STATUS_NAME = 1,     // matched by name only
  COMPARE_STATUS_CONTENT = 2,  // matched by at least one digest
};

enum CompareMatchLevel : int {
  COMPARE_MATCH_NAME = 1,
  COMPARE_MATCH_CRC32 = 2,
  COMPARE_MATCH_MD5 = 3,
  COMPARE_MATCH_SHA1 = 4,
  COMPARE_MATCH_SHA256 = 5,
  COMPARE_MATCH_SHA512 = 6,
};

// "Unknown" for a level out of range.
const wchar_t* CompareLevelLabel(int level);
// "見つかった" for a found status, "見つからなかった" for any other.
const wchar_t* CompareStatusLabel(int status);

// One catalog item a file matched, by ids: the item is looked up again in
// the document when it is shown, so a removed one is simply not found.
struct CompareFileResult {
  uint32_t catalogId = 0;
  uint32_t itemId = 0;
  CompareMatchLevel level = COMPARE_MATCH_NAME;
};

// An entry as the file system reports it. A drive root has all zero but
// the directory attribute.
struct CompareFindData {
  uint32_t attributes = 0;
  platform::FILETIME creationTime = 0;
  platform::FILETIME accessTime = 0;
  platform::FILETIME writeTime = 0;
  uint64_t size = 0;
  std::wstring name;
  std::wstring shortName;
};

class CompareFileNode;
using CompareFileNodePtr = std::shared_ptr<CompareFileNode>;

// One file or folder on disk. Owned by its parent's child list; the parent
// link is a back pointer. Destroying a node releases its subtree without
// recursion, so any depth is safe.
class CompareFileNode {
 public:
  CompareFileNode() = default;
  ~CompareFileNode();
  CompareFileNode(const CompareFileNode&) = delete;
  CompareFileNode& operator=(const CompareFileNode&) = delete;

  bool IsFolder() const;
  // The name shown for the node: its find-data name, or for a drive root
  // (which has none) its path.
  const std::wstring& DisplayName() const;

  // Appends a result; a name match raises the status to 1 from 0, a
  // digest match sets it to 2.
  void AddCompareMatch(uint32_t catalogId, uint32_t itemId, CompareMatchLevel level);

  // The digest texts of the file's content, each computed on first use;
  // empty when the file cannot be read.
  const std::wstring& GetCrc32();
  const std::wstring& GetMd5();
  const std::wstring& GetSha1();
  const std::wstring& GetSha256();
  const std::wstring& GetSha512();
  // Takes the digests of `which` (fqx digest kinds) from one read of the
  // file; each of them counts as computed from now on.
  void SetDigests(unsigned which, const fqx::FqxFileDigests& digests);
  // The fqx digest kinds computed so far.
  unsigned ComputedDigests() const { return m_computed; }

  std::wstring m_path;
  CompareFindData m_findData;
  std::vector<CompareFileNodePtr> m_children;
  std::vector<CompareFileResult> m_matches;
  CompareFileStatus m_status = COMPARE_STATUS_NOT_FOUND;
  CompareFileNode* m_parent = nullptr;

 private:
  const std::wstring& Digest(size_t index);

  std::array<std::wstring, 5> m_digests;
  unsigned m_computed = 0;
};

// Shared by the command and its three dialogs.
struct CompareFileWork {
  CompareFileWork();

  std::vector<std::wstring> m_inputPaths;  // in the order dropped
  CompareFileNodePtr m_root;
  HDXDoc* m_document = nullptr;  // outlives the work
  uint64_t m_fileCount = 0;
  uint64_t m_foundCount = 0;
  // What could not be read, each named in the log: folders and entries,
  // whose contents are in none of the other counts, and files, matched
  // without their digests.
  uint64_t m_unreadCount = 0;
};

using CompareFileWorkPtr = std::shared_ptr<CompareFileWork>;

}  // namespace hdx
