// The import of Virtual CD-ROM Case's tree listing: one node per line, its
// depth marked by the position of "+", with the name and up to seven more
// values. The first pass builds a tree of listing nodes (cases, groups,
// disc images, entries); the second walks it, making a category for every
// group, a catalog for every disc image and an item for every entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "SaveLoad/ImportThread.h"

namespace hdx {

class ImportVCD_Traverser;

// Node kinds, as the listing's reader numbers them.
enum ImportVCDKind : int {
  VCD_KIND_ENTRY = 1,
  VCD_KIND_CASE = 3,
  VCD_KIND_GROUP = 4,
  VCD_KIND_IMAGE = 5,
  VCD_KIND_ROOT = 6,
};

// A time of the listing with its presence.
struct ImportVCDTime {
  platform::FILETIME value = 0;
  bool present = false;
};

// An entry (a file or folder inside a disc image), and the base of the
// other nodes. Children are owned; the parent is a back pointer.
class ImportVCD_Item {
 public:
  virtual ~ImportVCD_Item();
  virtual int Kind() const { return VCD_KIND_ENTRY; }
  // The parent's path, "/" when it is not empty, then the name.
  std::wstring GetPath() const;
  virtual bool Accept(ImportVCD_Traverser& visitor);
  // Enter, the children (each accepted, then traversed), leave; a subtree
  // whose enter says false is skipped. Not recursive.
  bool Traverse(ImportVCD_Traverser& visitor);

  std::wstring m_name;
  std::wstring m_parentPath;
  int64_t m_size = 0;
  ImportVCDTime m_createTime;
  ImportVCDTime m_updateTime;
  ImportVCDTime m_accessTime;
  std::wstring m_crc32;
  std::wstring m_comment;
  ImportVCD_Item* m_parent = nullptr;
  std::vector<std::shared_ptr<ImportVCD_Item>> m_children;
  int m_level = 0;
  CatalogFolder* m_folder = nullptr;  // the builder's folder for an entry with children
};

class ImportVCD_Case : public ImportVCD_Item {
 public:
  int Kind() const override { return VCD_KIND_CASE; }
  bool Accept(ImportVCD_Traverser& visitor) override;
};

class ImportVCD_Group : public ImportVCD_Item {
 public:
  int Kind() const override { return VCD_KIND_GROUP; }
  bool Accept(ImportVCD_Traverser& visitor) override;
  CatalogCategoryPtr m_category;
};

class ImportVCD_Image : public ImportVCD_Item {
 public:
  int Kind() const override { return VCD_KIND_IMAGE; }
  bool Accept(ImportVCD_Traverser& visitor) override;
  std::wstring m_marker;
  CatalogPtr m_catalog;
};

class ImportVCD_Root : public ImportVCD_Item {
 public:
  int Kind() const override { return VCD_KIND_ROOT; }
};

class ImportVCD_Traverser {
 public:
  virtual ~ImportVCD_Traverser() = default;
  virtual bool VisitImage(ImportVCD_Image* node) = 0;
  virtual bool VisitUnused(ImportVCD_Item*) { return true; }
  virtual bool VisitGroup(ImportVCD_Group* node) = 0;
  virtual bool VisitCase(ImportVCD_Case* node) = 0;
  virtual bool VisitEntry(ImportVCD_Item* node) = 0;
  virtual bool Leave(ImportVCD_Item* node) = 0;
  virtual bool Enter(ImportVCD_Item* node) = 0;
};

// Makes the categories, catalogs and items of a listing tree.
class ImportVCD_CatalogBuilder : public ImportVCD_Traverser {
 public:
  bool VisitImage(ImportVCD_Image* node) override;
  bool VisitGroup(ImportVCD_Group* node) override;
  bool VisitCase(ImportVCD_Case*) override { return true; }
  bool VisitEntry(ImportVCD_Item* node) override;
  bool Leave(ImportVCD_Item* node) override;
  bool Enter(ImportVCD_Item* node) override;

  std::vector<CatalogPtr> m_catalogs;
  std::vector<CatalogCategoryPtr> m_categories;
  std::vector<CatalogFolder*> m_folders;
  std::vector<CatalogCategoryPtr> m_categoryStack;
  uint32_t m_nextCategoryNumber = 1;
};

// The depth the "+" of value 1 marks, and the name after it.
struct ImportVCDName {
  int depth = 0;
  std::wstring name;
};
ImportVCDName ParseVCDNameValue(std::wstring_view value);

class ImportVCDThread : public ImportThread {
 public:
  // Deeper listings are refused: nothing of that depth is sane, and the
  // node tree is torn down recursively.
  static constexpr int kMaxDepth = 1000;

  ImportVCDThread(const ImportOwner& owner, HDXDoc* document, std::wstring path)
      : ImportThread(owner, document, std::move(path)) {}
  ~ImportVCDThread() override { StopAndWait(); }

  std::shared_ptr<ImportVCD_Root> m_root;

 protected:
  ImportStatus Import(ImportInput& input) override;
};

}  // namespace hdx
