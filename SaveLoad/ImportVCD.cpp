/*
 * Reads a line-per-node tree listing in two passes. Import splits each line into up to eight
 * values, finds the line's depth, and hangs a case, group, disc image or entry node under the
 * nearest node one level up, dropping malformed lines together with everything below them.
 * ImportVCD_Item::Traverse then walks that tree without recursion. It calls each node's Accept,
 * which double-dispatches to a Visit method, and then Enter and Leave. ImportVCD_CatalogBuilder
 * keeps a stack of open categories and a stack of open folders, and makes the categories, catalogs
 * and items that Import hands to the thread's results.
 */
#include "SaveLoad/ImportVCD.h"

#include <algorithm>

#include "Catalog/ListingDate.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

namespace {

// These are the name, size, update time, marker, create time, access time, CRC and comment; values
// past the eighth are not read.
constexpr size_t kValuesRead = 8;

void Trace(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_TRACE, line); }

ImportVCDTime ListingTime(std::wstring_view value) {
  ImportVCDTime time;
  time.present = ParseListingDate(&time.value, RemoveEnclosingQuotes(value));
  // A value that does not parse as a listing date is absent, with time 0.
  if (!time.present) time.value = 0;
  return time;
}

}  // namespace

ImportVCD_Item::~ImportVCD_Item() = default;

std::wstring ImportVCD_Item::GetPath() const {
  std::vector<const ImportVCD_Item*> chain;
  for (const ImportVCD_Item* p = this; p; p = p->m_parent) chain.push_back(p);
  std::wstring path;
  // The chain runs from this node up to the root and is joined top-down; an empty name adds no
  // separator, so the root's unset name leaves no leading '/'.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += L'/';
    path += (*it)->m_name;
  }
  return path;
}

bool ImportVCD_Item::Accept(ImportVCD_Traverser& visitor) { return visitor.VisitEntry(this); }
bool ImportVCD_Case::Accept(ImportVCD_Traverser& visitor) { return visitor.VisitCase(this); }
bool ImportVCD_Group::Accept(ImportVCD_Traverser& visitor) { return visitor.VisitGroup(this); }
bool ImportVCD_Image::Accept(ImportVCD_Traverser& visitor) { return visitor.VisitImage(this); }

bool ImportVCD_Item::Traverse(ImportVCD_Traverser& visitor) {
  // The starting node is entered but never accepted; if entering it fails, the walk counts as
  // finished.
  if (!visitor.Enter(this)) return true;
  struct Frame {
    ImportVCD_Item* node;
    size_t next;
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->m_children.size()) {
      ImportVCD_Item* done = top.node;
      stack.pop_back();
      // A false Leave or Accept stops the whole walk at once.
      if (!visitor.Leave(done)) return false;
      continue;
    }
    ImportVCD_Item* child = top.node->m_children[top.next++].get();
    if (!child->Accept(visitor)) return false;
    // Each child is visited before it is entered, so Visit can prepare what Enter needs, such as
    // an entry's folder or an image's catalog. Only children whose Enter returns true are pushed,
    // so only they are later left.
    if (visitor.Enter(child)) stack.push_back({child, 0});
  }
  return true;
}

bool ImportVCD_CatalogBuilder::Enter(ImportVCD_Item* node) {
  switch (node->Kind()) {
    case VCD_KIND_ENTRY:
      // An entry with no folder (a leaf, or one with nowhere to be filed) is not descended into
      // and gets no Leave.
      if (!node->m_folder) return false;
      m_folders.push_back(node->m_folder);
      break;
    case VCD_KIND_GROUP: {
      auto* group = static_cast<ImportVCD_Group*>(node);
      m_categoryStack.push_back(group->m_category);
      Trace(L"<Category name=" + group->m_name + L">");
      break;
    }
    case VCD_KIND_IMAGE: {
      auto* image = static_cast<ImportVCD_Image*>(node);
      // Each image starts a new folder stack at the root of the catalog that VisitImage has just
      // made for it.
      m_folders.clear();
      m_folders.push_back(image->m_catalog->GetRootFolder().get());
      Trace(L"<Image name=" + image->m_name + L">");
      break;
    }
    default:
      break;
  }
  return true;
}

bool ImportVCD_CatalogBuilder::Leave(ImportVCD_Item* node) {
  switch (node->Kind()) {
    case VCD_KIND_ENTRY:
      if (node->m_folder && !m_folders.empty()) m_folders.pop_back();
      break;
    case VCD_KIND_GROUP:
      if (!m_categoryStack.empty()) {
        Trace(L"</Category name=" + m_categoryStack.back()->m_name + L">");
        m_categoryStack.pop_back();
      }
      break;
    case VCD_KIND_IMAGE:
      Trace(L"</Image>");
      // Entries reached after an image closes, outside any other image, find no folder and are
      // skipped with their subtrees.
      m_folders.clear();
      break;
    default:
      break;
  }
  return true;
}

bool ImportVCD_CatalogBuilder::VisitGroup(ImportVCD_Group* node) {
  auto category = std::make_shared<CatalogCategory>();
  category->m_name = node->m_name;
  category->m_id = m_nextCategoryNumber++;
  m_categories.push_back(category);
  // A group outside every other group becomes a top-level category with no parent.
  if (!m_categoryStack.empty()) {
    m_categoryStack.back()->AddChild(category);
    Trace(L"AddCategory: " + m_categoryStack.back()->GetPath() + L" <- " + category->m_name);
  }
  node->m_category = category;
  return true;
}

bool ImportVCD_CatalogBuilder::VisitImage(ImportVCD_Image* node) {
  auto catalog = std::make_shared<Catalog>();
  catalog->m_name = node->m_name;
  platform::GetLocalTime(&catalog->m_time);
  // An image outside every group gets category id 0.
  catalog->m_categoryId = m_categoryStack.empty() ? 0 : m_categoryStack.back()->m_id;
  m_catalogs.push_back(catalog);
  node->m_catalog = catalog;
  return true;
}

bool ImportVCD_CatalogBuilder::VisitEntry(ImportVCD_Item* node) {
  CatalogItemPtr item;
  // Only nodes with children become folders; the raw pointer stored here is what Enter pushes as
  // the folder for those children.
  if (node->m_children.empty()) {
    item = std::make_shared<CatalogItem>();
  } else {
    auto folder = std::make_shared<CatalogFolder>();
    node->m_folder = folder.get();
    item = folder;
  }
  item->m_name = node->m_name;
  // A negative listed size becomes 0.
  item->m_size = static_cast<uint64_t>(std::max<int64_t>(0, node->m_size));
  item->m_properties = ITEM_PROP_NAME | ITEM_PROP_SIZE | ITEM_PROP_ATTRIBUTES;
  const struct {
    const ImportVCDTime& from;
    FILETIME CatalogItem::*to;
    uint32_t bit;
  } kTimes[] = {{node->m_createTime, &CatalogItem::m_createTime, ITEM_PROP_CREATE_TIME},
                {node->m_updateTime, &CatalogItem::m_updateTime, ITEM_PROP_UPDATE_TIME},
                {node->m_accessTime, &CatalogItem::m_accessTime, ITEM_PROP_ACCESS_TIME}};
  for (const auto& t : kTimes) {
    if (!t.from.present) continue;
    (*item).*(t.to) = t.from.value;
    item->m_properties |= t.bit;
  }
  // A CRC is kept only when it is empty or exactly eight characters; any other length leaves the
  // item's CRC unset.
  if (node->m_crc32.empty() || node->m_crc32.size() == 8) item->SetCrc32(node->m_crc32);
  if (!node->m_comment.empty()) {
    item->SetComment(node->m_comment);
    item->m_properties |= ITEM_PROP_COMMENT;
  }
  if (!m_folders.empty()) {
    AppendImportedItem(*m_folders.back(), std::move(item));
  } else {
    node->m_folder = nullptr;  // nowhere to file it: its subtree is skipped
  }
  return true;
}

ImportVCDName ParseVCDNameValue(std::wstring_view value) {
  ImportVCDName out;
  size_t quote = value.find(L'"');
  size_t plus = value.substr(0, quote).rfind(L'+');
  // The depth comes from the last '+' before the opening quote. At index 2 it is (2+2)/4 = 1, at 6
  // it is 2 and at 10 it is 3. No '+' leaves the depth at 0.
  if (plus != std::wstring_view::npos) out.depth = static_cast<int>(std::min<size_t>((plus + 2) / 4, INT32_MAX));
  // Without a quote, the whole value, '+' signs included, becomes the name.
  out.name = std::wstring(quote == std::wstring_view::npos ? value : RemoveEnclosingQuotes(value.substr(quote)));
  return out;
}

ImportStatus ImportVCDThread::Import(ImportInput& input) {
  m_root = std::make_shared<ImportVCD_Root>();
  std::vector<ImportVCD_Item*> stack;
  int droppedDepth = -1;  // lines deeper than a dropped line are dropped with it
  std::wstring line;
  while (input.ReadLine(&line)) {
    // A cancel stops reading, but the lines read so far are still built into catalogs.
    if (IsCancelRequested()) break;
    ReportProgress(input);

    std::vector<std::wstring> values;
    std::ptrdiff_t pos = 0;
    while (values.size() < kValuesRead) {
      std::wstring value = SplitQuotedField(line, L',', &pos);
      if (pos < 0) break;
      values.push_back(std::move(value));
    }
    // Blank lines are skipped and leave droppedDepth as it was.
    if (line.find_first_not_of(L" \t") == std::wstring::npos) continue;
    ImportVCDName head = ParseVCDNameValue(values[0]);
    if (head.depth > kMaxDepth) {
      ImportStatus status;
      status.fault = ImportFault::kFormat;
      status.line = input.LineNumber();
      status.detail = L"階層が深すぎます (1000 を超えています)。";
      return status;
    }
    // For example, dropping a depth-2 line sets droppedDepth to 2; the lines after it at depth 3
    // or 4 are dropped, and the next line at depth 2 or less clears it.
    if (droppedDepth >= 0 && head.depth > droppedDepth) {
      DropLine(input.LineNumber());
      continue;
    }
    droppedDepth = -1;
    // A line needs at least the name, size, update time and marker.
    if (values.size() < 4) {
      DropLine(input.LineNumber());
      droppedDepth = head.depth;
      continue;
    }
    auto fill = [&](ImportVCD_Item& node) {
      node.m_name = head.name;
      node.m_level = head.depth;
      node.m_size = ParseDecimal64(RemoveEnclosingQuotes(values[1]));
      node.m_updateTime = ListingTime(values[2]);
      if (values.size() > 4) node.m_createTime = ListingTime(values[4]);
      if (values.size() > 5) node.m_accessTime = ListingTime(values[5]);
      if (values.size() > 6) node.m_crc32 = RemoveEnclosingQuotes(values[6]);
      if (values.size() > 7) node.m_comment = RemoveEnclosingQuotes(values[7]);
    };
    std::wstring marker(RemoveEnclosingQuotes(values[3]));

    // A depth-0 line is a case hung on the root, and it restarts the stack.
    if (head.depth == 0) {
      auto node = std::make_shared<ImportVCD_Case>();
      fill(*node);
      node->m_parent = m_root.get();
      m_root->m_children.push_back(node);
      stack.assign(1, node.get());
      Trace(L"[Case] " + node->m_name);
      continue;
    }
    // The parent is the nearest node one level up; a line whose level has
    // no parent is dropped with every line below it.
    if (stack.empty() || stack.back()->m_level < head.depth - 1) {
      DropLine(input.LineNumber());
      droppedDepth = head.depth;
      continue;
    }
    while (stack.back()->m_level != head.depth - 1) stack.pop_back();
    ImportVCD_Item* parent = stack.back();
    std::shared_ptr<ImportVCD_Item> node;
    // An empty marker makes a group at any level; a marker under a case or group makes a disc
    // image; a marker anywhere deeper makes an entry.
    if (marker.empty()) {
      auto group = std::make_shared<ImportVCD_Group>();
      fill(*group);
      group->m_parentPath = parent->GetPath();
      group->m_parent = parent;
      Trace(L"[Group] " + group->m_name + L" (" + group->GetPath() + L")");
      node = group;
    } else if (parent->Kind() == VCD_KIND_CASE || parent->Kind() == VCD_KIND_GROUP) {
      auto image = std::make_shared<ImportVCD_Image>();
      fill(*image);
      image->m_marker = marker;
      node = image;
    } else {
      node = std::make_shared<ImportVCD_Item>();
      fill(*node);
    }
    node->m_parent = parent;
    parent->m_children.push_back(node);
    stack.push_back(node.get());
  }
  // A read failure discards the tree, so the second pass runs only over a fully read listing.
  if (!input.Status().ok()) return input.Status();

  ImportVCD_CatalogBuilder builder;
  m_root->Traverse(builder);
  for (CatalogPtr& catalog : builder.m_catalogs) m_importedCatalogs.push_back(std::move(catalog));
  for (CatalogCategoryPtr& category : builder.m_categories) m_createdCategories.push_back(std::move(category));
  // The next free category number is carried back, so later numbering continues after the
  // categories made here.
  m_nextCategoryNumber = builder.m_nextCategoryNumber;
  return {};
}

}  // namespace hdx
