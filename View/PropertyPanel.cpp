/*
 * Draws a window that shows a catalog's or item's label and value rows, beside thumbnails or a
 * large type icon, with a horizontal scroll bar of its own. OnDocumentEvent calls Reset and then
 * SetCatalogItem or SetCatalog, which fill the pictures, the icon index and the rows and then call
 * Render. Render measures the texts, hands them to LayOutProperties, keeps the layout, sets up the
 * bar and asks for a repaint, and OnPaint draws from that stored layout. m_relayout decides
 * whether a Render starts scrolling again from zero. Sizes and content changes leave it true,
 * while mouse moves and scrolling clear it just before rendering. Drawing, hit tests and copying
 * all use the stored layout, m_scroll and m_mouse.
 */
#include "View/PropertyPanel.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <unistd.h>

#include <algorithm>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Thumb/Image.h"
#include "Thumb/ThumbDB.h"
#include "View/CreateThumbThread.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/susie/fqx_image_functions.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "ui/ImageDrawing.h"
#include "ui/WxColours.h"
#include "View/AppHelpers.h"
#include "util/FontConvert.h"
#include "util/IconDB.h"

using namespace hdx;

namespace {

// Read at each paint, so new colours show at the next paint.
const ::ColorSet& Colors() { return GetSys().options.ColorSet; }

wxRect ToRect(const PixelRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

CPropertyPanelWnd::CPropertyPanelWnd(wxWindow* parent, HDXDoc* doc)
    : wxWindow(parent, kId, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), m_doc(doc) {
  // wxBG_STYLE_PAINT is what wxAutoBufferedPaintDC in OnPaint expects, and it stops a background
  // erase before each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // A scroll bar of its own along the bottom: the window's own one is an
  // overlay on this desktop, hidden until the pointer finds it.
  m_bar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  // Hidden until a relayout in Render finds the rows wider than the window.
  m_bar->Hide();
  m_font = FontFromLogFont(GetSys().options.FontPropertyPanel);
  // A font that cannot be made from the options falls back to the window's own.
  if (!m_font.IsOk()) m_font = GetFont();
  // Held in a scoped connection and disconnected in the destructor, so the signal cannot reach a
  // destroyed window.
  m_connection = GetPanelRegistry().DocumentEvent.connect(
      [this](int32_t code, void* payload) { OnDocumentEvent(code, payload); });
  Bind(wxEVT_PAINT, &CPropertyPanelWnd::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // A new size starts the layout over: the scroll returns to 0 and the bar is shown or hidden
    // again.
    m_relayout = true;
    Render();
    e.Skip();
  });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    m_mouse = e.GetPosition();
    // Cleared so the hover redraw keeps the current scroll and bar.
    m_relayout = false;
    Render();
  });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    m_mouse = wxPoint(-1, -1);
    Render();
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { CopyAt(e.GetPosition()); });
  Bind(wxEVT_CONTEXT_MENU, &CPropertyPanelWnd::OnContextMenu, this);
  // The wheel turns the rows sideways over the bar as well: the bar's own
  // handling would leave a wheel over the rows unheard.
  Bind(wxEVT_MOUSEWHEEL, &CPropertyPanelWnd::OnWheel, this);
  // Also bound on the bar, so a wheel over the bar scrolls the content through OnWheel.
  m_bar->Bind(wxEVT_MOUSEWHEEL, &CPropertyPanelWnd::OnWheel, this);
  m_bar->Bind(wxEVT_SCROLL_TOP, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_BOTTOM, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_LINEUP, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_LINEDOWN, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_PAGEUP, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_PAGEDOWN, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_THUMBTRACK, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_THUMBRELEASE, &CPropertyPanelWnd::OnScroll, this);
  m_bar->Bind(wxEVT_SCROLL_CHANGED, &CPropertyPanelWnd::OnScroll, this);
}

CPropertyPanelWnd::~CPropertyPanelWnd() {
  m_connection.disconnect();
  // Reset deletes the temporary thumbnail files, so they do not outlive the window.
  Reset();
}

// Deletes every temporary thumbnail file and clears all shown content; m_relayout is set so the
// next Render starts from scroll 0.
void CPropertyPanelWnd::Reset() {
  for (const std::wstring& path : m_thumbFiles) {
    // unlink returns 0 on success; the path is first converted to the OS encoding.
    if (::unlink(platform::EncodeOsName(path).c_str()) == 0) {
      LibraryLogLine(LOG_CHANNEL_TRACE,
                     fqx::FormatString(L"CProperyPanelWnd.SetCatalogItem: delete thumb file. '%s'", path.c_str()));
    } else {
      LibraryLogLine(LOG_CHANNEL_ERROR, fqx::FormatString(
                                            L"CProperyPanelWnd.SetCatalogItem: delete thumb file failed. '%s'",
                                            path.c_str()));
    }
  }
  m_thumbFiles.clear();
  m_pictures.clear();
  m_rows.clear();
  m_layout = PropertyLayout();
  m_iconIndex = -1;
  m_scroll = 0;
  m_relayout = true;
}

void CPropertyPanelWnd::SetCatalogItem(const CatalogItem* item) {
  Reset();
  // A null item leaves the panel empty.
  if (!item) {
    Render();
    return;
  }
  if (const auto thumbs = std::dynamic_pointer_cast<CatalogExtensionThumb>(item->FindExtension(L"Thumbnail"))) {
    // Each stored offset gives one picture slot; a slot keeps an invalid bitmap when no file could
    // be obtained or the JPEG did not decode.
    for (uint32_t offset : thumbs->m_offsets) {
      std::wstring path;
      wxBitmap bitmap;
      if (GetThumbDB().GetThumbFile(offset, &path)) {
        LibraryLogLine(LOG_CHANNEL_TRACE,
                       fqx::FormatString(L"CProperyPanelWnd.SetCatalogItem: create thumb file. '%s'", path.c_str()));
        Image image;
        if (image.Load(path, fqx::kImageTypeJpeg)) bitmap = wxBitmap(ToWxImage(image));
        // The file is recorded for deletion even when it fails to decode.
        m_thumbFiles.push_back(path);
      }
      m_pictures.push_back(bitmap);
    }
  }
  // The icon is used only when there are no slots at all; slots whose pictures all failed still
  // suppress it.
  if (m_pictures.empty()) {
    CIconDB& icons = GetIconDB();
    icons.AttachSystemImageLists();
    if (item->m_kind == ITEM_KIND_FOLDER) {
      // -1 means no icon is drawn.
      m_iconIndex = icons.PrepareFolderIcon() ? icons.GetLargeFolderIndex() : -1;
    } else {
      m_iconIndex = icons.GetIconIndex(IconExtensionOf(item->GetName()));
    }
  }
  m_rows = ItemPropertyRows(*item);
  Render();
}

void CPropertyPanelWnd::SetCatalog(const Catalog* catalog) {
  Reset();
  if (catalog) m_rows = CatalogPropertyRows(*catalog, m_doc);
  Render();
}

void CPropertyPanelWnd::OnDocumentEvent(int32_t code, void* payload) {
  switch (code) {
    case DOCUMENT_EVENT_NEW:
    case DOCUMENT_EVENT_OPENED:
    case DOCUMENT_EVENT_CLOSED:
      Reset();
      Render();
      break;
    case DOCUMENT_EVENT_FOLDER_SELECTED: {
      Reset();
      // With no document there is no catalog, and the panel stays empty.
      Catalog* catalog = m_doc ? m_doc->FindCatalogById(GetSys().currentCatalogId) : nullptr;
      if (!catalog) {
        Render();
        break;
      }
      const uint32_t folderId = GetSys().currentFolderId;
      CatalogItem* folder =
          folderId != 0 && catalog->GetRootFolder() ? FindItemById(catalog->GetRootFolder().get(), folderId) : nullptr;
      if (folder) SetCatalogItem(folder);
      else SetCatalog(catalog);
      break;
    }
    // A null payload clears the panel through SetCatalogItem.
    case DOCUMENT_EVENT_ITEM_SELECTED: SetCatalogItem(static_cast<const CatalogItem*>(payload)); break;
    default: break;
  }
}

void CPropertyPanelWnd::ApplySettings() {
  const wxFont font = FontFromLogFont(GetSys().options.FontPropertyPanel);
  // An invalid font from the options keeps the current one.
  if (font.IsOk()) m_font = font;
  m_relayout = true;
  Render();
}

void CPropertyPanelWnd::Render() {
  wxClientDC measure(this);
  measure.SetFont(m_font);
  const wxSize client = GetClientSize();
  const int barHeight = m_bar->GetBestSize().y;
  PropertyLayoutInput in;
  in.clientWidth = client.x;
  // While the bar is already shown and scroll is kept, the rows' area excludes the bar. A relayout
  // first measures with the full height to decide whether a bar is needed at all.
  in.clientHeight = m_bar->IsShown() && !m_relayout ? client.y - barHeight : client.y;
  for (const wxBitmap& b : m_pictures) in.pictures.push_back(b.IsOk() ? std::pair{b.GetWidth(), b.GetHeight()}
                                                                        : std::pair{0, 0});
  in.icon = m_pictures.empty() && m_iconIndex >= 0;
  int heightOfText = 0, descent = 0, leading = 0;
  measure.GetTextExtent(L"Ag", nullptr, &heightOfText, &descent, &leading);
  // For example, a text height of 15 with leading 0 gives rows 19 pixels high.
  in.rowHeight = heightOfText + leading + 4;
  // Kept as the wheel's step.
  m_rowHeight = in.rowHeight;
  for (const PropertyRow& row : m_rows) {
    in.textWidths.push_back({measure.GetTextExtent(row.first).x, measure.GetTextExtent(row.second).x});
  }
  m_layout = LayOutProperties(in);
  if (m_relayout) {
    m_scroll = 0;
    // The second pass with the bar's height removed can fit fewer rows per column and so come out
    // wider; the bar is sized from that pass.
    if (m_layout.scroll) {
      // The bar takes its height from the rows' area.
      in.clientHeight = client.y - barHeight;
      m_layout = LayOutProperties(in);
      m_bar->SetSize(0, client.y - barHeight, client.x, barHeight);
      // One scroll unit per pixel: the thumb and page are the client width and the range is the
      // content width. For example, a 300-pixel client and 500 pixels of content allow positions 0
      // to 200.
      m_bar->SetScrollbar(0, client.x, m_layout.contentWidth, client.x);
      m_bar->Show();
    } else {
      m_bar->Hide();
    }
  }
  // Set back after every render, so only callers that clear it just before calling keep their
  // scroll position.
  m_relayout = true;
  Refresh(false);
}

void CPropertyPanelWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawContent(dc);
}

void CPropertyPanelWnd::DrawContent(wxDC& dc) {
  const ::ColorSet& colors = Colors();
  const wxSize client = GetClientSize();
  dc.SetBackground(wxBrush(ToWxColour(colors[COLOR_SET_BASE].back)));
  dc.Clear();
  // The origin is shifted by the scroll so layout coordinates draw scrolled; the pointer is moved
  // into the same coordinates on the next line.
  dc.SetDeviceOrigin(-m_scroll, 0);
  const wxPoint mouse(m_mouse.x + m_scroll, m_mouse.y);
  for (size_t i = 0; i < m_layout.pictures.size() && i < m_pictures.size(); ++i) {
    const PropertyLayout::Picture& p = m_layout.pictures[i];
    // A slot that did not decode leaves its box blank.
    if (!m_pictures[i].IsOk()) continue;
    // Rescaled at each paint to the fitted size; the floor of 1 avoids a zero-size scale.
    const wxImage scaled = m_pictures[i].ConvertToImage().Scale(std::max(1, p.picture.width),
                                                                 std::max(1, p.picture.height), wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(scaled), p.picture.x, p.picture.y, false);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(ToRect(p.picture));
    if (p.hit.Contains(mouse.x, mouse.y)) {
      dc.SetPen(wxPen(ToWxColour(colors[COLOR_SET_PROP_BORDER].text)));
      dc.DrawRectangle(ToRect(p.hit));
    }
  }
  // The width is above 0 only when the layout placed an icon.
  if (m_layout.iconSquare.width > 0) {
    dc.SetBrush(wxBrush(ToWxColour(colors[COLOR_SET_THUMB].back)));
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(ToRect(m_layout.iconSquare));
    if (wxImageList* large = GetIconDB().GetLargeImageList()) {
      if (m_iconIndex >= 0 && m_iconIndex < large->GetImageCount()) {
        const PixelRect& sq = m_layout.iconSquare;
        // Centred as a 32-pixel image; for example, a 64-pixel square at x 4 draws the icon at x
        // 20.
        large->Draw(m_iconIndex, dc, sq.x + (sq.width - 32) / 2, sq.y + (sq.height - 32) / 2,
                    wxIMAGELIST_DRAW_TRANSPARENT);
      }
    }
  }
  dc.SetFont(m_font);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (size_t i = 0; i < m_layout.rows.size() && i < m_rows.size(); ++i) {
    const PropertyLayout::Row& r = m_layout.rows[i];
    dc.SetPen(wxPen(ToWxColour(colors[COLOR_SET_PROP_BORDER].back)));
    dc.SetBrush(wxBrush(ToWxColour(colors[COLOR_SET_PROP_HEAD].back)));
    dc.DrawRectangle(ToRect(r.label));
    dc.SetBrush(wxBrush(ToWxColour(colors[COLOR_SET_PROP_VALUE].back)));
    dc.DrawRectangle(ToRect(r.value));
    dc.SetTextForeground(ToWxColour(colors[COLOR_SET_PROP_HEAD].text));
    dc.DrawText(m_rows[i].first, r.label.x + 8, r.label.y + 2);
    dc.SetTextForeground(ToWxColour(colors[COLOR_SET_PROP_VALUE].text));
    dc.DrawText(m_rows[i].second, r.value.x + 8, r.value.y + 2);
    if (r.hit.Contains(mouse.x, mouse.y)) {
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.SetPen(wxPen(ToWxColour(colors[COLOR_SET_PROP_BORDER].text)));
      dc.DrawRectangle(ToRect(r.hit));
    }
  }
  // Reset so the grey frame is drawn at the window's edges, not scrolled with the content.
  dc.SetDeviceOrigin(0, 0);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(wxColour(128, 128, 128)));
  dc.DrawRectangle(0, 0, client.x, client.y);
}

// The bar moves itself (a pixel per arrow step, a page per page step);
// the content follows where it stands.
void CPropertyPanelWnd::OnScroll(wxScrollEvent&) { ScrollTo(m_bar->GetThumbPosition()); }

// The panel scrolls only sideways, so every wheel does: down and right go on
// through the rows, up and left back. A notch moves as many rows' height as
// the desktop scrolls lines; a finer wheel moves its share of that.
void CPropertyPanelWnd::OnWheel(wxMouseEvent& e) {
  // Does nothing while the content fits, which is when the bar is hidden; a non-positive delta
  // would also make the division below meaningless.
  if (!m_bar->IsShown() || e.GetWheelDelta() <= 0) return;
  // A vertical wheel's rotation is negated, so turning it down, which gives a negative rotation,
  // moves forward.
  const int turn = e.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? e.GetWheelRotation() : -e.GetWheelRotation();
  const int step = std::max(1, e.GetLinesPerAction()) * m_rowHeight;
  // For example, a rotation of -120 with delta 120, 3 lines per action and 19-pixel rows gives a
  // turn of 120, a step of 57 and a move of 57 pixels. A 30-unit turn moves 14 pixels. The 64-bit
  // product keeps large values from overflowing.
  const int move = static_cast<int>(static_cast<int64_t>(turn) * step / e.GetWheelDelta());
  if (move != 0) ScrollTo(m_scroll + move);
}

void CPropertyPanelWnd::ScrollTo(int position) {
  const int page = m_bar->GetThumbSize();
  const int range = m_bar->GetRange();
  // Clamped to 0 through range minus page; for example, range 500 and page 300 allow 0 to 200.
  m_scroll = std::clamp(position, 0, std::max(0, range - page));
  if (m_bar->GetThumbPosition() != m_scroll) m_bar->SetThumbPosition(m_scroll);
  // Cleared so this Render keeps the new position instead of returning to 0.
  m_relayout = false;
  Render();
}

bool CPropertyPanelWnd::CopyAt(const wxPoint& point) {
  // The point is moved into content coordinates; pictures are tested before rows.
  const int x = point.x + m_scroll, y = point.y;
  for (size_t i = 0; i < m_layout.pictures.size() && i < m_pictures.size(); ++i) {
    if (m_layout.pictures[i].hit.width > 0 && m_layout.pictures[i].hit.Contains(x, y) && m_pictures[i].IsOk()) {
      // If the clipboard cannot be opened, nothing is copied and false is returned.
      if (!wxTheClipboard->Open()) return false;
      wxTheClipboard->SetData(new wxBitmapDataObject(m_pictures[i]));
      wxTheClipboard->Close();
      return true;
    }
  }
  for (size_t i = 0; i < m_layout.rows.size() && i < m_rows.size(); ++i) {
    if (m_layout.rows[i].hit.Contains(x, y)) {
      const std::wstring& value = m_rows[i].second;
      // Only the value text is copied, not the label.
      return CopyTextToClipboard(value.size(), value);
    }
  }
  return false;
}

void CPropertyPanelWnd::OnContextMenu(wxContextMenuEvent& e) {
  // A menu opened from the keyboard has no position, so the last pointer position is used; after
  // the pointer leaves the window that position is (-1, -1), which hits nothing.
  const wxPoint point = e.GetPosition() == wxDefaultPosition ? m_mouse : ScreenToClient(e.GetPosition());
  if (GetPrompter().PopupMenu({MenuCommand(1, L"Copy")}) == 1) CopyAt(point);
}

CPropertyPanel::CPropertyPanel(wxWindow* parent, HDXDoc* doc) : wxPanel(parent, wxID_ANY) {
  m_wnd = new CPropertyPanelWnd(this, doc);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_wnd, 1, wxEXPAND);
  SetSizer(sizer);
}

fqx::MsgResult CPropertyPanel::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  // Every message returns 0; only the settings change is acted on.
  if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED)) m_wnd->ApplySettings();
  return 0;
}
