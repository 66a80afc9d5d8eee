// Keeps chosen controls of a resizable dialog anchored to its right or
// bottom edge, or stretched with it, as the dialog grows beyond the size it
// had when the layout was captured. Below that size every control stays
// where it was placed. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

class wxWindow;

namespace fqx {

enum : uint32_t {
  kLayoutKeepLeft = 0x01,      // the default; the flag only records the choice
  kLayoutMoveRight = 0x04,     // keep the distance to the right edge
  kLayoutMoveDown = 0x08,      // keep the distance to the bottom edge
  kLayoutStretchRight = 0x10,  // the right edge follows the dialog's
  kLayoutStretchDown = 0x20,   // the bottom edge follows the dialog's
};

struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const LayoutRect&) const = default;
};

struct FqxMfcDialogLayoutEntry {
  int id = 0;
  uint32_t flags = 0;
  int left = 0;
  int top = 0;
  int toRight = 0;   // from the control's left edge to the initial client right edge
  int toBottom = 0;  // from its top edge to the initial client bottom edge
  LayoutRect rect;   // initial, in dialog client coordinates
};

// Where the control of `entry` goes in a client area of `width` x `height`
// when the captured client area was `initialWidth` x `initialHeight`.
LayoutRect MoveLayoutRect(const FqxMfcDialogLayoutEntry& entry, int initialWidth, int initialHeight,
                          int width, int height);

class FqxMfcDialogLayout {
 public:
  // Appends an entry (no duplicate test).
  void AddControl(int id, uint32_t flags);
  // Adds kLayoutKeepLeft or kLayoutMoveRight to the control's entry,
  // appending one when there is none; the stretches likewise.
  void SetHorizontalAnchor(int id, bool keepLeft);
  void StretchHorizontally(int id);
  void StretchVertically(int id);

  // Records the dialog's client area and every entry's control rectangle
  // (a missing control counts as empty), then follows the dialog's size
  // events. 0 when there are no entries, and nothing is followed then.
  int CaptureLayout(wxWindow* dialog);
  // Moves every control; with `redraw` the dialog is repainted at once.
  // Nothing happens before a capture.
  void OnSize(int width, int height, bool redraw);
  void MoveControl(const FqxMfcDialogLayoutEntry& entry, int width, int height);

  const std::vector<FqxMfcDialogLayoutEntry>& Entries() const { return m_entries; }
  bool IsActive() const { return m_active; }

 private:
  FqxMfcDialogLayoutEntry& EntryFor(int id);

  std::vector<FqxMfcDialogLayoutEntry> m_entries;
  LayoutRect m_initial;
  bool m_active = false;
  wxWindow* m_dialog = nullptr;
};

}  // namespace fqx
