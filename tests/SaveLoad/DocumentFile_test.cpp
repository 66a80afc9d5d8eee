// Opening and saving documents, headless: the real workers behind the
// dialog stand-in, the prompts scripted, the thumbnail store the real one.
#include "Catalog/DocumentFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <errno.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "CatalogFixtures.h"
#include "Main/PanelRegistry.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/LeadingChunks.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "ZlibBody.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_target.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/temp_folder.h"
#include "platform/utf16.h"
#include "support/HeadlessDocument.h"
#include "support/guarded_child.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "util/DigestUtil.h"

namespace {

using namespace hdxtest;
using hdx::MessageAnswer;
using hdx::MessageIcon;
using Kind = ScriptedPrompter::Kind;

std::string U32(uint32_t v) {
  uint8_t b[4];
  // Writes the value as 4 little-endian bytes.
  fqx::PutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

// A leading chunk with the total size given, whatever its data.
std::string RawChunk(const char* tag, uint32_t total, const std::string& data = {}) {
  // The layout is tag, total, header size 16, total again, then data. The total is never checked
  // against the data, so the tests can build chunks whose size fields lie.
  return std::string(tag, 4) + U32(total) + U32(16) + U32(total) + data;
}
std::string Chunk(const char* tag, const std::string& data) {
  // The total is the 16-byte header plus the data, so this chunk is consistent.
  return RawChunk(tag, static_cast<uint32_t>(16 + data.size()), data);
}

// This is the form the pass chunk stores: the password's MD5 text, as UTF-16LE bytes.
std::string DigestOf(const std::wstring& password) { return platform::ToUtf16LeBytes(CalcTextMd5(password)); }

// A document file taken apart: header, leading chunks, compressed body.
struct FileParts {
  std::string header, pass, thmb, body;
};
// ScanLeadingChunks reports offsets of chunk data, so stepping back 16 bytes recovers each chunk
// with its header. A chunk that is absent stays an empty string. The body runs from bodyOffset to
// the end, still compressed.
FileParts Split(const std::string& file) {
  hdx::LeadingChunks lc;
  EXPECT_TRUE(hdx::ScanLeadingChunks(file, &lc));
  FileParts p;
  p.header = file.substr(0, 16);
  if (lc.hasPassword) p.pass = file.substr(lc.passwordOffset - 16, lc.passwordLength + 16);
  if (lc.hasThumbs) p.thmb = file.substr(lc.thumbOffset - 16, lc.thumbLength + 16);
  p.body = file.substr(lc.bodyOffset);
  return p;
}
std::string ThumbStoreOf(const std::string& file) {
  const std::string chunk = Split(file).thmb;
  // Returns the thmb chunk's data alone, or an empty string when the file has no thmb chunk.
  return chunk.empty() ? chunk : chunk.substr(16);
}

// Hints, panel messages and document events in one sequence.
class Journal : public hdx::DocumentView, public fqx::MessageTarget {
 public:
  // The journal registers as a document view, as a panel message target and as a DocumentEvent
  // listener. Update hints, reset messages and events therefore land in one vector in the order
  // they arrive.
  explicit Journal(HDXDoc& doc) : m_doc(doc) {
    doc.AddView(this);
    GetPanelRegistry().RegisterPanel(TargetId());
    m_events = GetPanelRegistry().DocumentEvent.connect(
        [this](int32_t code, void*) { entries.push_back("event " + std::to_string(code)); });
  }
  // Undoes the view and panel registration. The scoped_connection disconnects the event slot by
  // itself when it is destroyed.
  ~Journal() override {
    m_doc.RemoveView(this);
    GetPanelRegistry().UnregisterPanel(TargetId());
  }
  void OnUpdate(hdx::DocumentView*, int hint, const void*) override { entries.push_back("hint " + std::to_string(hint)); }
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    // Only the document-reset message is recorded. Every other message is ignored and answered
    // with 0.
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_DOCUMENT_RESET)) entries.push_back("reset");
    return 0;
  }

  std::vector<std::string> entries;

 private:
  HDXDoc& m_doc;
  boost::signals2::scoped_connection m_events;
};

// The members are built in declaration order. The bridge exists before the headless file dialogs
// use it, the prompter before m_scope installs it, and m_doc before the controller that takes it.
class DocumentFile : public testing::Test {
 protected:
  void SetUp() override {
    EnsureSystemTempFolder();
    // Closing the thumbnail store first means no store attached by an earlier test leaks into this
    // one.
    GetThumbDB().Close();
  }
  void TearDown() override {
    GetThumbDB().Close();
    // The current-document pointer is cleared, and the test then checks two things: every scripted
    // answer was used, and no HDX_OPEN or HXR-prefixed temporary was left behind.
    g_pCurrentDoc = nullptr;
    EXPECT_TRUE(m_prompter.AllAnswered());
    EXPECT_FALSE(LeftInTempFolder()) << "a temporary file of opening or saving stayed";
  }

  // A catalog whose items each carry one new thumbnail of its own colour.
  hdx::CatalogPtr AddCatalog(const std::wstring& name, int items) {
    // Each item gets a freshly written JPEG that is added to the thumbnail store. The offsets the
    // store returns become the item's thumbnail extension, so no two items share a thumbnail.
    hdx::CatalogPtr catalog = m_doc.CreateCatalog();
    catalog->m_name = name;
    for (int i = 0; i < items; ++i) {
      const std::string file = "t" + std::to_string(m_jpegs) + ".jpg";
      // The file name and the JPEG arguments both derive from m_jpegs, so each call writes a
      // distinct file with distinct bytes.
      m_dir.Write(file, JpegBytes(8 + m_jpegs, 8, static_cast<uint8_t>(20 * m_jpegs), 0, 0));
      ++m_jpegs;
      std::vector<uint32_t> offsets;
      EXPECT_TRUE(GetThumbDB().AddThumbDB(m_dir.WFile(file), offsets));
      auto thumb = std::make_shared<hdx::CatalogExtensionThumb>();
      thumb->m_offsets = offsets;
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(name + L"-" + std::to_wstring(i) + L".jpg");
      item->AddExtension(thumb);
      // Items are added as children with ids 1, 2, 3 and so on, in loop order.
      catalog->m_root->AddChild(item, static_cast<uint32_t>(i + 1));
    }
    m_doc.AddCatalog(catalog);
    return catalog;
  }
  // The JPEG of every thumbnail of the document, in item order.
  std::vector<std::string> Thumbnails(HDXDoc& doc) {
    std::vector<std::string> out;
    for (const hdx::CatalogPtr& c : doc.m_catalogs)
      for (const auto& item : c->m_root->Children())
        if (auto thumb = std::dynamic_pointer_cast<hdx::CatalogExtensionThumb>(item->FindExtension(L"Thumbnail")))
          for (uint32_t offset : thumb->m_offsets) {
            std::wstring path;
            out.push_back(GetThumbDB().GetThumbFile(offset, &path) ? FileBytes(path) : "<none>");
            ::unlink(platform::EncodeOsName(path).c_str());
          }
    return out;
  }
  std::vector<std::wstring> CatalogNames() {
    std::vector<std::wstring> names;
    for (const hdx::CatalogPtr& c : m_doc.m_catalogs) names.push_back(c->m_name);
    return names;
  }
  void Save(const std::wstring& path) {
    // A successful save shows a confirmation box. Its OK is scripted before the call, and the
    // box's text and caption are checked afterwards together with the cleared modified flag.
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    ASSERT_TRUE(m_doc.OnSaveDocument(path));
    const auto& box = m_prompter.asked().back();
    EXPECT_EQ(box.text, L"保存しました。");
    EXPECT_EQ(box.caption, L"Harrowdex");
    EXPECT_FALSE(m_doc.IsModified());
  }
  std::string SavedFile(const std::string& name) {
    Save(m_dir.WFile(name));
    return FileBytes(m_dir.WFile(name));
  }
  // The exception box a failed open ends with, answered.
  void ExpectBox() { m_prompter.AnswerMessage(MessageAnswer::Ok); }
  bool LeftInTempFolder() {
    // Only names equal to HDX_OPEN or starting with HXR count as leftovers. A temp folder that
    // cannot be opened counts as empty.
    const std::string folder = platform::EncodeOsName(platform::ProcessTempFolder().Path());
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "HDX_OPEN" || name.rfind("HXR", 0) == 0) found = true;
    }
    ::closedir(d);
    return found;
  }

  TempDir m_dir;
  fqx::HeadlessBridge m_bridge;
  hdxtool::HeadlessDocumentFile m_dialogs{m_bridge};
  ScriptedPrompter m_prompter;
  hdx::ScopedPrompter m_scope{m_prompter};
  LogCapture m_log;
  TextLogFile m_textLog;
  HDXDoc m_doc;
  hdx::DocumentController m_controller{m_doc};
  int m_jpegs = 0;
};

TEST_F(DocumentFile, ThumbnailsSurviveSaveOpenAndSaveAgain) {
  ASSERT_TRUE(m_doc.OnNewDocument());
  // Each catalog carries a tag; both tags are split into words and merged into the opened
  // document's tag list.
  AddCatalog(L"Photos", 3)->m_tag = L"trip 2024";
  AddCatalog(L"More", 2)->m_tag = L"home";
  const std::vector<std::string> thumbs = Thumbnails(m_doc);
  ASSERT_EQ(thumbs.size(), 5u);
  const std::string first = SavedFile("a.hdxc");
  EXPECT_TRUE(m_log.Contains(L"Save> writing data..."));

  HDXDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(m_dir.WFile("a.hdxc")));
  EXPECT_EQ(g_pCurrentDoc, &opened);
  EXPECT_TRUE(GetThumbDB().IsAttached());
  EXPECT_EQ(GetThumbDB().GetPath(), m_dir.WFile("a.hdxc"));
  EXPECT_EQ(Thumbnails(opened), thumbs);
  EXPECT_EQ(opened.m_catalogs.size(), 2u);
  EXPECT_EQ(opened.m_nextCatalogId, 3u);
  // The tag list holds the words of both tags, sorted.
  EXPECT_EQ(opened.m_tagList, (std::vector<std::wstring>{L"2024", L"home", L"trip"}));
  EXPECT_EQ(opened.m_catalogs[1]->m_root->Children()[1]->m_level, 1);
  EXPECT_FALSE(opened.IsModified());

  // Saved elsewhere, and over the very file the store is read from.
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  // Saving elsewhere leaves the store detached. The next save then goes over the very file the
  // store came from, and both results must carry the same store bytes as the first save.
  ASSERT_TRUE(opened.OnSaveDocument(m_dir.WFile("b.hdxc")));
  EXPECT_FALSE(GetThumbDB().IsAttached());
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(opened.OnSaveDocument(m_dir.WFile("a.hdxc")));
  for (const char* name : {"a.hdxc", "b.hdxc"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ThumbStoreOf(FileBytes(m_dir.WFile(name))), ThumbStoreOf(first));
    HDXDoc again;
    ASSERT_TRUE(again.OnOpenDocument(m_dir.WFile(name)));
    EXPECT_EQ(Thumbnails(again), thumbs);
  }
}

TEST_F(DocumentFile, OpenAnnouncesOnlyWhenItReplacedTheDocument) {
  AddCatalog(L"Disc", 1);
  SavedFile("a.hdxc");
  Journal journal(m_doc);
  ExpectBox();
  // A failed open of a missing file must not touch the journal at all: no hint, no reset and no
  // event.
  EXPECT_FALSE(m_doc.OnOpenDocument(m_dir.WFile(std::string("missing.hdxc"))));
  EXPECT_TRUE(journal.entries.empty());

  ASSERT_TRUE(m_doc.OnOpenDocument(m_dir.WFile("a.hdxc")));
  // A replacing open produces two hint-and-reset pairs and then one document event, in exactly
  // this order.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"hint 17", "reset", "hint 17", "reset", "event 2"}));
  EXPECT_TRUE(m_log.Contains(L"OnOpenDocument \"" + m_dir.WFile("a.hdxc") + L"\""));
  EXPECT_TRUE(m_log.Contains(L" Offset = 0000"));

  journal.entries.clear();
  ASSERT_TRUE(m_doc.OnNewDocument());
  // A new document produces one hint, two resets and its own event, and it closes the thumbnail
  // store.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"hint 17", "reset", "reset", "event 1"}));
  EXPECT_FALSE(GetThumbDB().IsOpen());
  EXPECT_TRUE(m_doc.m_catalogs.empty());
  journal.entries.clear();
  m_doc.OnCloseDocument();
  // Closing the document sends its event first and clears the current-document pointer.
  EXPECT_EQ(journal.entries.front(), "event 3");
  EXPECT_EQ(g_pCurrentDoc, nullptr);
}

TEST_F(DocumentFile, CraftedLeadingChunksAreRefused) {
  AddCatalog(L"Keep", 1);
  const std::vector<std::string> kept = Thumbnails(m_doc);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(m_controller.SaveDocumentTo(m_dir.WFile("keep.hdxc")));
  const FileParts base = Split(FileBytes(m_dir.WFile("keep.hdxc")));
  std::string corrupt = base.body;
  // Flipping two adjacent bytes in the middle of the compressed body makes inflating fail while
  // the leading chunks stay intact.
  corrupt[corrupt.size() / 2] ^= 0x55;
  corrupt[corrupt.size() / 2 + 1] ^= 0x55;

  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* box;
    const wchar_t* logged;  // on the error channel; may be null
  };
  const std::string h = base.header;
  // The cases cover several kinds of damage: cut headers, wrong magic, version digits above or
  // below the supported one, and no content after the header. They also cover thmb and pass totals
  // that are zero, below the chunk header, past the end of the file or near the 32-bit limit, a
  // pass that is odd-sized or has the wrong length for a digest, and a corrupt body.
  const Case cases[] = {
      {"ten bytes", h.substr(0, 10), L"Illegal catalog data format.", nullptr},
      {"wrong magic", "HDXC" + h.substr(4) + base.body, L"Illegal catalog data format.", nullptr},
      {"newer version", h.substr(0, 6) + "05" + h.substr(8) + base.body, L"Illegal catalog data format.", nullptr},
      {"older version", h.substr(0, 6) + "00" + h.substr(8) + base.body, L"catalog data is old version. not supported.",
       nullptr},
      {"nothing behind the header", h, L"could not read content", L"圧縮ファイルの復元に失敗しました。"},
      {"thmb of size 0", h + RawChunk("thmb", 0) + base.body, L"catalog data is broken", nullptr},
      {"thmb below its header", h + RawChunk("thmb", 8) + base.body, L"catalog data is broken", nullptr},
      {"thmb past the end", h + RawChunk("thmb", static_cast<uint32_t>(17 + base.body.size())) + base.body,
       L"catalog data is broken", nullptr},
      {"pass of odd size", h + Chunk("pass", std::string(63, 'a')) + base.body, L"catalog data is broken", nullptr},
      {"pass too small", h + Chunk("pass", "ab") + base.body, L"catalog data is broken", nullptr},
      {"pass below its header", h + RawChunk("pass", 15) + base.body, L"catalog data is broken", nullptr},
      {"pass huge", h + RawChunk("pass", 0xFFFFFFF0u) + base.body, L"catalog data is broken", nullptr},
      {"pass longer than a digest", h + Chunk("pass", DigestOf(L"x") + std::string(2, '\0')) + base.body,
       L"catalog data is broken", nullptr},
      {"corrupt body", h + corrupt, L"could not read content", L"圧縮ファイルの復元に失敗しました。"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes a file under its own name, so no case can read bytes left by an earlier
    // one.
    const std::string name = "crafted" + std::to_string(n++) + ".hdxc";
    m_dir.Write(name, c.bytes);
    m_log.Clear();
    ExpectBox();
    EXPECT_FALSE(m_controller.OpenDocument(m_dir.WFile(name)));
    const auto& box = m_prompter.asked().back();
    EXPECT_EQ(box.kind, Kind::Message);
    EXPECT_EQ(box.text, m_dir.WFile(name) + L"\n" + c.box);
    EXPECT_EQ(box.caption, L"exception");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    // Only the content-read failures log a line on the error channel; for the other cases the box
    // alone is checked.
    if (c.logged) {
      EXPECT_TRUE(m_log.Contains(c.logged));
    }
    // Nothing of the document was given up, and Save still means keep.hdxc.
    EXPECT_EQ(m_controller.GetPathName(), m_dir.WFile("keep.hdxc"));
    EXPECT_EQ(CatalogNames(), std::vector<std::wstring>{L"Keep"});
    EXPECT_EQ(Thumbnails(m_doc), kept);
  }
}

TEST_F(DocumentFile, ThumbnailStoreBeforeThePasswordIsAccepted) {
  AddCatalog(L"Locked", 2);
  const std::vector<std::string> thumbs = Thumbnails(m_doc);
  ASSERT_EQ(m_doc.SetPassword(L"secret"), 1);
  const FileParts p = Split(SavedFile("pw.hdxc"));
  ASSERT_FALSE(p.pass.empty());
  ASSERT_FALSE(p.thmb.empty());
  // The thmb chunk is placed before pass in this file. Opening must still accept it, so the reader
  // does not depend on the order of the leading chunks.
  m_dir.Write("swapped.hdxc", p.header + p.thmb + p.pass + p.body);
  HDXDoc opened;
  m_prompter.AnswerText(L"secret");
  ASSERT_TRUE(opened.OnOpenDocument(m_dir.WFile("swapped.hdxc")));
  EXPECT_EQ(Thumbnails(opened), thumbs);
  EXPECT_EQ(opened.m_passwordDigest, CalcTextMd5(L"secret"));
}

TEST_F(DocumentFile, PasswordCancelledWrongAndRight) {
  AddCatalog(L"Locked", 1);
  m_doc.SetPassword(L"secret");
  const std::wstring path = m_dir.WFile("pw.hdxc");
  SavedFile("pw.hdxc");
  const std::wstring digest = CalcTextMd5(L"secret");

  struct Case {
    const char* name;
    const wchar_t* answer;  // null: cancelled
    std::vector<std::wstring> boxes;
    bool opened;
  };
  const Case cases[] = {
      {"cancelled", nullptr, {}, false},
      {"wrong", L"Secret", {L"パスワードが一致しません。"}, false},
      {"right", L"secret", {}, true},
  };
  // Every case opens a fresh document. The prompts it adds are always one password input, plus one
  // error box for each expected message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t asked = m_prompter.asked().size();
    if (c.answer)
      m_prompter.AnswerText(c.answer);
    else
      m_prompter.CancelText();
    for (size_t i = 0; i < c.boxes.size(); ++i) m_prompter.AnswerMessage(MessageAnswer::Ok);
    HDXDoc opened;
    EXPECT_EQ(opened.OnOpenDocument(path), c.opened);
    const auto& q = m_prompter.asked();
    ASSERT_EQ(q.size(), asked + 1 + c.boxes.size());
    EXPECT_EQ(q[asked].kind, Kind::InputText);
    EXPECT_EQ(q[asked].caption, L"パスワードを入力してください");
    EXPECT_TRUE(q[asked].password);
    EXPECT_EQ(q[asked].text, L"");
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(q[asked + 1 + i].text, c.boxes[i]);
      EXPECT_EQ(q[asked + 1 + i].icon, MessageIcon::Error);
    }
    // The digest is kept only when the open succeeds; a cancelled or failed open leaves it empty
    // and loads no catalog.
    EXPECT_EQ(opened.m_passwordDigest, c.opened ? digest : L"");
    EXPECT_EQ(opened.m_catalogs.size(), c.opened ? 1u : 0u);
  }
  // The digest is all it takes to get in: it is never logged.
  EXPECT_FALSE(m_log.Contains(digest));
  // Both the captured log and the text log file are searched, so the digest can appear in neither.
  for (const std::wstring& line : m_textLog.Lines()) EXPECT_EQ(line.find(digest), std::wstring::npos);
}

TEST_F(DocumentFile, FileWithoutPasswordAfterOneWithPassword) {
  AddCatalog(L"Locked", 1);
  m_doc.SetPassword(L"secret");
  SavedFile("pw.hdxc");
  m_doc.OnNewDocument();
  AddCatalog(L"Open", 1);
  SavedFile("open.hdxc");

  m_prompter.AnswerText(L"secret");
  ASSERT_TRUE(m_doc.OnOpenDocument(m_dir.WFile("pw.hdxc")));
  EXPECT_FALSE(m_doc.m_passwordDigest.empty());
  ASSERT_TRUE(m_doc.OnOpenDocument(m_dir.WFile("open.hdxc")));
  // Opening an unprotected file after a protected one must clear the digest. A later save must
  // then write no pass chunk.
  EXPECT_TRUE(m_doc.m_passwordDigest.empty());
  EXPECT_EQ(CatalogNames(), std::vector<std::wstring>{L"Open"});
  EXPECT_TRUE(Split(SavedFile("again.hdxc")).pass.empty());
}

TEST_F(DocumentFile, FailedSaveLeavesTheOldFileAndTheDocumentModified) {
  AddCatalog(L"First", 2);
  const std::string old = SavedFile("doc.hdxc");
  AddCatalog(L"Second", 1);
  ASSERT_TRUE(m_doc.IsModified());
  std::unique_ptr<FileSizeLimit> full;
  // The size limit is in force only between the two compression hooks, so the 64-byte cap hits
  // while the compressed output is being written.
  m_dialogs.beforeCompression = [&] { full = std::make_unique<FileSizeLimit>(64); };
  m_dialogs.afterCompression = [&] { full.reset(); };

  const size_t boxes = m_prompter.asked().size();
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  std::wstring why;
  EXPECT_FALSE(hdx::SaveDocumentFile(m_doc, m_dir.WFile("doc.hdxc"), &why));
  // The count of 2 includes the earlier save that produced the old file.
  EXPECT_EQ(m_dialogs.saves, 2);
  EXPECT_EQ(FileBytes(m_dir.WFile("doc.hdxc")), old);
  EXPECT_TRUE(m_doc.IsModified());
  EXPECT_TRUE(m_log.Contains(L"ファイルの書き込みに失敗しました。"));
  // The user is told why, and a caller gets the same text.
  const std::wstring told = m_dir.WFile("doc.hdxc") + L"\nファイルの書き込みに失敗しました。\n(" +
                            fqx::FormatSystemMessage(EFBIG) + L")";
  ASSERT_EQ(m_prompter.asked().size(), boxes + 1);
  EXPECT_EQ(m_prompter.asked().back().text, told);
  EXPECT_EQ(m_prompter.asked().back().icon, MessageIcon::Error);
  EXPECT_EQ(why, told);
  // Nothing but the document in its folder: no half-written copy.
  DIR* d = ::opendir(m_dir.path().c_str());
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  // t0 to t2 are the JPEGs that AddCatalog wrote. No temporary or partial copy of the document may
  // remain beside it.
  EXPECT_EQ(names, (std::vector<std::string>{"doc.hdxc", "t0.jpg", "t1.jpg", "t2.jpg"}));

  // Without the injected fault the same document saves.
  m_dialogs.beforeCompression = nullptr;
  Save(m_dir.WFile("doc.hdxc"));
  HDXDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(m_dir.WFile("doc.hdxc")));
  EXPECT_EQ(opened.m_catalogs.size(), 2u);
}

TEST_F(DocumentFile, AReadOnlyFileIsNotSavedOverAndTheUserIsTold) {
  AddCatalog(L"First", 2);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(m_controller.SaveDocumentTo(m_dir.WFile("doc.hdxc")));
  const std::string old = FileBytes(m_dir.WFile("doc.hdxc"));
  // The file is made read-only after the first save, while the controller still holds its path.
  ASSERT_EQ(0, ::chmod(m_dir.File("doc.hdxc").c_str(), 0444));
  AddCatalog(L"Second", 1);
  const int saves = m_dialogs.saves;
  const size_t boxes = m_prompter.asked().size();

  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(m_controller.SaveDocument());
  ASSERT_EQ(m_prompter.asked().size(), boxes + 1);
  const auto& box = m_prompter.asked().back();
  EXPECT_EQ(box.text, m_dir.WFile("doc.hdxc") + L" は読み取り専用のため保存できません。");
  EXPECT_EQ(box.icon, MessageIcon::Error);
  // The save count stays unchanged, which shows the refusal happens before the save worker runs.
  // The bytes and the 0444 mode are both checked to be untouched.
  EXPECT_EQ(m_dialogs.saves, saves);  // refused before any writing
  EXPECT_EQ(FileBytes(m_dir.WFile("doc.hdxc")), old);
  struct stat st {};
  ASSERT_EQ(0, ::stat(m_dir.File("doc.hdxc").c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_TRUE(m_doc.IsModified());
  EXPECT_EQ(m_controller.GetPathName(), m_dir.WFile("doc.hdxc"));

  // Saved elsewhere, the document keeps all its thumbnails.
  const std::vector<std::string> thumbs = Thumbnails(m_doc);
  Save(m_dir.WFile("copy.hdxc"));
  HDXDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(m_dir.WFile("copy.hdxc")));
  EXPECT_EQ(opened.m_catalogs.size(), 2u);
  EXPECT_EQ(Thumbnails(opened), thumbs);
}

// What is not a file is refused by its kind before anything opens it: a
// FIFO would wait for a writer for ever, a device could act on the open.
TEST_F(DocumentFile, WhatIsNotAFileIsRefusedBeforeAnyOpen) {
  AddCatalog(L"Keep", 1);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(m_controller.SaveDocumentTo(m_dir.WFile("keep.hdxc")));
  // The FIFO, the link to it, the directory and the bound socket each exist under a document name.
  // Opening any of them must fail with the object's kind as the reason.
  ASSERT_EQ(0, ::mkfifo(m_dir.File("fifo.hdxc").c_str(), 0600));
  ASSERT_EQ(0, ::symlink(m_dir.File("fifo.hdxc").c_str(), m_dir.File("fifo-link.hdxc").c_str()));
  ASSERT_EQ(0, ::mkdir(m_dir.File("folder.hdxc").c_str(), 0700));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = m_dir.File("socket.hdxc");
  // The socket path plus its terminating NUL must fit in sun_path; the copy then includes that
  // NUL.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));

  struct Case {
    std::string name;
    std::wstring reason;
    bool watched;  // the object itself can be watched for opens
  };
  const Case cases[] = {
      {"fifo.hdxc", L"Is a FIFO", true},           {"fifo-link.hdxc", L"Is a FIFO", false},
      {"folder.hdxc", L"Is a directory", true},    {"socket.hdxc", L"Is a socket", true},
      {"missing.hdxc", L"No such file or directory", false},
  };
  // In a child under an alarm: a fault would block on the FIFO.
  const GuardedRun run = RunGuarded([&] {
    // The child collects its failures as text and returns them, and the parent then checks that
    // text through run.text.
    std::string wrong;
    for (const Case& c : cases) {
      const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      // A watch for opens and reads is placed on the object itself. The link and the missing name
      // are not watched.
      if (c.watched && ::inotify_add_watch(watch, m_dir.File(c.name).c_str(), IN_OPEN | IN_ACCESS) < 0)
        wrong += c.name + ": not watched\n";
      const size_t asked = m_prompter.asked().size();
      m_prompter.AnswerMessage(MessageAnswer::Ok);
      std::wstring why;
      const bool opened = m_controller.OpenDocument(m_dir.WFile(c.name), &why);
      const std::wstring expected = m_dir.WFile(c.name) + L"\nファイルを開けませんでした。\n" + c.reason;
      if (opened || m_prompter.asked().size() != asked + 1 || m_prompter.asked().back().text != expected ||
          why != expected)
        wrong += c.name + ": told \"" + platform::EncodeOsName(why) + "\"\n";
      char events[4096];
      // The descriptor is non-blocking, so any pending event means the object was opened or read
      // despite the refusal.
      if (::read(watch, events, sizeof events) > 0) wrong += c.name + ": opened\n";
      ::close(watch);
    }
    // Besides the boxes, the child checks that no load ran and that the document and its path are
    // unchanged.
    if (m_dialogs.loads != 0) wrong += "a load ran\n";
    if (CatalogNames() != std::vector<std::wstring>{L"Keep"}) wrong += "the document changed\n";
    if (m_controller.GetPathName() != m_dir.WFile("keep.hdxc")) wrong += "the path changed\n";
    return wrong;
  });
  ::close(listener);
  // finished is expected only when the child completed before its alarm, so a block on the FIFO
  // fails here.
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.text, "");
  // The child answered the boxes; this process's script is untouched.
}

TEST_F(DocumentFile, FailedLoadKeepsTheDocumentAndItsThumbnails) {
  AddCatalog(L"Keep", 2);
  const std::vector<std::string> kept = Thumbnails(m_doc);
  const FileParts base = Split(SavedFile("keep.hdxc"));
  // A body that inflates but does not read: a chunk header of the wrong size.
  const std::string chunk = "cata" + U32(32) + U32(8) + U32(16) + std::string(16, '\0');
  std::string packed(compressBound(chunk.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(chunk.data()), chunk.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  packed.resize(packedSize);
  // The thmb chunk carries a store unlike the one being kept, so the test can show it never
  // replaces the current thumbnails.
  m_dir.Write("bad.hdxc", base.header + Chunk("thmb", Record("not the same store")) + packed);

  ExpectBox();
  std::wstring why;
  EXPECT_FALSE(hdx::OpenDocumentFile(m_doc, m_dir.WFile("bad.hdxc"), &why));
  EXPECT_EQ(m_dialogs.loads, 1);
  EXPECT_TRUE(m_log.Contains(L"ファイルの読み込みに失敗しました。"));
  // The user is told, with the reader's reason.
  const auto& box = m_prompter.asked().back();
  // The box is the path, the load-failure text and the reader's own reason; why is expected to
  // equal it.
  EXPECT_EQ(box.text, m_dir.WFile("bad.hdxc") + L"\nファイルの読み込みに失敗しました。\nIllegal chunk header. (Invalid header size)");
  EXPECT_EQ(box.icon, MessageIcon::Error);
  EXPECT_EQ(why, box.text);
  EXPECT_EQ(CatalogNames(), std::vector<std::wstring>{L"Keep"});
  EXPECT_EQ(Thumbnails(m_doc), kept);
  // After the failed load the document keeps its catalogs and thumbnails, and the store is left
  // detached.
  EXPECT_FALSE(GetThumbDB().IsAttached());
}

TEST_F(DocumentFile, SaveAfterRemovingACatalogCompactsTheStore) {
  AddCatalog(L"Gone", 2);
  AddCatalog(L"Stays", 1);
  const std::string stays = Thumbnails(m_doc).back();
  SavedFile("x.hdxc");
  ASSERT_TRUE(m_doc.OnOpenDocument(m_dir.WFile("x.hdxc")));
  m_doc.RemoveCatalog(m_doc.m_catalogs.front()->m_id);
  // Removing a catalog after an open marks the store for rebuilding. The next save rebuilds the
  // store and clears the mark.
  EXPECT_EQ(m_doc.m_thumbRebuildNeeded, 1);
  const std::string file = SavedFile("y.hdxc");
  EXPECT_TRUE(m_log.Contains(L"Save> RebuildThumbDatabase"));
  EXPECT_EQ(m_doc.m_thumbRebuildNeeded, 0);
  // Only the remaining catalog's thumbnail record is written into the new file.
  EXPECT_EQ(ThumbStoreOf(file), Record(stays));
  // The document it was read from keeps every record.
  StoreRecords records;
  ASSERT_TRUE(ParseStore(ThumbStoreOf(FileBytes(m_dir.WFile("x.hdxc"))), &records));
  // x.hdxc still holds all three records, two from the removed catalog and one from the remaining
  // one.
  EXPECT_EQ(records.size(), 3u);

  HDXDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(m_dir.WFile("y.hdxc")));
  EXPECT_EQ(Thumbnails(opened), std::vector<std::string>{stays});
}

TEST_F(DocumentFile, ControllerKeepsThePathOfTheLastGoodOpenOrSave) {
  std::vector<std::wstring> recent;
  m_controller.m_onRecentFile = [&](const std::wstring& path) { recent.push_back(path); };
  EXPECT_EQ(m_controller.GetTitle(), L"無題");
  AddCatalog(L"Disc", 1);
  // Never saved: Save asks where; a cancelled choice saves nothing.
  m_prompter.Cancel(Kind::ChooseFile);
  EXPECT_FALSE(m_controller.SaveDocument());
  m_prompter.AnswerFile(m_dir.WFile("one.hdxc"));
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(m_controller.SaveDocument());
  EXPECT_EQ(m_controller.GetTitle(), L"one.hdxc");

  // Changes are offered for saving first; Cancel leaves everything.
  AddCatalog(L"Second", 1);
  // The save-changes question is answered with Cancel, which stops the new document and keeps both
  // catalogs.
  m_prompter.AnswerMessage(MessageAnswer::Cancel);
  EXPECT_FALSE(m_controller.NewDocument());
  EXPECT_EQ(m_prompter.asked().back().text, L"one.hdxc への変更を保存しますか?");
  EXPECT_EQ(m_doc.m_catalogs.size(), 2u);
  // No discards the changes, and the open then replaces the document with the saved one-catalog
  // version.
  m_prompter.AnswerMessage(MessageAnswer::No);
  ASSERT_TRUE(m_controller.OpenDocument(m_dir.WFile("one.hdxc")));
  EXPECT_EQ(CatalogNames(), std::vector<std::wstring>{L"Disc"});

  ASSERT_TRUE(m_controller.NewDocument());
  EXPECT_EQ(m_controller.GetPathName(), L"");
  // The recent-file callback fires once for the save and once for the open. Starting a new
  // document clears the path and fires nothing.
  EXPECT_EQ(recent, (std::vector<std::wstring>{m_dir.WFile("one.hdxc"), m_dir.WFile("one.hdxc")}));
}

// Another program's work on the file is never saved over unasked: a file
// changed since it was opened or last saved is overwritten only on Yes, No
// being the default, and no save comes while another writer holds the lock.
TEST_F(DocumentFile, TheControllerSavesNotOverAnotherProgramsWork) {
  // native is the same file as path, in the narrow form used by the system calls.
  const std::wstring path = m_dir.WFile("doc.hdxc");
  const std::string native = m_dir.File("doc.hdxc");
  AddCatalog(L"Mine", 1);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(m_controller.SaveDocumentTo(path));
  const std::string mine = FileBytes(path);
  const std::wstring changed =
      path + L"\nこのファイルは、開いた後か前回保存した後に、ほかのプログラムによって変更されています。";
  // Another program's save replaces the file; an edit in place keeps it.
  const std::function<void()> others[] = {
      [&] {
        m_dir.Write("theirs.tmp", mine);
        ASSERT_EQ(0, ::rename(m_dir.File("theirs.tmp").c_str(), native.c_str()));
      },
      [&] {
        const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, native.c_str(), later, 0));
      },
  };
  for (const auto& other : others) {
    other();
    const std::string theirs = FileBytes(path);
    // Answering No leaves the other program's bytes in place. why carries the changed-file text
    // without the question.
    m_prompter.AnswerMessage(MessageAnswer::No);
    std::wstring why;
    EXPECT_FALSE(m_controller.SaveDocumentTo(path, &why));
    const auto& question = m_prompter.asked().back();
    EXPECT_EQ(question.text, changed + L"\n上書きすると、その変更は失われます。上書きしますか?");
    EXPECT_EQ(question.caption, L"上書きの確認");
    EXPECT_EQ(question.buttons, hdx::MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(why, changed);
    EXPECT_EQ(FileBytes(path), theirs);
    // On Yes it is saved, and the next save asks nothing.
    m_prompter.AnswerMessage(MessageAnswer::Yes);
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    EXPECT_TRUE(m_controller.SaveDocument());
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    EXPECT_TRUE(m_controller.SaveDocument());
    EXPECT_EQ(m_prompter.asked().back().text, L"保存しました。");
  }
  // An open notes the file as it read it.
  ASSERT_TRUE(m_controller.OpenDocument(path));
  others[0]();
  m_prompter.AnswerMessage(MessageAnswer::No);
  EXPECT_FALSE(m_controller.SaveDocument());
  EXPECT_EQ(m_prompter.asked().back().buttons, hdx::MessageButtons::YesNoDefaultNo);

  // Another writer's lock: refused at once, and told.
  {
    platform::FileLock theirs;
    ASSERT_EQ(platform::FileLock::Result::kLocked, theirs.Lock(native, false));
    AddCatalog(L"Second", 1);
    const std::string before = FileBytes(path);
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    std::wstring why;
    // The path is spelled with "./" but names the same file, and the other writer's lock is still
    // detected. The save is refused without a question and the file is left as it was.
    EXPECT_FALSE(m_controller.SaveDocumentTo(m_dir.WFile("./doc.hdxc"), &why));
    EXPECT_EQ(why, m_dir.WFile("./doc.hdxc") +
                       L"\nほかのプログラムがこのファイルを書き換えているため、保存できません。\n"
                       L"しばらくしてからもう一度保存してください。");
    EXPECT_EQ(m_prompter.asked().back().icon, MessageIcon::Error);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(m_doc.IsModified());
  }
  // The lock a tool holds from its read on is its own save's.
  ASSERT_EQ(platform::FileLock::Result::kLocked, m_controller.WritersLock().Lock(native, false));
  m_prompter.AnswerMessage(MessageAnswer::Yes);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_TRUE(m_controller.SaveDocument());
  HDXDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(path));
  EXPECT_EQ(opened.m_catalogs.size(), 2u);
  m_controller.WritersLock().Unlock();
  // Unlocking removes the lock file next to the document.
  EXPECT_FALSE(::access(m_dir.File(".doc.hdxc.lock").c_str(), F_OK) == 0);
}

// A new document meant for a name where there was nothing: a file another
// program makes there meanwhile is its work, asked about as a changed one.
// One that is gone again by the save is no one's.
TEST_F(DocumentFile, TheControllerSavesNotOverAFileMadeWhileANewDocumentWasMade) {
  const std::wstring path = m_dir.WFile("new.hdxc");
  // The new document remembers that nothing existed at this name, while its path name stays empty.
  ASSERT_TRUE(m_controller.NewDocumentFor(path));
  EXPECT_EQ(m_controller.GetPathName(), L"");
  AddCatalog(L"Mine", 1);
  m_dir.Write("new.hdxc", "theirs");
  m_prompter.AnswerMessage(MessageAnswer::No);
  std::wstring why;
  EXPECT_FALSE(m_controller.SaveDocumentTo(path, &why));
  EXPECT_EQ(why, path + L"\nこのファイルは、開いた後か前回保存した後に、ほかのプログラムによって変更されています。");
  EXPECT_EQ(m_prompter.asked().back().buttons, hdx::MessageButtons::YesNoDefaultNo);
  EXPECT_EQ(FileBytes(path), "theirs");

  // Once the other program's file is gone again, the save goes ahead without a question and the
  // path is adopted.
  ASSERT_EQ(0, ::unlink(m_dir.File("new.hdxc").c_str()));
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_TRUE(m_controller.SaveDocumentTo(path));
  EXPECT_EQ(m_prompter.asked().back().text, L"保存しました。");
  EXPECT_EQ(m_controller.GetPathName(), path);
}

// The compressor of old wrote the body as one deflate call; such files open
// as the ones saved now, with every catalog, item, digest and thumbnail.
TEST_F(DocumentFile, ADocumentFromTheOneThreadCompressorOpensTheSame) {
  AddCatalog(L"First", 3);
  AddCatalog(L"Second", 2);
  m_doc.m_catalogs[1]->m_root->Children()[0]->SetMd5(L"0123456789abcdef0123456789abcdef");
  m_doc.SetPassword(L"pw");
  const FileParts now = Split(SavedFile("now.hdxc"));
  // The current body is inflated, then recompressed in one compress2 call and reassembled with the
  // same header, pass and thmb chunks.
  const std::string body = Inflate(now.body, 0);
  std::string packed(compressBound(body.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
                      body.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  packed.resize(packedSize);
  m_dir.Write("old.hdxc", now.header + now.pass + now.thmb + packed);

  std::string written[2];
  std::vector<std::string> thumbs[2];
  const char* names[2] = {"now.hdxc", "old.hdxc"};
  HDXDoc opened[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    m_prompter.AnswerText(L"pw");
    ASSERT_TRUE(opened[i].OnOpenDocument(m_dir.WFile(names[i])));
    // Both documents are written back to plain bytes. These bytes must be identical, and both must
    // give the same five thumbnails.
    written[i] = WriteToBytes(opened[i]);
    thumbs[i] = Thumbnails(opened[i]);
  }
  EXPECT_TRUE(written[0] == written[1]) << HexDiff(written[0], written[1]);
  EXPECT_EQ(thumbs[0], thumbs[1]);
  EXPECT_EQ(thumbs[0].size(), 5u);
}

}  // namespace
