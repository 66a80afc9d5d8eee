/*
 * Implements the item tree: compact storage for digests and the rarely used extras, edits on
 * folders' child lists, and the iterative engine every traverser runs on. Digests live in one
 * length-prefixed byte block laid out by kDigestSlots. Whether a digest is present is decided by
 * the property bits, not by the block. Comment, local path and extension records share one Extras
 * block, made on first use and freed once all three are empty. Walks, searches, copying and folder
 * destruction use explicit stacks, so tree depth never reaches the call stack.
 */
#include "Catalog/CatalogItem.h"

#include <algorithm>
#include <cstring>

#include "Catalog/CatalogExtension.h"
#include "libfqx/text/fqx_hex.h"

namespace hdx {
namespace {

struct DigestSlot {
  size_t offset;
  size_t bytes;
  uint32_t property;
};

// The slots are contiguous and in DigestKind order, and Slot() indexes by that order, so the two
// must stay in step.
constexpr DigestSlot kDigestSlots[] = {
    {0, 4, ITEM_PROP_CRC32},   {4, 16, ITEM_PROP_MD5},      {20, 20, ITEM_PROP_SHA1},
    {40, 32, ITEM_PROP_SHA256}, {72, 64, ITEM_PROP_SHA512},
};
constexpr size_t kDigestBlockSize = 136;
// Byte 0 of the block holds how many digest bytes follow, so the total must fit in one byte.
static_assert(kDigestBlockSize < 256, "the held count is one byte");

const DigestSlot& Slot(DigestKind kind) { return kDigestSlots[static_cast<int>(kind)]; }

// These give the reference-returning getters something to return when an item has no extras.
const std::wstring kEmptyText;
const ExtensionList kNoExtensions;

}  // namespace

struct CatalogItem::Extras {
  ExtensionList extensions;
  std::unique_ptr<std::wstring> comment;
  std::unique_ptr<std::wstring> localPath;
};

size_t DigestBytes(DigestKind kind) { return Slot(kind).bytes; }
uint32_t DigestProperty(DigestKind kind) { return Slot(kind).property; }

CatalogItem::CatalogItem() = default;
CatalogItem::~CatalogItem() = default;

CatalogItem::Extras& CatalogItem::MutableExtras() {
  // Made on first need; a method that clears a member then calls DropExtrasIfEmpty, so an item
  // without extras costs one null pointer.
  if (!m_extras) m_extras = std::make_unique<Extras>();
  return *m_extras;
}

void CatalogItem::DropExtrasIfEmpty() {
  if (m_extras && m_extras->extensions.empty() && !m_extras->comment && !m_extras->localPath) m_extras.reset();
}

void CatalogItem::Accept(CatalogItemTraverser& traverser) { traverser.Walk(this); }

std::wstring CatalogItem::GetComment() const {
  // Both the presence bit and a stored text are needed; either one alone gives an empty result.
  return (m_properties & ITEM_PROP_COMMENT) && m_extras && m_extras->comment ? *m_extras->comment : std::wstring();
}

void CatalogItem::SetComment(const std::wstring& comment) {
  if (comment.empty()) {
    // An empty comment is kept as no comment at all, which may free the whole extras block.
    if (m_extras) m_extras->comment.reset();
    DropExtrasIfEmpty();
  } else {
    MutableExtras().comment = std::make_unique<std::wstring>(comment);
  }
}

const std::wstring& CatalogItem::RawComment() const {
  return m_extras && m_extras->comment ? *m_extras->comment : kEmptyText;
}

std::wstring CatalogItem::GetDigest(DigestKind kind) const {
  const uint8_t* bytes = DigestData(kind);
  if (!bytes) return std::wstring();
  return fqx::BytesToWideHex(bytes, Slot(kind).bytes);
}

const uint8_t* CatalogItem::DigestData(DigestKind kind) const {
  const DigestSlot& slot = Slot(kind);
  // Null when the bit is clear, when no block exists, or when the block ends before this slot.
  if (!(m_properties & slot.property) || !m_digests || m_digests[0] < slot.offset + slot.bytes) return nullptr;
  return m_digests.get() + 1 + slot.offset;
}

bool CatalogItem::SetDigestBytes(DigestKind kind, const uint8_t* bytes) {
  const DigestSlot& slot = Slot(kind);
  // Clearing only drops the bit; the bytes stay in the block, and DigestData hides them.
  if (!bytes) {
    m_properties &= ~slot.property;
    return true;
  }
  const size_t end = slot.offset + slot.bytes;
  const size_t held = m_digests ? m_digests[0] : 0;
  if (held < end) {
    // Grown to the end of this kind; the kinds before it stay.
    std::unique_ptr<uint8_t[]> grown(new uint8_t[1 + end]());
    if (held) std::memcpy(grown.get() + 1, m_digests.get() + 1, held);
    grown[0] = static_cast<uint8_t>(end);
    m_digests = std::move(grown);
  }
  std::memcpy(m_digests.get() + 1 + slot.offset, bytes, slot.bytes);
  m_properties |= slot.property;
  return true;
}

bool CatalogItem::SetDigest(DigestKind kind, const std::wstring& hex) {
  const DigestSlot& slot = Slot(kind);
  if (hex.empty()) return SetDigestBytes(kind, nullptr);
  // 64 bytes fits the longest slot, SHA512; text of the wrong length is refused before anything is
  // stored.
  uint8_t bytes[64];
  if (!fqx::HexToBytes(hex, bytes, slot.bytes)) return false;
  return SetDigestBytes(kind, bytes);
}

std::wstring CatalogItem::GetPath(wchar_t separator) const {
  // Measured first and filled from the end: one allocation, no name copied twice.
  size_t length = 0;
  for (const CatalogItem* p = this;; p = p->m_parent) {
    // Each name counts one separator, and the extra one is taken off when the string is sized.
    length += p->GetNameView().size() + 1;
    if (!p->m_parent || p->m_parent->m_id == 0) break;
  }
  // The string is prefilled with separators, so only names are copied. Example: root > "a" > "bc"
  // measures 5 and sizes 4; "bc" goes at 2, the separator at 1 is skipped and "a" goes at 0,
  // giving "a/bc".
  std::wstring path(length - 1, separator);
  size_t end = path.size();
  for (const CatalogItem* p = this;; p = p->m_parent) {
    const std::wstring_view name = p->GetNameView();
    end -= name.size();
    name.copy(path.data() + end, name.size());
    if (!p->m_parent || p->m_parent->m_id == 0) break;
    --end;
  }
  return path;
}

bool CatalogItem::HasArchiveAncestor() const {
  for (const CatalogItem* p = m_parent; p; p = p->m_parent)
    if (p->m_kind == ITEM_KIND_ARCHIVE) return true;
  return false;
}

double CatalogItem::GetElapsedDays() const {
  const uint32_t both = ITEM_PROP_CREATE_TIME | ITEM_PROP_UPDATE_TIME;
  if ((m_properties & both) != both) return 0;
  int64_t ticks = static_cast<int64_t>(m_updateTime - m_createTime);
  // FILETIME counts 100-nanosecond ticks, 864000000000 per day, so 1296000000000 ticks give 1.5
  // days; an update time before the creation time gives a negative result.
  return static_cast<double>(ticks) / 864000000000.0;
}

std::shared_ptr<CatalogExtension> CatalogItem::FindExtension(const std::wstring& name) const {
  if (m_extras)
    for (const auto& e : m_extras->extensions)
      if (e && e->GetName() == name) return e;
  return nullptr;
}

void CatalogItem::AddExtension(std::shared_ptr<CatalogExtension> extension) {
  MutableExtras().extensions.push_back(std::move(extension));
}

void CatalogItem::RemoveExtensions(const std::wstring& name) {
  if (!m_extras) return;
  // Every record of that name goes, not just the first one.
  std::erase_if(m_extras->extensions, [&](const auto& e) { return e && e->GetName() == name; });
  // Frees the list's capacity in case the block stays alive for a comment or path.
  if (m_extras->extensions.empty()) m_extras->extensions.shrink_to_fit();
  DropExtrasIfEmpty();
}

const ExtensionList& CatalogItem::Extensions() const { return m_extras ? m_extras->extensions : kNoExtensions; }

const std::wstring& CatalogItem::GetLocalPath() const {
  return m_extras && m_extras->localPath ? *m_extras->localPath : kEmptyText;
}

void CatalogItem::SetLocalPath(std::wstring path) {
  MutableExtras().localPath = std::make_unique<std::wstring>(std::move(path));
}

void CatalogItem::ClearLocalPath() {
  if (!m_extras) return;
  m_extras->localPath.reset();
  DropExtrasIfEmpty();
}

void CatalogItem::CopyValuesFrom(const CatalogItem& other) {
  // Copying onto itself would reset the very blocks it is about to read.
  if (&other == this) return;
  m_name = other.m_name;
  m_createTime = other.m_createTime;
  m_accessTime = other.m_accessTime;
  m_updateTime = other.m_updateTime;
  m_size = other.m_size;
  m_kind = other.m_kind;
  m_attributes = other.m_attributes;
  m_level = other.m_level;
  m_orderIndex = other.m_orderIndex;
  m_properties = other.m_properties;
  m_state = other.m_state;
  m_thumbImageIndex = other.m_thumbImageIndex;
  m_digests.reset();
  if (other.m_digests) {
    // The count byte and exactly the bytes held are copied, so the copy is no larger than the
    // source.
    const size_t size = 1 + size_t{other.m_digests[0]};
    m_digests.reset(new uint8_t[size]);
    std::memcpy(m_digests.get(), other.m_digests.get(), size);
  }
  m_extras.reset();
  if (other.m_extras) {
    Extras& extras = MutableExtras();
    // Extension records are shared; the comment and the path are copied.
    extras.extensions = other.m_extras->extensions;
    if (other.m_extras->comment) extras.comment = std::make_unique<std::wstring>(*other.m_extras->comment);
    if (other.m_extras->localPath) extras.localPath = std::make_unique<std::wstring>(*other.m_extras->localPath);
  }
}

CatalogFolder::~CatalogFolder() {
  // Releases the subtree without recursion and without allocating, so a
  // tree can go while an out-of-memory exception unwinds. The child lists
  // themselves hold the way back: going down into a folder, the rest of the
  // level above moves into that folder's list, with the folder above at its
  // back, in the place the folder itself left.
  std::vector<CatalogItemPtr> level = std::move(m_children);
  CatalogItemPtr up;  // the folder whose list holds the level above
  // Example: a list [F1, F2] where F2 holds [x]. F2 is taken, [F1, null] moves into F2's list and
  // [x] becomes the level. x goes, and the empty level brings [F1, null] back, with `up` null
  // again. F2 is then released with an empty list, and F1 goes last.
  for (;;) {
    if (level.empty()) {
      if (!up) return;
      CatalogItemPtr done = std::move(up);
      auto* folder = static_cast<CatalogFolder*>(done.get());
      // The level above, with the older `up` at its back, comes out of `done`'s list and leaves
      // that list empty.
      level.swap(folder->m_children);
      up = std::move(level.back());
      level.pop_back();
      continue;  // `done`, empty now, goes here
    }
    CatalogItemPtr item = std::move(level.back());
    level.pop_back();
    // Only a folder nobody else owns is emptied. A shared folder keeps its subtree, and any other
    // item is released when `item` goes out of scope.
    CatalogFolder* folder = item.use_count() == 1 && item->IsFolderKind() ? dynamic_cast<CatalogFolder*>(item.get())
                                                                          : nullptr;
    if (!folder || folder->m_children.empty()) continue;
    // The slot `item` left takes the link up: no growth.
    level.push_back(std::move(up));
    // The level's remaining siblings plus `up` now live in this folder's list, and the folder's
    // children become the level.
    level.swap(folder->m_children);
    up = std::move(item);
  }
}

void CatalogFolder::Accept(CatalogItemTraverser& traverser) { traverser.Walk(this); }

void CatalogFolder::AcceptChildren(CatalogItemTraverser& traverser) { traverser.WalkChildren(this); }

void CatalogFolder::AddChild(CatalogItemPtr item, uint32_t id) {
  if (!item) return;
  // The item's catalog, parent and id are overwritten whatever they were.
  item->m_catalog = m_catalog;
  item->m_parent = this;
  item->m_id = id;
  m_children.push_back(std::move(item));
}

void CatalogFolder::AddChildren(std::span<CatalogItemPtr> items) {
  // One reservation covers every item, nulls included, so appending never reallocates mid-loop.
  m_children.reserve(m_children.size() + items.size());
  for (CatalogItemPtr& item : items) {
    if (!item) continue;
    // The id is read before the item is moved into AddChild.
    const uint32_t id = item->m_id;
    AddChild(std::move(item), id);
  }
}

void CatalogFolder::RemoveChild(uint32_t id) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [id](const CatalogItemPtr& c) { return c->m_id == id; });
  if (it != m_children.end()) m_children.erase(it);
}

void CatalogFolder::ReplaceChild(CatalogItemPtr item, uint32_t id) {
  if (!item) return;
  // The first child with the id is replaced and released; when none matches, `item` is dropped.
  for (CatalogItemPtr& child : m_children) {
    if (child->m_id != id) continue;
    item->m_id = id;
    item->m_catalog = m_catalog;
    item->m_parent = this;
    child = std::move(item);
    return;
  }
}

CatalogFolder* CatalogFolder::FindChildFolder(const std::wstring& name, bool recursive,
                                              bool includeArchives) const {
  // Depth-first with an explicit stack: frames of (folder, next child).
  std::vector<std::pair<const CatalogFolder*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [folder, next] = stack.back();
    if (next == folder->m_children.size()) {
      stack.pop_back();
      continue;
    }
    CatalogItem* child = folder->m_children[next++].get();
    // A single frame means `child` is a direct child of this folder.
    bool topLevel = stack.size() == 1;
    if (child->m_kind == ITEM_KIND_FOLDER) {
      // This relies on every item of folder kind being a CatalogFolder.
      auto* sub = static_cast<CatalogFolder*>(child);
      if (child->GetName() == name) return sub;
      if (recursive) stack.emplace_back(sub, 0);
    } else if (child->m_kind == ITEM_KIND_ARCHIVE && includeArchives && topLevel) {
      if (child->GetName() == name) return static_cast<CatalogFolder*>(child);
    }
  }
  return nullptr;
}

CatalogItem* FindItemById(CatalogItem* root, uint32_t id) {
  if (!root) return nullptr;
  CatalogTrvFindItem walk(id);
  root->Accept(walk);
  return walk.m_found;
}

CatalogItemPtr CopyItemTree(const CatalogItem& root, Catalog* catalog) {
  // Archives are CatalogFolder objects too, so the copy is built from the dynamic type, and the
  // kind comes over with the values.
  auto clone = [catalog](const CatalogItem& from) -> CatalogItemPtr {
    CatalogItemPtr copy;
    if (dynamic_cast<const CatalogFolder*>(&from))
      copy = std::make_shared<CatalogFolder>();
    else
      copy = std::make_shared<CatalogItem>();
    copy->CopyValuesFrom(from);
    copy->m_id = from.m_id;
    copy->m_catalog = catalog;
    return copy;
  };
  CatalogItemPtr top = clone(root);
  // Each entry pairs a source folder with its copy; children are appended in source order, though
  // the folders themselves are filled last in, first out.
  std::vector<std::pair<const CatalogFolder*, CatalogFolder*>> work;
  if (auto* from = dynamic_cast<const CatalogFolder*>(&root))
    work.emplace_back(from, static_cast<CatalogFolder*>(top.get()));
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (const CatalogItemPtr& child : from->Children()) {
      CatalogItemPtr copy = clone(*child);
      to->AddChild(copy, child->m_id);
      if (auto* sub = dynamic_cast<const CatalogFolder*>(child.get()))
        work.emplace_back(sub, static_cast<CatalogFolder*>(copy.get()));
    }
  }
  return top;
}

bool CatalogItemTraverser::Descends(CatalogFolder*) {
  // Counting ignores the stop flag, so a recursive walk still enters a folder after a stop; the
  // engine then ends that folder after its first child.
  switch (m_descent) {
    case Descent::Base: return !m_stop;
    case Descent::RecursiveAware: return !m_stop && m_recursive;
    case Descent::Counting: return m_recursive != 0;
  }
  return false;
}

namespace {

// One folder whose children are being walked, and the next child's index.
struct WalkFrame {
  CatalogFolder* folder;
  size_t next;
  bool hooks;  // EnterChildren was called, LeaveChildren is owed
};

CatalogFolder* AsFolder(CatalogItem* item) {
  // The kind check comes first, so dynamic_cast runs only for folder and archive kinds.
  return item->IsFolderKind() ? dynamic_cast<CatalogFolder*>(item) : nullptr;
}

}  // namespace

class WalkEngine {
 public:
  // Runs the walk protocol without recursion: a folder is visited, then its
  // children are walked in order unless the walk declines; after each child
  // a set stop flag ends that folder's children.
  static void Run(CatalogItemTraverser& t, CatalogItem* start, bool childrenOnly) {
    std::vector<WalkFrame> stack;
    auto enter = [&](CatalogItem* item) {
      CatalogFolder* folder = AsFolder(item);
      if (!folder) {
        t.Visit(item);
        return;
      }
      t.VisitFolder(folder);
      if (t.Descends(folder)) {
        t.EnterChildren(folder);
        stack.push_back({folder, 0, true});
      }
    };
    if (childrenOnly) {
      // A children-only walk neither visits the start folder nor calls its hooks; a start that is
      // not a folder walks nothing.
      if (CatalogFolder* folder = AsFolder(start)) stack.push_back({folder, 0, false});
    } else {
      enter(start);
    }
    while (!stack.empty()) {
      WalkFrame& top = stack.back();
      // A set stop ends a frame only after at least one of its children was entered. The frames
      // above then unwind one by one, each getting its LeaveChildren.
      if ((top.next > 0 && t.m_stop) || top.next >= top.folder->Children().size()) {
        // Copied before the pop, since `top` refers into the stack.
        WalkFrame done = top;
        stack.pop_back();
        if (done.hooks) t.LeaveChildren(done.folder);
        continue;
      }
      CatalogItem* child = top.folder->Children()[top.next++].get();
      enter(child);
    }
  }
};

void CatalogItemTraverser::Walk(CatalogItem* start) {
  if (start) WalkEngine::Run(*this, start, false);
}

void CatalogItemTraverser::WalkChildren(CatalogFolder* folder) {
  if (folder) WalkEngine::Run(*this, folder, true);
}

void CatalogTrvFindItem::Visit(CatalogItem* item) {
  // Only the first match is kept; the stop flag then ends the remaining children at every level.
  if (item->m_id == m_id && !m_found) {
    m_found = item;
    m_stop = 1;
  }
}

// Archives are never descended, whatever the stop flag, so they keep their own size and get no
// LeaveChildren.
bool CatalogTrvCalcFolderSize::Descends(CatalogFolder* folder) { return folder->m_kind != ITEM_KIND_ARCHIVE; }

void CatalogTrvCalcFolderSize::LeaveChildren(CatalogFolder* folder) {
  // This runs after the folder's children, so sub-folders already hold their sums; a child whose
  // size bit is clear adds 0 through GetSize.
  uint64_t sum = 0;
  for (const CatalogItemPtr& child : folder->Children()) sum += child->GetSize();
  folder->m_size = sum;
  folder->m_properties |= ITEM_PROP_FOLDER_SIZE;
}

}  // namespace hdx
