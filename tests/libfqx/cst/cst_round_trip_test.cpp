/*
 * Checks that CST text survives a trip from FqxCstWriter, through a memory sink, into the
 * CstRecorder. Labels and quoted values full of separators, escapes and line breaks must come back
 * unchanged in both encodings, and texts with no CP932 form are left out of the ANSI pass. Invalid
 * byte sequences must read back as their decoding without breaking the section structure.
 * SaveCstFileAtomically must write the expected bytes, and must leave an existing file untouched
 * when the callback gives up, when the output would not read back, or when the encoding is out of
 * range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libfqx/cst/fqx_cst_save.h"
#include "libfqx/cst/fqx_cst_writer.h"
#include "libfqx/text/fqx_convert.h"
#include "support/cst_recorder.h"
#include "support/memory_output_stream.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::CstEvent;
using hdxtest::CstRecorder;
using hdxtest::NewCstRecorder;

struct Awkward {
  const char* name;
  std::wstring text;
  // Only the emoji case has ansi false, so WriteAll skips it when writing CP932.
  bool ansi;  // has a CP932 form
};

const Awkward kAwkward[] = {
    {"empty", L"", true},
    {"plain", L"plain", true},
    {"quotes", L"say \"hi\"", true},
    {"lone quote", L"\"", true},
    {"lone backslash", L"\\", true},
    {"trailing backslash", L"C:\\dir\\", true},
    {"backslash quote", L"\\\"", true},
    {"literal escapes", L"\\r\\n\\q", true},
    {"open brace", L"{", true},
    {"close brace", L"}", true},
    {"semicolon", L";", true},
    {"comma", L",", true},
    {"equals", L"=", true},
    {"slashes", L"//", true},
    {"comment-like", L"// not a comment", true},
    {"all separators", L"a, b; c = {d}", true},
    {"crlf", L"line\r\nbreak", true},
    {"lf", L"\n", true},
    {"cr", L"\r", true},
    {"blank lines", L"\r\n\r\n", true},
    {"blanks kept", L"  spaced\t ", true},
    {"japanese", L"表示ソフト", true},
    {"japanese and backslash", L"日本語\\表\"能", true},
    {"wave dash", L"～", true},
    {"emoji", L"😀 é", false},
};

std::string Narrow(const std::wstring& text, int encoding) {
  // Any encoding other than CST_ENCODING_ANSI is converted as UTF-8.
  return ToStdString(encoding == CST_ENCODING_ANSI ? WideToAnsi(text.c_str()) : WideToUtf8(text.c_str()));
}

// One section per text, labelled with it and holding it as a value, then one
// key line with every text as a value.
std::string WriteAll(int encoding, std::vector<const Awkward*>* used) {
  FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  FqxPtr<hdxtest::MemoryOutputStream> sink = hdxtest::MemorySink();
  writer->SetStream(sink.get());
  writer->WriteHeader(encoding);
  std::string all;
  for (const Awkward& a : kAwkward) {
    if (encoding == CST_ENCODING_ANSI && !a.ansi) continue;
    // used keeps the written texts in order, so the test can match events by index.
    used->push_back(&a);
    const std::string narrow = Narrow(a.text, encoding);
    writer->BeginSection("Item", narrow.c_str());
    writer->SetQuotedValue("Value", narrow);
    writer->EndSection();
    // All collects each text already quoted and escaped, joined by ", ". It goes out through
    // SetValue, which adds no quotes of its own, and the reader must split it back into one value
    // per text.
    all += (all.empty() ? "" : ", ") + QuoteCstText(narrow, encoding);
  }
  writer->SetValue("All", all.c_str());
  EXPECT_TRUE(writer->IsGood());
  return sink->Bytes();
}

TEST(CstRoundTrip, AwkwardLabelsAndValuesComeBackUnchanged) {
  for (int encoding : {CST_ENCODING_ANSI, CST_ENCODING_UTF8}) {
    SCOPED_TRACE(encoding);
    std::vector<const Awkward*> used;
    const std::string bytes = WriteAll(encoding, &used);
    std::vector<std::wstring> texts;
    for (const Awkward* a : used) texts.push_back(a->text);
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    ASSERT_TRUE(hdxtest::LoadCst(reader.get(), bytes)) << DescribeCstLoadStatus(reader->GetLoadStatus()).c_str();
    // Each text gives three events (begin, set Value and end), then one set All follows. With all
    // 25 texts in UTF-8 that is 76 events, and 73 for the 24 written in ANSI.
    ASSERT_EQ(reader->events.size(), 3 * texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(used[i]->name);
      const CstEvent& begin = reader->events[3 * i];
      const CstEvent& value = reader->events[3 * i + 1];
      EXPECT_EQ(begin.name, L"Item");
      EXPECT_EQ(begin.label, texts[i]);
      EXPECT_EQ(value.name, L"Value");
      EXPECT_EQ(value.values, std::vector<std::wstring>{texts[i]});
      EXPECT_EQ(reader->events[3 * i + 2].kind, CstEvent::Kind::kEnd);
    }
    EXPECT_EQ(reader->events.back().name, L"All");
    EXPECT_EQ(reader->events.back().values, texts);
  }
}

TEST(CstRoundTrip, InvalidBytesReadBackAsTheirDecodingAndBreakNoStructure) {
  struct {
    const char* name;
    int encoding;
    std::string raw;
  } const cases[] = {
      {"cp932 lone lead before a quote", CST_ENCODING_ANSI, "\x81\"x"},
      {"cp932 lone lead before a backslash", CST_ENCODING_ANSI, "\x9F\\x"},
      {"cp932 lone lead before a line end", CST_ENCODING_ANSI, "\xFC\r\nx"},
      {"cp932 lone lead at the end", CST_ENCODING_ANSI, "x\xE0"},
      {"utf-8 cut sequence before a quote", CST_ENCODING_UTF8, "\xE3\x81\"x"},
      {"utf-8 stray lead before a backslash", CST_ENCODING_UTF8, "\xC3\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
    FqxPtr<hdxtest::MemoryOutputStream> sink = hdxtest::MemorySink();
    writer->SetStream(sink.get());
    writer->WriteHeader(c.encoding);
    writer->BeginSection("S", c.raw.c_str());
    writer->SetQuotedValue("k", c.raw);
    writer->EndSection();
    // The expected text is the raw bytes decoded by the same converter. The check passes only if
    // each broken sequence reads back as that decoding and the label and value still end where
    // they were written.
    const SharedPtr<wchar_t> decoded = c.encoding == CST_ENCODING_ANSI ? AnsiToWide(c.raw) : Utf8ToWide(c.raw);
    const std::wstring expected = decoded.get();
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    ASSERT_TRUE(hdxtest::LoadCst(reader.get(), sink->Bytes()));
    EXPECT_EQ(reader->Lines(), (std::vector<std::wstring>{L"begin S <" + expected + L">",
                                                          L"set k [" + expected + L"]", L"end S"}));
  }
}

TEST(CstSave, SavesAFileThatReadsBack) {
  hdxtest::TempDir dir;
  const std::wstring path = dir.WFile("presets.txt");
  ASSERT_TRUE(SaveCstFileAtomically(path, CST_ENCODING_ANSI, [](FqxCstWriter& w) {
    // The label's first character has trail byte 0x5C, and the expected file shows it kept as
    // written rather than escaped.
    w.BeginSection("Preset", "\x95\x5C\x8E\xA6");
    w.SetQuotedValue("Name", "a;b");
    w.EndSection();
    return true;
  }));
  // The expected bytes hold the "00" header for ANSI, the empty line that opens each section, the
  // label kept raw, and the value in quotes because SetQuotedValue was used.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("presets.txt")),
            "txt 0100txt 00  \r\n\r\nPreset \"\x95\x5C\x8E\xA6\" {\r\n\tName = \"a;b\";\r\n}\r\n");
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  ASSERT_TRUE(reader->LoadFile(path));
  EXPECT_EQ(reader->Lines(), (std::vector<std::wstring>{L"begin Preset <表示>", L"set Name [a;b]", L"end Preset"}));
}

TEST(CstSave, AFailedSaveLeavesThePreviousFile) {
  hdxtest::TempDir dir;
  const std::string old = "txt 0100txt 03  \r\nold = 1;\r\n";
  dir.Write("query.txt", old);
  const std::wstring path = dir.WFile("query.txt");

  EXPECT_FALSE(SaveCstFileAtomically(path, CST_ENCODING_UTF8, [](FqxCstWriter& w) {
    w.SetValue("new", "1");
    return false;  // the caller gave up half-way
  }));
  EXPECT_FALSE(SaveCstFileAtomically(path, CST_ENCODING_UTF8, [](FqxCstWriter& w) {
    // The value alone fills kCstMaxLineBytes, so with the key, quotes and ';' the line is longer
    // than the reader accepts.
    w.SetQuotedValue("new", std::string(kCstMaxLineBytes, 'x'));  // would not read back
    return true;
  }));
  // Encoding 100 needs three header digits, so the save fails before the callback could matter.
  EXPECT_FALSE(SaveCstFileAtomically(path, 100, [](FqxCstWriter&) { return true; }));
  // None of the three failed saves replaced the old bytes.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt")), old);

  // Saving into a directory that does not exist also fails.
  EXPECT_FALSE(SaveCstFileAtomically(dir.WFile("missing/query.txt"), CST_ENCODING_UTF8,
                                     [](FqxCstWriter&) { return true; }));
}

}  // namespace
}  // namespace fqx
