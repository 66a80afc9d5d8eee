#include "Catalog/Task/EnumFileTask.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "Catalog/MakeCatalogPreset.h"
#include "Catalog/Task/LongPath.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogFilter.h"
#include "Catalog/Task/ShellOrder.h"
#include "Main/LogQueue.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/posix_file.h"
#include "util/TextCompare.h"

namespace hdx::MakeCatalog {
namespace {

constexpr unsigned kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

// A folder recorded but not yet listed.
struct PendingFolder {
  CatalogFolder* folder;
  std::string native;  // ends with "/"
};

bool OnFatVolume(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && (fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == EXFAT_SUPER_MAGIC);
}

struct Device {
  uint32_t major = 0, minor = 0;
  bool Same(const struct statx& st) const { return st.stx_dev_major == major && st.stx_dev_minor == minor; }
};

// The entries of one open directory, read in large blocks into a buffer
// that serves every directory of the walk.
class DirectoryEntries {
 public:
  explicit DirectoryEntries(std::vector<char>& buffer) : m_buffer(buffer) {}
  // The next entry's name, or null at the end or on a read error (Failed()).
  const char* Next(int fd) {
    if (m_pos >= m_end) {
      const long n = syscall(SYS_getdents64, fd, m_buffer.data(), m_buffer.size());
      if (n <= 0) {
        m_failed = n < 0;
        return nullptr;
      }
      m_pos = 0;
      m_end = static_cast<size_t>(n);
    }
    const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.data() + m_pos);
    m_pos += entry->d_reclen;
    return entry->d_name;
  }
  bool Failed() const { return m_failed; }

 private:
  std::vector<char>& m_buffer;
  size_t m_pos = 0;
  size_t m_end = 0;
  bool m_failed = false;
};

std::wstring WithSlash(std::wstring path) {
  if (path.empty() || path.back() != L'/') path += L'/';
  return path;
}

void FillItem(CatalogItem& item, std::wstring name, const std::string& native, std::string_view nameBytes,
              const struct statx& st) {
  item.m_name = std::move(name);
  item.m_attributes = platform::WindowsAttributes(native, nameBytes, st);
  item.m_createTime = platform::CreationTime(st);
  item.m_accessTime = platform::AccessTime(st);
  item.m_updateTime = platform::WriteTime(st);
  // Only a regular file's size is its contents.
  item.m_size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
}

}  // namespace

EnumFileTask::EnumFileTask() = default;
EnumFileTask::~EnumFileTask() = default;

std::wstring FolderNotListedLine(const std::wstring& path) {
  return fqx::FormatString(L"error: フォルダを読み取れませんでした (%s)", path.c_str());
}

std::wstring BadPatternText(const std::wstring& pattern) {
  return fqx::FormatString(L"フィルタのパターンが正しくありません (%s)", pattern.c_str());
}

int EnumFileTask::Run() {
  if (!m_context || !m_context->catalog || !m_context->preset || !m_context->catalog->GetRootFolder()) return -1;
  m_filter = std::make_shared<CMakeCatalogFilter>();
  // A pattern that cannot be compiled would silently change what is
  // recorded; the run stops before anything is walked.
  if (!m_filter->Setup(*m_context->preset)) {
    const std::wstring reason = BadPatternText(m_filter->FailedPattern());
    QueueLogLine(L"error: " + reason);
    FlushLog();
    return Fail(reason);
  }
  if (Walk() != 0) return -1;
  CatalogFolder* root = m_context->catalog->GetRootFolder().get();
  m_filter->Walk(root);
  RemoveExcludedItems(root);
  if (m_context->preset->OptionOrderIndex) RecordShellOrder(root, m_context->rootPath);
  return 0;
}

int EnumFileTask::Walk() {
  MakeCatalogContext& context = *m_context;
  Catalog& catalog = *context.catalog;
  const MakeCatalogPreset& preset = *context.preset;
  const bool foldersOnly = preset.FilterType == 1;
  const bool filterNames = m_filter->HasNamePatterns();
  // "System Volume Information" is skipped at the root of a fixed drive.
  std::string driveRoot;
  if (context.drive && context.drive->m_driveType == fqx::DRIVE_FIXED)
    driveRoot = platform::EncodeOsName(WithSlash(context.drive->m_root));

  std::vector<PendingFolder> stack;
  stack.push_back({catalog.GetRootFolder().get(), platform::EncodeOsName(WithSlash(context.rootPath))});
  Device device;
  bool deviceKnown = false;
  // Only on a FAT volume do the attributes need each entry's full path.
  bool fat = false;
  std::vector<PendingFolder> found;
  std::string native;
  std::vector<char> listing(64 * 1024);

  while (!stack.empty()) {
    PendingFolder current = std::move(stack.back());
    stack.pop_back();
    platform::PosixFile dir(OpenDirectory(current.native));
    if (!dir.IsOpen()) {
      QueueLogLine(FolderNotListedLine(platform::DecodeOsName(current.native)));
      continue;
    }
    if (!deviceKnown) {
      struct statx st;
      if (statx(dir.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) == 0) {
        device.major = st.stx_dev_major;
        device.minor = st.stx_dev_minor;
        deviceKnown = true;
      }
      fat = OnFatVolume(dir.fd());
    }
    const bool atDriveRoot = !driveRoot.empty() && current.native == driveRoot;
    found.clear();
    DirectoryEntries entries(listing);
    for (;;) {
      const char* bytes = entries.Next(dir.fd());
      if (!bytes) {
        if (entries.Failed()) QueueLogLine(FolderNotListedLine(platform::DecodeOsName(current.native)));
        break;
      }
      if (IsCancelled()) return -1;
      if (bytes[0] == '.' && (bytes[1] == 0 || (bytes[1] == '.' && bytes[2] == 0))) continue;
      std::wstring name = platform::DecodeOsName(bytes);
      if (atDriveRoot && EqualsAsciiNoCase(name, L"System Volume Information")) continue;
      struct statx st;
      // An entry gone since the listing is not recorded.
      if (statx(dir.fd(), bytes, kStatxFlags, kStatxMask, &st) != 0) continue;
      const bool isFolder = S_ISDIR(st.stx_mode);
      if (!isFolder && (foldersOnly || (filterNames && !m_filter->PassesName(name)))) continue;

      native.clear();
      if (fat || isFolder) native.append(current.native).append(bytes);
      CatalogItemPtr item;
      CatalogFolder* folder = nullptr;
      if (isFolder) {
        auto made = std::make_shared<CatalogFolder>();
        folder = made.get();
        item = std::move(made);
      } else {
        item = std::make_shared<CatalogItem>();
      }
      FillItem(*item, std::move(name), fat ? native : std::string(), bytes, st);
      current.folder->AddChild(item, catalog.NewItemId());
      if (isFolder) {
        context.folderCount.fetch_add(1, std::memory_order_relaxed);
        // A file system mounted below the root is not entered.
        if (!deviceKnown || device.Same(st)) found.push_back({folder, native + '/'});
      } else {
        context.fileCount.fetch_add(1, std::memory_order_relaxed);
        ReportProgress();
      }
    }
    // Listed in order, so the first sub-folder is walked first.
    for (auto it = found.rbegin(); it != found.rend(); ++it) stack.push_back(std::move(*it));
  }
  return 0;
}

void RemoveExcludedItems(CatalogFolder* root) {
  if (!root) return;
  std::vector<CatalogFolder*> folders{root};
  while (!folders.empty()) {
    CatalogFolder* folder = folders.back();
    folders.pop_back();
    std::vector<CatalogItemPtr>& children = folder->MutableChildren();
    std::erase_if(children, [](const CatalogItemPtr& child) { return (child->m_state & ITEM_STATE_EXCLUDED) != 0; });
    for (const CatalogItemPtr& child : children)
      if (child->IsFolderKind()) folders.push_back(static_cast<CatalogFolder*>(child.get()));
  }
}

void RecordShellOrder(CatalogFolder* root, const std::wstring& rootPath) {
  if (!root) return;
  struct Pending {
    CatalogFolder* folder;
    std::wstring path;
  };
  std::vector<Pending> folders{{root, WithSlash(rootPath)}};
  while (!folders.empty()) {
    Pending current = std::move(folders.back());
    folders.pop_back();
    GetItemOrderOnWindows(current.path, current.folder);
    for (const CatalogItemPtr& child : current.folder->Children())
      if (child->m_kind == ITEM_KIND_FOLDER)
        folders.push_back({static_cast<CatalogFolder*>(child.get()), current.path + child->m_name + L'/'});
  }
}

}  // namespace hdx::MakeCatalog
