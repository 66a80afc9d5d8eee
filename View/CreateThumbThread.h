// The file list's thumbnail renderer: a worker that walks the shown items
// once, composes each item's cell picture in memory (the first stored
// thumbnail, else the type icon) and hands it to the list with its
// generation and slot. The list turns cells into bitmaps on the UI thread
// and drops those of an older generation.
//
// While a renderer runs, the UI thread changes neither the item vector it
// reads nor the items: every such path stops it first (Stop: cancel, then
// an unbounded wait, which never needs the UI thread). The renderer writes
// only ITEM_STATE_THUMB_RENDERED of the items; the list sets
// ITEM_STATE_THUMB_HELD and the slot when a cell arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "View/ThumbCell.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdx {

class CatalogItem;

// What the renderer reads and where its cells go. Called on the renderer's
// thread.
class ThumbRenderHost {
 public:
  virtual ~ThumbRenderHost() = default;
  // Copies the stored thumbnail at `offset` into a new temporary file, which
  // the renderer deletes.
  virtual bool GetThumbFile(uint32_t offset, std::wstring* path) = 0;
  // A finished cell; must not wait for the UI thread.
  virtual void ThumbReady(int generation, long row, int slot, RgbBuffer cell) = 0;
};

// The type icons of the shown items, looked up on the UI thread before the
// renderer starts (the icon theme belongs to that thread).
struct ThumbIcons {
  std::map<std::wstring, IconPixels> byExtension;  // ".jpg", "" for none
  IconPixels folder;
};
// The extension the icon of a name is looked up by: from the last dot, ""
// without one.
std::wstring IconExtensionOf(const std::wstring& name);

class CreateThumbThread : public fqx::FqxMfcThread {
 public:
  // `items` must stay unchanged until the renderer ends or is stopped.
  CreateThumbThread(ThumbRenderHost& host, const std::vector<CatalogItem*>& items, int generation, int width,
                    int height, const ThumbCellColors& colors, ThumbIcons icons);
  ~CreateThumbThread() override;

  uint32_t Run() override;
  // One walk over the items; true when it rendered every one.
  bool RenderPass();
  // Sets the cancel flag and waits for the thread to end.
  void Stop();

  int Generation() const { return m_generation; }
  int NextImage() const { return m_nextImage; }

  std::atomic<bool> m_cancel{false};

 private:
  ThumbRenderHost& m_host;
  const std::vector<CatalogItem*>& m_items;
  const int m_generation;
  const int m_width;
  const int m_height;
  const ThumbCellColors m_colors;
  const ThumbIcons m_icons;
  int m_nextImage = 0;
};

}  // namespace hdx
