// Opens a document file as the window does, lets a test change what no tool
// run can (comments, names), and saves it back in place.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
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

inline void EditSavedDocument(const std::string& path, const std::function<void(HDXDoc&)>& edit) {
  hdxtest::EnsureSystemTempFolder();
  GetThumbDB().Close();
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile files(bridge, std::chrono::seconds(30));
  hdxtest::ScriptedPrompter prompter;
  ScopedPrompter scopedPrompter(prompter);
  prompter.AnswerMessage(MessageAnswer::Ok);  // "保存しました。"
  HDXDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(path)));
  edit(doc);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(doc.OnSaveDocument(platform::DecodeOsName(path)));
  doc.OnCloseDocument();
  GetThumbDB().Close();
  g_pCurrentDoc = nullptr;
}

}  // namespace hdx
