// The listing half of the comparison's worker: the entries below the input
// paths, read the way the scan reads folders (Catalog/Task/FolderLister.h)
// and kept in the order a file manager shows them.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/FolderLister.h"
#include "Catalog/Task/ShellOrder.h"
#include "Compare/CompareFilesThread.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"

using hdx::CompareFileNode;
using hdx::CompareFileNodePtr;

namespace {

// A child's path: the folder's, "/" and the name.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != L'/') path += L'/';
  return path + name;
}

std::string FolderNative(const std::wstring& path) {
  std::string native = platform::EncodeOsName(path);
  if (native.empty() || native.back() != '/') native += '/';
  return native;
}

void FillFindData(hdx::CompareFindData& data, std::wstring name, uint32_t attributes, const struct statx& st) {
  data.attributes = attributes;
  data.creationTime = platform::CreationTime(st);
  data.accessTime = platform::AccessTime(st);
  data.writeTime = platform::WriteTime(st);
  // Only a regular file's size is its contents.
  data.size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
  data.name = std::move(name);
}

// The last part of a dropped path, trailing slashes aside.
std::string LastPart(const std::string& native) {
  size_t end = native.size();
  while (end > 1 && native[end - 1] == '/') --end;
  const size_t slash = native.rfind('/', end - 1);
  return slash == std::string::npos ? native.substr(0, end) : native.substr(slash + 1, end - slash - 1);
}

bool IsDriveRoot(const std::string& native, const struct statx& st) {
  if (!S_ISDIR(st.stx_mode)) return false;
  if (native.find_first_not_of('/') == std::string::npos) return true;
  return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

}  // namespace

void CCompareFilesThread::CollectCompareFiles() {
  for (const std::wstring& input : m_work->m_inputPaths) {
    if (IsCancelled()) return;
    SendPath(input);
    const std::string native = platform::EncodeOsName(input);
    struct statx st;
    if (native.empty()) continue;
    if (!platform::StatxPath(native, &st)) {
      // A path gone is dropped; one that cannot be looked at is told.
      const int error = errno;
      if (error != ENOENT) LogLine(hdx::MakeCatalog::EntryNotLookedAtLine(input, error));
      continue;
    }
    auto node = std::make_shared<CompareFileNode>();
    node->m_path = input;
    node->m_parent = m_work->m_root.get();
    if (IsDriveRoot(native, st)) {
      node->m_findData.attributes = platform::FILE_ATTRIBUTE_DIRECTORY;
    } else {
      const std::string name = LastPart(native);
      FillFindData(node->m_findData, platform::DecodeOsName(name), platform::WindowsAttributes(native, name, st),
                   st);
    }
    if (node->IsFolder())
      ListFolder(node.get());
    else
      ++m_work->m_fileCount;
    m_work->m_root->m_children.push_back(std::move(node));
  }
}

void CCompareFilesThread::ListFolder(CompareFileNode* top) {
  struct Listed {
    CompareFileNodePtr node;
    bool enter = false;
  };
  hdx::MakeCatalog::FolderLister lister;  // stays on the file system of `top`
  std::vector<CompareFileNode*> pending{top};
  std::vector<Listed> listed;
  while (!pending.empty()) {
    if (IsCancelled()) return;
    CompareFileNode* folder = pending.back();
    pending.pop_back();
    SendPath(folder->m_path);
    const std::string native = FolderNative(folder->m_path);
    if (!lister.Open(native)) {
      LogLine(hdx::MakeCatalog::FolderNotListedLine(folder->m_path));
      continue;
    }
    listed.clear();
    for (;;) {
      const char* bytes = lister.Next();
      if (!bytes) {
        if (lister.Failed()) LogLine(hdx::MakeCatalog::FolderNotListedLine(folder->m_path));
        break;
      }
      if (IsCancelled()) return;
      struct statx st;
      std::wstring name = platform::DecodeOsName(bytes);
      if (!lister.Stat(bytes, &st)) {
        // An entry gone since the listing is left out. In a folder that
        // may be read but not searched no entry can be looked at: the
        // folder is told, not each of them.
        if (errno == ENOENT) continue;
        const int error = errno;
        if (!lister.Searchable()) {
          LogLine(hdx::MakeCatalog::FolderNotListedLine(folder->m_path));
          break;
        }
        LogLine(hdx::MakeCatalog::EntryNotLookedAtLine(JoinPath(folder->m_path, name), error));
        continue;
      }
      Listed entry;
      entry.node = std::make_shared<CompareFileNode>();
      entry.node->m_path = JoinPath(folder->m_path, name);
      entry.node->m_parent = folder;
      FillFindData(entry.node->m_findData, std::move(name), lister.Attributes(native, bytes, st), st);
      // A file system mounted below is listed, not entered.
      entry.enter = S_ISDIR(st.stx_mode) && lister.Enters(st);
      listed.push_back(std::move(entry));
    }
    // In the order a file manager shows them, as the file systems of the
    // original platform hand them out sorted.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
      return hdx::ShellOrderBefore(a.node->IsFolder(), a.node->m_findData.name, b.node->IsFolder(),
                                   b.node->m_findData.name);
    });
    folder->m_children.reserve(listed.size());
    for (Listed& entry : listed) {
      if (!entry.node->IsFolder()) ++m_work->m_fileCount;
      folder->m_children.push_back(entry.node);
    }
    // Listed depth first: the first child folder next.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      if (it->enter) pending.push_back(it->node.get());
  }
}
