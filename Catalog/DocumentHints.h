// What the document tells its views and panels when it changes.
#pragma once

#include <cstdint>
#include <string>

namespace hdx {

// View update hints.
enum UpdateHint : int {
  UPDATE_HINT_NONE = 0,
  UPDATE_HINT_SEL_FOLDER = 4,
  UPDATE_HINT_CREATE_CATALOG = 6,
  UPDATE_HINT_DELETE_CATALOG = 7,
  UPDATE_HINT_UPDATE_CATALOG = 8,
  UPDATE_HINT_MODIFY_CATALOG = 9,
  UPDATE_HINT_SEL_CATALOGS = 10,
  UPDATE_HINT_SEL_CATALOG = 11,
  UPDATE_HINT_SEL_CATEGORY = 12,
  UPDATE_HINT_SEL_TAG = 14,
  UPDATE_HINT_CLEAR = 17,
  UPDATE_HINT_UPDATE_TAGS = 19,
  UPDATE_HINT_FOCUS_CATALOG = 20,
  UPDATE_HINT_UPDATE_CATALOGS = 21,
};

// Codes of the DocumentEvent signal.
enum DocumentEventCode : int32_t {
  DOCUMENT_EVENT_NEW = 1,
  DOCUMENT_EVENT_OPENED = 2,
  DOCUMENT_EVENT_CLOSED = 3,
  DOCUMENT_EVENT_FOLDER_SELECTED = 4,
  DOCUMENT_EVENT_ITEM_SELECTED = 5,
};

// Payload of the create and delete hints and of the added and removed
// panel messages.
struct CatalogRecord {
  uint32_t catalogId = 0;
  uint32_t categoryId = 0;
};

// Payload of UPDATE_HINT_MODIFY_CATALOG.
struct CatalogModifyHint {
  uint32_t catalogId = 0;
  uint32_t oldCategoryId = 0;
  uint32_t newCategoryId = 0;
  std::wstring oldName, newName;
  std::wstring oldComment, newComment;
};

}  // namespace hdx
