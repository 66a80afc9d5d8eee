// A Prompter that answers from a script and records every question, so a
// test says what the user answers and then checks what was asked. A
// question without a scripted answer, or of another kind than the next
// answer, fails the test and is answered as cancelled.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Main/Prompter.h"
#include "platform/codepage.h"

namespace hdxtest {

// Queues answers in m_answers and records questions in m_asked; each override records first, then
// takes the front answer only if its kind matches.
class ScriptedPrompter : public hdx::Prompter {
 public:
  enum class Kind { Message, InputText, PopupMenu, ChooseFile, ChooseFolder, ChooseFont, ChooseColour };

  struct Asked {
    Kind kind;
    std::wstring text;  // message text, or the text an input dialog started with
    std::wstring caption;
    hdx::MessageButtons buttons = hdx::MessageButtons::Ok;
    hdx::MessageIcon icon = hdx::MessageIcon::None;
    bool password = false;
    std::vector<hdx::PopupMenuEntry> menu;
  };

  // The answers, in the order the questions will come.
  void AnswerMessage(hdx::MessageAnswer answer) { Push(Kind::Message, true, {}, 0, answer); }
  // An answer's text is the input text or, for ChooseFile and ChooseFolder, the chosen path.
  void AnswerText(std::wstring text) { Push(Kind::InputText, true, std::move(text)); }
  void CancelText() { Push(Kind::InputText, false); }
  void AnswerMenu(int id) { Push(Kind::PopupMenu, true, {}, id); }
  void AnswerFile(std::wstring path) { Push(Kind::ChooseFile, true, std::move(path)); }
  void AnswerFolder(std::wstring path) { Push(Kind::ChooseFolder, true, std::move(path)); }
  // Push has no font parameter, so the font goes onto the answer just queued.
  void AnswerFont(const LogFontW& font) {
    Push(Kind::ChooseFont, true);
    m_answers.back().font = font;
  }
  // The colour travels through Answer::number as an int and is cast back in ChooseColour.
  void AnswerColour(COLORREF colour) { Push(Kind::ChooseColour, true, {}, static_cast<int>(colour)); }
  // Queues a refusal: ok is false, so the matching question returns false or 0, and a cancelled
  // Message answers Cancel, the default of Answer::message.
  void Cancel(Kind kind) { Push(kind, false); }

  const std::vector<Asked>& asked() const { return m_asked; }
  // False while any scripted answer has not been taken.
  bool AllAnswered() const { return m_answers.empty(); }

  hdx::MessageAnswer Message(const std::wstring& text, const std::wstring& caption,
                             hdx::MessageButtons buttons, hdx::MessageIcon icon) override {
    Asked a{Kind::Message, text, caption, buttons, icon, false, {}};
    m_asked.push_back(a);
    Answer answer;
    if (!Take(Kind::Message, &answer)) {
      // Without an answer, Ok alone gives Ok, Yes/No boxes give No, and every other set of buttons
      // gives Cancel.
      if (buttons == hdx::MessageButtons::Ok) return hdx::MessageAnswer::Ok;
      const bool noCancel = buttons == hdx::MessageButtons::YesNo || buttons == hdx::MessageButtons::YesNoDefaultNo;
      return noCancel ? hdx::MessageAnswer::No : hdx::MessageAnswer::Cancel;
    }
    // Message ignores answer.ok, so it returns whatever MessageAnswer was queued.
    return answer.message;
  }
  bool InputText(const std::wstring& caption, bool password, std::wstring* text) override {
    // Records the text the dialog starts with before it may be overwritten; a refusal leaves *text
    // as it was.
    m_asked.push_back(Asked{Kind::InputText, *text, caption, {}, {}, password, {}});
    Answer answer;
    if (!Take(Kind::InputText, &answer) || !answer.ok) return false;
    *text = answer.text;
    return true;
  }
  int PopupMenu(const std::vector<hdx::PopupMenuEntry>& menu) override {
    m_asked.push_back(Asked{Kind::PopupMenu, {}, {}, {}, {}, false, menu});
    Answer answer;
    // A refusal or a missing answer returns 0.
    if (!Take(Kind::PopupMenu, &answer) || !answer.ok) return 0;
    return answer.number;
  }
  bool ChooseFile(const hdx::FileChooserRequest& request, std::wstring* path) override {
    return TakePath(Kind::ChooseFile, request.title, path);
  }
  // The second string is not used.
  bool ChooseFolder(const std::wstring& title, const std::wstring&, std::wstring* path) override {
    return TakePath(Kind::ChooseFolder, title, path);
  }
  bool ChooseFont(LogFontW* font) override {
    // The face name of the font passed in is kept as the question's text.
    m_asked.push_back(Asked{Kind::ChooseFont, font->lfFaceName, {}, {}, {}, false, {}});
    Answer answer;
    if (!Take(Kind::ChooseFont, &answer) || !answer.ok) return false;
    *font = answer.font;
    return true;
  }
  bool ChooseColour(COLORREF* colour) override {
    m_asked.push_back(Asked{Kind::ChooseColour, {}, {}, {}, {}, false, {}});
    Answer answer;
    if (!Take(Kind::ChooseColour, &answer) || !answer.ok) return false;
    *colour = static_cast<COLORREF>(answer.number);
    return true;
  }

 private:
  struct Answer {
    Kind kind = Kind::Message;
    bool ok = false;
    std::wstring text;
    int number = 0;
    hdx::MessageAnswer message = hdx::MessageAnswer::Cancel;
    LogFontW font;
  };

  void Push(Kind kind, bool ok, std::wstring text = {}, int number = 0,
            hdx::MessageAnswer message = hdx::MessageAnswer::Cancel) {
    Answer a;
    a.kind = kind;
    a.ok = ok;
    a.text = std::move(text);
    a.number = number;
    a.message = message;
    m_answers.push_back(std::move(a));
  }
  // Both failures are non-fatal gtest failures, so the test runs on; a kind mismatch leaves the
  // front answer queued for a later question.
  bool Take(Kind kind, Answer* out) {
    if (m_answers.empty()) {
      ADD_FAILURE() << "unexpected question of kind " << static_cast<int>(kind) << ": " << AskedText();
      return false;
    }
    if (m_answers.front().kind != kind) {
      ADD_FAILURE() << "asked kind " << static_cast<int>(kind) << ", scripted kind "
                    << static_cast<int>(m_answers.front().kind);
      return false;
    }
    *out = std::move(m_answers.front());
    m_answers.pop_front();
    return true;
  }
  // The question just asked, for a failure's message.
  std::string AskedText() const {
    // Empty when nothing was asked yet; otherwise the caption and text of the last record, which
    // each override pushes before calling Take.
    if (m_asked.empty()) return {};
    return platform::WideToUtf8Lossy(m_asked.back().caption + L": " + m_asked.back().text);
  }
  // The title is kept as the caption.
  bool TakePath(Kind kind, const std::wstring& title, std::wstring* path) {
    m_asked.push_back(Asked{kind, {}, title, {}, {}, false, {}});
    Answer answer;
    if (!Take(kind, &answer) || !answer.ok) return false;
    *path = answer.text;
    return true;
  }

  std::deque<Answer> m_answers;
  std::vector<Asked> m_asked;
};

}  // namespace hdxtest
