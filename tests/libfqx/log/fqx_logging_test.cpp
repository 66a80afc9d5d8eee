/*
 * Tests the log and its six channels against Recorder, a handler that puts each written line and
 * each lock step into one list in the order they happen. The LibraryLog fixture creates a log and
 * installs the recorder as every channel's handler, so each channel holds a reference on it. The
 * tests pin down indentation, the line length limit, Windows-style formatting, reference counting
 * of handlers and lock objects, and which interface ids the objects answer.
 */
#include "libfqx/log/fqx_logging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fqx {
namespace {

// Records each line and each lock step in one list, in call order.
class Recorder : public FqxObject, public FqxXLogHandler, public FqxXLockObject {
 public:
  FQX_FORWARD_UNKNOWN()
  const char* GetClassId() const override { return kClassIdNone; }
  // Answers only what FqxObject answers, so the recorder does not report itself as a handler.
  HRESULT QueryInterface(const GUID& id, void** out) override {
    return FqxObject::QueryInterface(id, out);
  }
  void Write(const wchar_t* line) override { Add(line); }
  // Narrow lines are recorded as a marker, not as their text.
  void WriteA(const char*) override { Add(L"<narrow>"); }
  void Lock() override { Add(L"<lock>"); }
  void Unlock() override { Add(L"<unlock>"); }

  // Returns a copy taken under the lock, so the caller holds a snapshot.
  std::vector<std::wstring> Events() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_events;
  }

 private:
  // Lines and lock steps share this one list, which keeps their relative order.
  void Add(const std::wstring& e) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_events.push_back(e);
  }
  std::mutex m_mutex;
  std::vector<std::wstring> m_events;
};

class LibraryLog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log = CreateFqxLog(FQX_HERE);
    m_rec = FqxCreate<Recorder>(FQX_HERE);
    ASSERT_NE(m_log, nullptr);
    // Each channel takes a reference on the recorder: 1 + 6 = 7 after this call.
    m_log->SetHandler(m_rec);
  }
  void TearDown() override {
    // Null when a test has already released the log itself.
    if (m_log) m_log->Release();
    // The log goes first, so its channels drop their references before the recorder's own is
    // released.
    m_rec->Release();
  }
  FqxLog* m_log = nullptr;
  Recorder* m_rec = nullptr;
};

TEST_F(LibraryLog, LinesCarryTheirChannelsIndentation) {
  struct Case {
    int channel;
    int level;
    const wchar_t* text;
    const wchar_t* line;
  };
  // Each level adds two spaces: 1 gives two, 3 on empty text gives six, and a negative level gives
  // none.
  const Case kCases[] = {
      {LOG_CHANNEL_ERROR, 0, L"failed", L"failed"},
      {LOG_CHANNEL_TRACE, 1, L"step", L"  step"},
      {LOG_CHANNEL_INFO, 2, L"カタログ", L"    カタログ"},
      {0, 3, L"", L"      "},
      {5, -4, L"below zero", L"below zero"},
  };
  // All levels are set before any line is written.
  for (const Case& c : kCases) m_log->GetChannel(c.channel)->m_indentLevel = c.level;
  std::vector<std::wstring> expected;
  for (const Case& c : kCases) {
    m_log->GetChannel(c.channel)->Write(c.text);
    expected.push_back(c.line);
  }
  EXPECT_EQ(m_rec->Events(), expected);
}

TEST_F(LibraryLog, WritesWhateverTheEnabledFlagSays) {
  FqxLogObject* info = m_log->GetChannel(LOG_CHANNEL_INFO);
  EXPECT_EQ(info->m_enabled, 1);  // every channel starts enabled
  // Zero does not stop the line; the channel writes regardless of the flag.
  info->m_enabled = 0;
  info->Write(L"still written");
  EXPECT_EQ(m_rec->Events(), std::vector<std::wstring>{L"still written"});
}

TEST_F(LibraryLog, HandlerIsHeldByEveryChannelUntilReplaced) {
  // One reference of its own plus one per channel.
  EXPECT_EQ(m_rec->RefCount(), 1 + kLogChannelCount);
  for (int i = 0; i < kLogChannelCount; ++i) m_log->GetChannel(i)->Printf(L"ch%d", i);
  EXPECT_EQ(m_rec->Events(),
            (std::vector<std::wstring>{L"ch0", L"ch1", L"ch2", L"ch3", L"ch4", L"ch5"}));

  // The channels let go of the recorder; later writes on them go nowhere, so the list stays at six
  // lines.
  m_log->SetHandler(nullptr);
  EXPECT_EQ(m_rec->RefCount(), 1);
  m_log->GetChannel(LOG_CHANNEL_ERROR)->Write(L"nowhere");
  m_log->GetChannel(LOG_CHANNEL_ERROR)->Printf(L"%s", L"nowhere");
  EXPECT_EQ(m_rec->Events().size(), 6u);

  m_log->SetHandler(m_rec);
  m_log->Release();  // the channels let go of the handler with the log
  m_log = nullptr;
  EXPECT_EQ(m_rec->RefCount(), 1);
}

TEST_F(LibraryLog, TextLongerThanTheBufferIsCut) {
  struct Case {
    int level;
    size_t textChars;
    size_t spaces;
    size_t lineChars;
  };
  // A line holds at most kMax characters. Level 3 gives six spaces, so kMax - 6 characters of text
  // just fit; level 40000 asks for 80000 spaces and level INT32_MAX for twice the largest int, and
  // both yield a line of kMax spaces only.
  const size_t kMax = kLogLineChars - 1;
  const Case kCases[] = {
      {0, kMax, 0, kMax},               // fits exactly
      {0, 70000, 0, kMax},              // cut
      {3, kMax - 6, 6, kMax},           // fits with its indentation
      {3, kMax, 6, kMax},               // the indentation stays, the text is cut
      {40000, 10, kMax, kMax},          // indentation alone overfills
      {INT32_MAX, 10, kMax, kMax},
  };
  FqxLogObject* trace = m_log->GetChannel(LOG_CHANNEL_TRACE);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", " << c.textChars << " chars");
    trace->m_indentLevel = c.level;
    std::wstring text(c.textChars, L'x');
    // The < marks where the text begins after the indentation.
    text[0] = L'<';
    trace->Write(text.c_str());
    std::wstring line = m_rec->Events().back();
    ASSERT_EQ(line.size(), c.lineChars);
    // A line of nothing but spaces has no other character, hence npos.
    EXPECT_EQ(line.find_first_not_of(L' '), c.spaces == kMax ? std::wstring::npos : c.spaces);
    if (c.spaces < kMax) {
      EXPECT_EQ(line[c.spaces], L'<');
    }
  }
  // Formatted text obeys the same bound.
  trace->m_indentLevel = 1;
  trace->Printf(L"%s", std::wstring(100000, L'y').c_str());
  EXPECT_EQ(m_rec->Events().back().size(), kMax);
}

TEST_F(LibraryLog, PrintfUsesTheWindowsFormatRules) {
  FqxLogObject* trace = m_log->GetChannel(LOG_CHANNEL_TRACE);
  trace->m_indentLevel = 1;
  // %s takes a wide string, %S a narrow one and %I64d a 64-bit value: 1 << 40 prints as
  // 1099511627776.
  trace->Printf(L"%s: %d/%I64d [%S]", L"幅", 5, int64_t{1} << 40, "narrow");
  EXPECT_EQ(m_rec->Events().back(), L"  幅: 5/1099511627776 [narrow]");
}

TEST_F(LibraryLog, LockObjectEnclosesEachLine) {
  FqxLogObject* error = m_log->GetChannel(LOG_CHANNEL_ERROR);
  // Each line, from Write or from Printf, is wrapped in Lock and Unlock on this object.
  error->SetLockObject(m_rec);
  error->Write(L"a");
  error->Printf(L"%d", 2);
  EXPECT_EQ(m_rec->Events(), (std::vector<std::wstring>{L"<lock>", L"a", L"<unlock>", L"<lock>",
                                                        L"2", L"<unlock>"}));
  error->SetLockObject(nullptr);
  // Back to what the handler alone holds, so no reference stays behind from the lock object.
  EXPECT_EQ(m_rec->RefCount(), 1 + kLogChannelCount);
}

TEST_F(LibraryLog, SixChannelsAndOnlyTheObjectIdentity) {
  // Only indices 0 to 5 name a channel.
  EXPECT_EQ(m_log->GetChannel(-1), nullptr);
  EXPECT_EQ(m_log->GetChannel(kLogChannelCount), nullptr);
  for (int i = 0; i < kLogChannelCount; ++i) {
    FqxLogObject* ch = m_log->GetChannel(i);
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(ch->GetClassId(), kClassIdFqxLogObject);
    // Through its FqxSynchronize base a channel still reports the channel class id.
    EXPECT_STREQ(static_cast<FqxSynchronize*>(ch)->GetClassId(), kClassIdFqxLogObject);
    for (int j = 0; j < i; ++j) EXPECT_NE(ch, m_log->GetChannel(j));
  }
  EXPECT_STREQ(m_log->GetClassId(), kClassIdFqxLog);

  FqxObject* objects[] = {m_log, m_log->GetChannel(LOG_CHANNEL_INFO)};
  const GUID* refused[] = {&kGuidFqxLog, &kGuidFqxLogObject, &kGuidFqxSynchronize, &kGuidRoot,
                           &kGuidFqxXLogHandler};
  for (FqxObject* object : objects) {
    void* out = nullptr;
    // Only the FqxObject id is accepted; it returns the object itself and adds a reference,
    // released on the next line.
    ASSERT_EQ(object->QueryInterface(kGuidFqxObject, &out), S_OK);
    EXPECT_EQ(out, object);
    object->Release();
    for (const GUID* id : refused) {
      // A refused query must leave the pointer as it was.
      void* untouched = &out;
      EXPECT_EQ(object->QueryInterface(*id, &untouched), E_NOINTERFACE);
      EXPECT_EQ(untouched, &out);
    }
  }
}

TEST(Synchronize, AnswersItsOwnClassIdAlone) {
  // A standalone FqxSynchronize reports its own id and starts with no lock object.
  FqxSynchronize sync;
  EXPECT_STREQ(sync.GetClassId(), kClassIdFqxSynchronize);
  EXPECT_EQ(sync.GetLockObject(), nullptr);
}

}  // namespace
}  // namespace fqx
