/*
 * Runs the renderer loop: Run repeats RenderPass until a pass renders every item, every item
 * carries ITEM_STATE_THUMB_RENDERED, or a cancel is asked. Each pass skips marked items, composes
 * a cell from the first stored thumbnail through the host's temporary copy, or from the folder or
 * extension icon, marks the item and hands the cell to ThumbReady. Slot numbers count only the
 * cells actually handed over.
 */
#include "View/CreateThumbThread.h"

#include <unistd.h>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "platform/codepage.h"

namespace hdx {

std::wstring IconExtensionOf(const std::wstring& name) {
  // The extension starts at the last dot: "a.b.jpg" gives ".jpg", "README" gives "", and
  // ".profile" gives the whole name.
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

CreateThumbThread::CreateThumbThread(ThumbRenderHost& host, const std::vector<CatalogItem*>& items, int generation,
                                     int width, int height, const ThumbCellColors& colors, ThumbIcons icons)
    : m_host(host),
      m_items(items),
      m_generation(generation),
      m_width(width),
      m_height(height),
      m_colors(colors),
      m_icons(std::move(icons)) {}

// Stopping in the destructor keeps the thread from running after the references it holds are gone.
CreateThumbThread::~CreateThumbThread() { Stop(); }

void CreateThumbThread::Stop() {
  // The flag is set before the wait, so a running pass sees it at its next item.
  m_cancel = true;
  StopAndWait();
}

uint32_t CreateThumbThread::Run() {
  while (!m_cancel && !IsCancelRequested()) {
    if (RenderPass()) break;
    // A pass that skipped items only because they were done ends the work.
    bool allDone = true;
    for (const CatalogItem* item : m_items) {
      if (!(item->m_state & ITEM_STATE_THUMB_RENDERED)) allDone = false;
    }
    if (allDone) break;
  }
  return 0;
}

bool CreateThumbThread::RenderPass() {
  const size_t n = m_items.size();
  size_t rendered = 0;
  for (size_t i = 0; i < n; ++i) {
    if (m_cancel || IsCancelRequested()) break;
    CatalogItem* item = m_items[i];
    // A marked item is skipped without being counted, so any pass that meets one returns false and
    // Run's all-done check decides whether to stop.
    if (item->m_state & ITEM_STATE_THUMB_RENDERED) continue;
    RgbBuffer cell;
    bool picture = false;
    const auto ext = std::dynamic_pointer_cast<CatalogExtensionThumb>(item->FindExtension(L"Thumbnail"));
    if (ext) {
      std::wstring path;
      // Only the first offset is tried; when the copy fails no cell is sent, yet the item is still
      // marked below, so it is not tried again.
      if (!ext->m_offsets.empty() && m_host.GetThumbFile(ext->m_offsets.front(), &path)) {
        ComposeJpegCell(&cell, m_width, m_height, m_colors, path);
        picture = true;
      }
      // The copy is ours whether or not it decoded.
      if (!path.empty()) ::unlink(platform::EncodeOsName(path).c_str());
    } else {
      const IconPixels* icon = nullptr;
      if (item->m_kind == ITEM_KIND_FOLDER) {
        icon = &m_icons.folder;
      } else {
        const auto it = m_icons.byExtension.find(IconExtensionOf(item->GetName()));
        if (it != m_icons.byExtension.end()) icon = &it->second;
      }
      // An unknown extension is drawn with an empty IconPixels, so every item without a thumbnail
      // extension still gets a cell.
      ComposeIconCell(&cell, m_width, m_height, m_colors, icon ? *icon : IconPixels{});
      picture = true;
    }
    // Marking before delivery means a later pass never renders the item twice.
    item->m_state |= ITEM_STATE_THUMB_RENDERED;
    ++rendered;
    if (picture) {
      // Row is the index in m_items and slot counts delivered cells only, so rows 0, 2, 3 with row
      // 1 failing get slots 0, 1, 2.
      m_host.ThumbReady(m_generation, static_cast<long>(i), m_nextImage, std::move(cell));
      ++m_nextImage;
    }
  }
  return rendered == n;
}

}  // namespace hdx
