#include "Main/Prompter.h"

namespace hdx {
namespace {

// Stands in until the program installs its windows: nothing is shown and
// nothing is chosen, so no command goes ahead on an answer nobody gave.
class CancellingPrompter : public Prompter {
 public:
  MessageAnswer Message(const std::wstring&, const std::wstring&, MessageButtons buttons,
                        MessageIcon) override {
    switch (buttons) {
      case MessageButtons::Ok:
        return MessageAnswer::Ok;
      case MessageButtons::YesNo:
      case MessageButtons::YesNoDefaultNo:
        return MessageAnswer::No;
      case MessageButtons::OkCancel:
      case MessageButtons::YesNoCancel:
        break;
    }
    return MessageAnswer::Cancel;
  }
  bool InputText(const std::wstring&, bool, std::wstring*) override { return false; }
  int PopupMenu(const std::vector<PopupMenuEntry>&) override { return 0; }
  bool ChooseFile(const FileChooserRequest&, std::wstring*) override { return false; }
  bool ChooseFolder(const std::wstring&, const std::wstring&, std::wstring*) override { return false; }
  bool ChooseFont(LogFontW*) override { return false; }
  bool ChooseColour(COLORREF*) override { return false; }
};

CancellingPrompter g_cancelling;
Prompter* g_prompter = nullptr;

}  // namespace

Prompter& GetPrompter() { return g_prompter ? *g_prompter : g_cancelling; }

Prompter* SetPrompter(Prompter* prompter) {
  Prompter* previous = g_prompter;
  g_prompter = prompter;
  return previous;
}

}  // namespace hdx
