// Small helpers of the application that need the window system. UI thread
// only.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <cstddef>
#include <string>

class HDXDoc;
class wxImageList;
class wxWindow;

// Puts at most `length` characters of `text` on the clipboard as text;
// false when the clipboard cannot be had.
bool CopyTextToClipboard(size_t length, const std::wstring& text);

// Shows `text` in status pane `pane` of the frame holding `window`, when
// that frame has the main window's four panes.
void SetFrameStatusText(wxWindow* window, int pane, const std::wstring& text);

// The open document, when the program has a main window; null otherwise.
HDXDoc* FindActiveDoc();

// The theme's small folder icon, closed and open; invalid when the theme
// has none.
wxIcon GetFolderSmallIcon();
wxIcon GetOpenFolderSmallIcon();

// Adds `bitmap` to the list with magenta (255, 0, 255) as its transparent
// colour; false for an invalid bitmap or a failed add.
bool AddMaskedBitmap(wxImageList& list, const wxBitmap& bitmap);
