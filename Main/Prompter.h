// Everything that stops to ask the user goes through one Prompter: message
// boxes, the one-line text dialog, pop-up menus and the file, folder, font
// and colour choosers. The program installs the window implementation at
// start; tests install a scripted one and check what was asked.
//
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "Main/ColorSet.h"
#include "util/LogFont.h"

namespace hdx {

// YesNoDefaultNo: Yes and No with No the default, the answer Enter gives.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One entry of a pop-up menu. An entry without id, label and submenu is a
// separator; an entry with a submenu opens it and is never chosen itself.
struct PopupMenuEntry {
  int id = 0;  // above 0 for a command
  std::wstring label;
  bool checked = false;
  std::vector<PopupMenuEntry> submenu;
  bool enabled = true;  // a disabled command is shown greyed
  // A second column after the label (a TAB in a menu text would be read as
  // an accelerator, so the two travel apart).
  std::wstring detail{};
};
inline PopupMenuEntry MenuCommand(int id, std::wstring label, bool enabled = true) {
  PopupMenuEntry entry;
  entry.id = id;
  entry.label = std::move(label);
  entry.enabled = enabled;
  return entry;
}
inline PopupMenuEntry MenuSeparator() { return PopupMenuEntry(); }

struct FileChooserRequest {
  bool save = false;
  std::wstring title;
  std::wstring folder;    // where the chooser opens; empty: its own choice
  std::wstring fileName;  // proposed name
  // Pairs of a description and patterns, as "Text (*.txt)|*.txt|All|*".
  std::wstring filter;
  bool overwritePrompt = true;  // save: ask before replacing a file
};

class Prompter {
 public:
  virtual ~Prompter() = default;

  // The caption may be empty (the window shows the program's name).
  virtual MessageAnswer Message(const std::wstring& text, const std::wstring& caption,
                                MessageButtons buttons, MessageIcon icon) = 0;
  // The one-line text dialog with `caption`, starting with `*text`. True on
  // OK with the entered text in `*text`; false leaves `*text` alone.
  virtual bool InputText(const std::wstring& caption, bool password, std::wstring* text) = 0;
  // Shows the menu at the mouse pointer; the chosen command id, 0 for none.
  virtual int PopupMenu(const std::vector<PopupMenuEntry>& menu) = 0;
  // True with the chosen path (POSIX) in `*path`.
  virtual bool ChooseFile(const FileChooserRequest& request, std::wstring* path) = 0;
  virtual bool ChooseFolder(const std::wstring& title, const std::wstring& start,
                            std::wstring* path) = 0;
  // Start from and answer in the given record.
  virtual bool ChooseFont(LogFontW* font) = 0;
  virtual bool ChooseColour(COLORREF* colour) = 0;
};

// The installed prompter. Before one is installed, every question is
// answered as if the user had cancelled it (No where there is no Cancel).
Prompter& GetPrompter();
// Installs `prompter` (null: back to the cancelling one) and returns the
// previous one. The caller keeps ownership.
Prompter* SetPrompter(Prompter* prompter);

// Installs a prompter for the life of a scope.
class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter& prompter) : m_previous(SetPrompter(&prompter)) {}
  ~ScopedPrompter() { SetPrompter(m_previous); }
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* m_previous;
};

}  // namespace hdx
