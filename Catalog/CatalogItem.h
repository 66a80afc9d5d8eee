// The nodes of a catalog's item tree and the walk protocol over them.
//
// Items are kept small because a document can hold millions of them: small
// values in their real widths, the name in one allocation (or a piece of the
// arena the item was read into), digests as bytes turned into text by the
// getters and held only up to the last kind present, and the comment, the
// extension records and the scan-time path in one block allocated only when
// one of them is present.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog/ItemName.h"
#include "platform/win_time.h"

namespace hdx {

using platform::FILETIME;

class Catalog;
class CatalogFolder;
class CatalogExtension;
class CatalogItemTraverser;
class ItemArena;
class WalkEngine;

enum CatalogItemKind : int {
  ITEM_KIND_FILE = 0,
  ITEM_KIND_FOLDER = 1,
  ITEM_KIND_ARCHIVE = 2,
  ITEM_KIND_CATALOG_ROW = 3,
};

enum CatalogItemProperty : uint32_t {
  ITEM_PROP_NAME = 0x1,
  ITEM_PROP_SIZE = 0x2,
  ITEM_PROP_ATTRIBUTES = 0x4,
  ITEM_PROP_CREATE_TIME = 0x8,
  ITEM_PROP_ACCESS_TIME = 0x10,
  ITEM_PROP_UPDATE_TIME = 0x20,
  ITEM_PROP_COMMENT = 0x40,
  ITEM_PROP_MD5 = 0x80,
  ITEM_PROP_CRC32 = 0x100,
  ITEM_PROP_SHA1 = 0x200,
  ITEM_PROP_SHA256 = 0x400,
  ITEM_PROP_SHA512 = 0x800,
  ITEM_PROP_FOLDER_SIZE = 0x1000,
};
constexpr uint32_t kNewItemProperties = 0x3F;

enum CatalogItemState : uint32_t {
  ITEM_STATE_EXCLUDED = 0x1,
  ITEM_STATE_VIRTUAL = 0x2,
  ITEM_STATE_THUMB_RENDERED = 0x4,
  ITEM_STATE_THUMB_HELD = 0x8,
  ITEM_STATE_ORDERED = 0x10,
  ITEM_STATE_CHILDREN_FILLED = 0x20,
  ITEM_STATE_NO_EXTRACT = 0x40,
  // What a re-scan could not read and kept from the previous tree: a
  // folder, an archive, or a single entry (file or folder), with their
  // children. The later tasks of that run leave it alone. Not stored.
  ITEM_STATE_CARRIED_OVER = 0x80,
};

// The five digests, in the order the item stores them.
enum class DigestKind { Crc32, Md5, Sha1, Sha256, Sha512 };
inline constexpr DigestKind kDigestKinds[] = {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1,
                                              DigestKind::Sha256, DigestKind::Sha512};
// Byte length of a digest; its text has twice as many hexadecimal digits.
size_t DigestBytes(DigestKind kind);
uint32_t DigestProperty(DigestKind kind);

using ExtensionList = std::vector<std::shared_ptr<CatalogExtension>>;

// One file (or folder, through CatalogFolder) of a catalog. Owned by its
// parent's child list; the catalog and parent links are back pointers.
// Changed only on the UI thread, or by one worker while a modal dialog
// keeps the UI away.
class CatalogItem {
 public:
  CatalogItem();
  virtual ~CatalogItem();
  CatalogItem(const CatalogItem&) = delete;
  CatalogItem& operator=(const CatalogItem&) = delete;

  // Walks this item (and, for a folder, its tree) with the traverser.
  virtual void Accept(CatalogItemTraverser& traverser);

  bool IsFolderKind() const { return m_kind == ITEM_KIND_FOLDER || m_kind == ITEM_KIND_ARCHIVE; }

  // Getters return the value only while its presence bit is set.
  std::wstring GetName() const { return std::wstring(GetNameView()); }
  // The name without a copy, valid until the name changes.
  std::wstring_view GetNameView() const {
    return (m_properties & ITEM_PROP_NAME) ? m_name.view() : std::wstring_view();
  }
  void SetName(const wchar_t* name) { m_name = name; }
  void SetName(std::wstring_view name) { m_name.Assign(name); }
  // The name carved from `arena` (for readers building many items).
  void SetName(std::wstring_view name, ItemArena& arena) { m_name.Assign(name, arena); }
  uint32_t GetAttributes() const { return (m_properties & ITEM_PROP_ATTRIBUTES) ? m_attributes : 0; }
  FILETIME GetCreateTime() const { return (m_properties & ITEM_PROP_CREATE_TIME) ? m_createTime : 0; }
  FILETIME GetAccessTime() const { return (m_properties & ITEM_PROP_ACCESS_TIME) ? m_accessTime : 0; }
  FILETIME GetUpdateTime() const { return (m_properties & ITEM_PROP_UPDATE_TIME) ? m_updateTime : 0; }
  uint64_t GetSize() const { return (m_properties & ITEM_PROP_SIZE) ? m_size : 0; }

  std::wstring GetComment() const;
  // Stores the comment; the presence bit is the caller's to set.
  void SetComment(const std::wstring& comment);
  // The stored comment whatever the presence bit says (for the file writer).
  const std::wstring& RawComment() const;

  std::wstring GetCrc32() const { return GetDigest(DigestKind::Crc32); }
  std::wstring GetMd5() const { return GetDigest(DigestKind::Md5); }
  std::wstring GetSha1() const { return GetDigest(DigestKind::Sha1); }
  std::wstring GetSha256() const { return GetDigest(DigestKind::Sha256); }
  std::wstring GetSha512() const { return GetDigest(DigestKind::Sha512); }
  // An empty text clears the digest; hexadecimal of exactly the digest's
  // length (either case) is stored and sets the bit. Anything else is
  // refused: value and bit stay. Returns whether the text was taken.
  bool SetCrc32(const std::wstring& hex) { return SetDigest(DigestKind::Crc32, hex); }
  bool SetMd5(const std::wstring& hex) { return SetDigest(DigestKind::Md5, hex); }
  bool SetSha1(const std::wstring& hex) { return SetDigest(DigestKind::Sha1, hex); }
  bool SetSha256(const std::wstring& hex) { return SetDigest(DigestKind::Sha256, hex); }
  bool SetSha512(const std::wstring& hex) { return SetDigest(DigestKind::Sha512, hex); }
  std::wstring GetDigest(DigestKind kind) const;
  bool SetDigest(DigestKind kind, const std::wstring& hex);
  // The digest's bytes, or null while its bit is clear.
  const uint8_t* DigestData(DigestKind kind) const;
  bool SetDigestBytes(DigestKind kind, const uint8_t* bytes);

  // The path inside the catalog, names joined by `separator`; the root's
  // name is never part of it.
  std::wstring GetPath(wchar_t separator) const;
  bool HasArchiveAncestor() const;
  double GetElapsedDays() const;

  std::shared_ptr<CatalogExtension> FindExtension(const std::wstring& name) const;
  void AddExtension(std::shared_ptr<CatalogExtension> extension);
  void RemoveExtensions(const std::wstring& name);
  const ExtensionList& Extensions() const;

  // Full path on disk while the catalog is built; dropped when the scan ends.
  const std::wstring& GetLocalPath() const;
  void SetLocalPath(std::wstring path);
  void ClearLocalPath();

  // Copies every value but the tree links and the id (extension records are
  // shared, they are never changed after creation).
  void CopyValuesFrom(const CatalogItem& other);

  ItemName m_name;
  FILETIME m_createTime = 0;
  FILETIME m_accessTime = 0;
  FILETIME m_updateTime = 0;
  uint64_t m_size = 0;
  Catalog* m_catalog = nullptr;
  CatalogFolder* m_parent = nullptr;
  uint32_t m_attributes = 0;
  int m_level = 0;
  int m_orderIndex = 0;
  uint32_t m_id = 0;
  int m_thumbImageIndex = 0;
  uint16_t m_properties = kNewItemProperties;  // CatalogItemProperty bits
  uint8_t m_kind = ITEM_KIND_FILE;
  uint8_t m_state = 0;  // CatalogItemState bits

 private:
  struct Extras;

  Extras& MutableExtras();
  void DropExtrasIfEmpty();

  // The digest bytes up to the end of the last kind stored, after one byte
  // holding how many there are.
  std::unique_ptr<uint8_t[]> m_digests;
  std::unique_ptr<Extras> m_extras;
};

using CatalogItemPtr = std::shared_ptr<CatalogItem>;

// A folder or archive item with its ordered children. Destroying a folder
// releases its subtree without recursion, so any depth is safe.
class CatalogFolder : public CatalogItem {
 public:
  CatalogFolder() { m_kind = ITEM_KIND_FOLDER; }
  ~CatalogFolder() override;

  void Accept(CatalogItemTraverser& traverser) override;
  // Walks the children in order, stopping after the child during which the
  // traverser's stop flag was set.
  virtual void AcceptChildren(CatalogItemTraverser& traverser);

  // Appends `item` (null is ignored), making this folder its parent and
  // giving it this folder's catalog and the id.
  void AddChild(CatalogItemPtr item, uint32_t id);
  // Appends `items` in order (moved from, nulls skipped), each keeping the
  // id it has; the list grows once, to fit (for readers that gather a
  // folder's children first).
  void AddChildren(std::span<CatalogItemPtr> items);
  void RemoveChild(uint32_t id);
  void ReplaceChild(CatalogItemPtr item, uint32_t id);
  // The first child folder of that name (archives only with
  // `includeArchives`, and never descended into); depth-first when
  // `recursive`, with archives left out below the first level.
  CatalogFolder* FindChildFolder(const std::wstring& name, bool recursive, bool includeArchives) const;

  const std::vector<CatalogItemPtr>& Children() const { return m_children; }
  std::vector<CatalogItemPtr>& MutableChildren() { return m_children; }

 private:
  std::vector<CatalogItemPtr> m_children;
};

using CatalogFolderPtr = std::shared_ptr<CatalogFolder>;

// The first item of the tree, `root` included, with that id.
CatalogItem* FindItemById(CatalogItem* root, uint32_t id);

// A deep copy of an item tree: values, extension records (shared) and ids;
// the copies point to `catalog`. Any depth is safe.
CatalogItemPtr CopyItemTree(const CatalogItem& root, Catalog* catalog);

// Base of every walk over an item tree. The walk itself is iterative (any
// depth is safe); a walk chooses how folders are entered through
// Descends(), and may keep depth or sums in EnterChildren/LeaveChildren.
class CatalogItemTraverser {
 public:
  virtual ~CatalogItemTraverser() = default;
  virtual void Visit(CatalogItem* item) = 0;
  // A folder is first visited as an item.
  virtual void VisitFolder(CatalogFolder* folder) { Visit(folder); }

  int m_stop = 0;
  int m_recursive = 0;

  // Runs the walk from `start`; the same as start->Accept(*this).
  void Walk(CatalogItem* start);
  // Runs the walk over the children of `folder` only.
  void WalkChildren(CatalogFolder* folder);

 protected:
  // How a walk goes into a folder after visiting it.
  enum class Descent {
    Base,            // unless stopped
    RecursiveAware,  // unless stopped, and only when recursive
    Counting,        // when recursive, whatever the stop flag
  };
  Descent m_descent = Descent::Base;

  virtual bool Descends(CatalogFolder* folder);
  virtual void EnterChildren(CatalogFolder*) {}
  virtual void LeaveChildren(CatalogFolder*) {}

 private:
  friend class WalkEngine;
};

class CatalogCategory;

// Base of every walk over the category tree: a visit descends into the
// children itself when the walk is recursive and not stopped.
class CatalogCategoryTraverser {
 public:
  virtual ~CatalogCategoryTraverser() = default;
  virtual void Visit(CatalogCategory* category) = 0;

  int m_stop = 0;
  int m_recursive = 0;
};

// Finds the first item with a wanted id.
class CatalogTrvFindItem : public CatalogItemTraverser {
 public:
  explicit CatalogTrvFindItem(uint32_t id) : m_id(id) { m_recursive = 1; }
  void Visit(CatalogItem* item) override;
  uint32_t m_id;
  CatalogItem* m_found = nullptr;
};

// Gives every folder the sum of its children's sizes; archives keep their
// own file size.
class CatalogTrvCalcFolderSize : public CatalogItemTraverser {
 public:
  CatalogTrvCalcFolderSize() { m_recursive = 1; }
  void Visit(CatalogItem*) override {}
  void VisitFolder(CatalogFolder*) override {}

 protected:
  bool Descends(CatalogFolder* folder) override;
  void LeaveChildren(CatalogFolder* folder) override;
};

}  // namespace hdx
