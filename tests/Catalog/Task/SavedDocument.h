// Opens a document file as the window does, for a test to read what a tool
// run saved or to change what no tool run can (comments, names) and save it
// back in place.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Catalog/HDXDoc.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/scripted_prompter.h"

namespace hdx {

// `use` gets the open document; with `save` it is then saved in place. A
// document that cannot be opened or saved is a fatal failure, as an ASSERT
// is, but the document and the thumbnail store are still closed.
inline void OpenSavedDocument(const std::string& path, const std::function<void(HDXDoc&)>& use, bool save) {
  hdxtest::EnsureSystemTempFolder();
  GetThumbDB().Close();
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile files(bridge);
  hdxtest::ScriptedPrompter prompter;
  ScopedPrompter scopedPrompter(prompter);
  if (save) prompter.AnswerMessage(MessageAnswer::Ok);  // "保存しました。"
  {
    HDXDoc doc;
    const bool opened = doc.OnOpenDocument(platform::DecodeOsName(path));
    [&] { ASSERT_TRUE(opened) << path; }();
    if (opened) {
      use(doc);
      if (save && !::testing::Test::HasFatalFailure()) {
        const bool saved = doc.OnSaveDocument(platform::DecodeOsName(path));
        [&] { ASSERT_TRUE(saved) << path; }();
      }
    }
    doc.OnCloseDocument();
  }
  GetThumbDB().Close();
  g_pCurrentDoc = nullptr;
}

inline void ReadSavedDocument(const std::string& path, const std::function<void(const HDXDoc&)>& read) {
  OpenSavedDocument(
      path, [&](HDXDoc& doc) { read(doc); }, false);
}

inline void EditSavedDocument(const std::string& path, const std::function<void(HDXDoc&)>& edit) {
  OpenSavedDocument(path, edit, true);
}

}  // namespace hdx
