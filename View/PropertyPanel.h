// The property panel: label and value cells of the catalog or folder the
// catalog tree made current, or of the item under the file list's focused
// row, with the item's thumbnails (every frame) or its large type icon. It
// follows the DocumentEvent signal only and never changes the model. A
// click copies the value or the picture under the pointer; the context
// menu offers the same as "Copy".
//
// The thumbnails are copied out of the store into temporary files that live
// exactly as long as the content shown; every reset deletes them.
//
// UI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <boost/signals2/connection.hpp>
#include <string>
#include <vector>

#include "View/PropertyPanelModel.h"
#include "libfqx/thread/fqx_message_target.h"

class HDXDoc;
class wxScrollBar;
class wxScrollEvent;

namespace hdx {
class Catalog;
class CatalogItem;
}  // namespace hdx

class CPropertyPanelWnd : public wxWindow {
 public:
  static constexpr int kId = 4096;
  // `doc` is the document whose current catalog a folder selection shows.
  CPropertyPanelWnd(wxWindow* parent, HDXDoc* doc);
  ~CPropertyPanelWnd() override;

  void SetCatalogItem(const hdx::CatalogItem* item);
  void SetCatalog(const hdx::Catalog* catalog);
  void Reset();
  void Render();
  void OnDocumentEvent(int32_t code, void* payload);
  void ApplySettings();

  const std::vector<hdx::PropertyRow>& Rows() const { return m_rows; }
  const std::vector<std::wstring>& ThumbFiles() const { return m_thumbFiles; }
  size_t PictureCount() const { return m_pictures.size(); }
  int IconIndex() const { return m_iconIndex; }
  const hdx::PropertyLayout& RowLayout() const { return m_layout; }
  int ScrollPosition() const { return m_scroll; }
  // Shown while the rows are wider than the window.
  wxScrollBar* ScrollBar() const { return m_bar; }
  // Copies what lies under a point of the window (as a left click does);
  // false for nothing.
  bool CopyAt(const wxPoint& point);

 private:
  void OnPaint(wxPaintEvent& e);
  void OnScroll(wxScrollEvent& e);
  void OnWheel(wxMouseEvent& e);
  void ScrollTo(int position);
  void OnContextMenu(wxContextMenuEvent& e);
  void DrawContent(wxDC& dc);

  HDXDoc* m_doc;
  wxScrollBar* m_bar = nullptr;
  wxFont m_font;
  bool m_relayout = true;
  int m_scroll = 0;
  int m_rowHeight = 1;  // of the last layout: the wheel's step
  std::vector<wxBitmap> m_pictures;  // invalid for a slot that did not decode
  int m_iconIndex = -1;
  std::vector<std::wstring> m_thumbFiles;
  std::vector<hdx::PropertyRow> m_rows;
  hdx::PropertyLayout m_layout;
  wxPoint m_mouse{-1, -1};
  boost::signals2::scoped_connection m_connection;
};

// The dockable bar around the window; forwards the settings message.
class CPropertyPanel : public wxPanel, public fqx::MessageTarget {
 public:
  CPropertyPanel(wxWindow* parent, HDXDoc* doc);
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;
  CPropertyPanelWnd* Window() const { return m_wnd; }

 private:
  CPropertyPanelWnd* m_wnd;
};
