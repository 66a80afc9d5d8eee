// Compacting the thumbnail store to what a document refers to: the walk
// over the document's items, around the store's record copy.
#pragma once

class CThumbDB;
class HDXDoc;

namespace hdx {

// Copies the records the items of `doc` (null: g_pCurrentDoc) refer to into
// a new store, in item order, and gives each item the new offsets. An
// offset whose record cannot be read is dropped, and an item left with none
// loses its thumbnail record; a failed write changes neither the store nor
// the items. True when done or when the store is closed. UI thread, while
// no worker touches the document.
bool RebuildThumbStore(CThumbDB& store, HDXDoc* doc);

}  // namespace hdx
