/*
 * Tests the CST reader by loading a header line plus text through LoadCst and comparing what a
 * CstRecorder subclass received. Lines() renders those calls as strings such as "begin Name
 * <label>", "set key [v1] [v2]" and "end Name". Case tables cover the parse rules, header
 * rejection, truncated input with the line and section it reports, and the bounds on depth, line
 * length and values per key line. Each check builds a fresh recorder, because its events, refused
 * names, header answers and load status belong to one load. The last tests cover stream faults,
 * loading by path, the status text and the object's interface answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libfqx/cst/fqx_cst_reader.h"
#include "support/cst_recorder.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::CstEvent;
using hdxtest::CstRecorder;
using hdxtest::LoadCst;
using hdxtest::NewCstRecorder;
using Lines = std::vector<std::wstring>;

// A file with the given text after the header line (line 1).
std::string Cst(const std::string& text, const char* encoding = "03") {
  return std::string("txt 0100txt ") + encoding + "  \r\n" + text;
}

// lines holds the expected Lines() output, one string per call to the subclass, in call order.
struct ReadCase {
  const char* name;
  std::string text;
  Lines lines;
};

// These cases show that a label is the last token before '{' and that '=' and '{' after a key's
// '=' are kept as values. They also show that a '}' ends a pending key line or drops a bare name,
// and that quoting turns any separator into plain text.
const ReadCase kReadCases[] = {
    {"section with a quoted label",
     "Preset \"My preset\" {\r\n\tName = x;\r\n}\r\n",
     {L"begin Preset <My preset>", L"set Name [x]", L"end Preset"}},
    {"three values and none",
     "S {\r\n\tk = a, b, c;\r\n\tempty = ;\r\n}\r\n",
     {L"begin S <>", L"set k [a] [b] [c]", L"set empty", L"end S"}},
    {"quoted semicolon and escaped quote",
     "S { k = \"a;b\\\"c\"; }",
     {L"begin S <>", L"set k [a;b\"c]", L"end S"}},
    {"dropped and doubled backslash",
     "S { k = \"a\\qb\", \"a\\\\b\"; }",
     {L"begin S <>", L"set k [aqb] [a\\b]", L"end S"}},
    {"comment lines",
     "// S { k = v; }\r\nT {\r\n\t// k = v;\r\n\tj = w; // trailing\r\n}\r\n",
     {L"begin T <>", L"set j [w]", L"end T"}},
    {"nested sections",
     "A \"1\" {\r\n\tB \"2\" {\r\n\t\tk = v;\r\n\t}\r\n\tj = w;\r\n}\r\n",
     {L"begin A <1>", L"begin B <2>", L"set k [v]", L"end B", L"set j [w]", L"end A"}},
    {"closing brace ends the last key line", "S { k = v }", {L"begin S <>", L"set k [v]", L"end S"}},
    {"closing brace after a bare =", "S { k = }", {L"begin S <>", L"end S"}},
    {"stray closing braces ignored", "} S { } }", {L"begin S <>", L"end S"}},
    {"label is the last token before {", "S a b \"c d\" {}", {L"begin S <c d>", L"end S"}},
    {"= and { are values", "k = a = b { c;", {L"set k [a] [=] [b] [{] [c]"}},
    {"closing brace after a name drops it", "S { T }", {L"begin S <>", L"end S"}},
    {"empty quoted value", "k = \"\";", {L"set k []"}},
    {"quoted structure is text",
     "S \"}\" { k = \";\", \"}\", \",\", \"{\", \"=\"; }",
     {L"begin S <}>", L"set k [;] [}] [,] [{] [=]", L"end S"}},
    {"quoted name and key", "\"{\" { \"=\" = v; }", {L"begin { <>", L"set = [v]", L"end {"}},
};

TEST(CstReader, CallsTheSubclassPerSectionAndKeyLine) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // Each case is loaded with both chunk values, 1 and UINT32_MAX, and must give the same lines
    // each time.
    for (uint32_t chunk : {1u, UINT32_MAX}) {
      FqxPtr<CstRecorder> reader = NewCstRecorder();
      // On failure the status text is printed, so the trace shows where the load stopped.
      EXPECT_TRUE(LoadCst(reader.get(), Cst(c.text), chunk))
          << DescribeCstLoadStatus(reader->GetLoadStatus()).c_str();
      EXPECT_EQ(reader->Lines(), c.lines);
    }
  }
}

TEST(CstReader, RefusedSectionIsSkippedWithEverythingInIt) {
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  // Names in refused make the recorder decline those sections. The declined section still gets its
  // begin call, but not its end call or any call for what it holds. The reader must still match
  // the nested braces to find where Skip ends, so that Keep is read normally.
  reader->refused = {L"Skip"};
  ASSERT_TRUE(LoadCst(reader.get(), Cst("Skip {\r\n"
                                         "\tInner { k = v; Deeper { } }\r\n"
                                         "\tj = \"}\", \"{\";\r\n"  // quoted braces do not count
                                         "}\r\n"
                                         "Keep { k = v; }\r\n")));
  EXPECT_EQ(reader->Lines(), (Lines{L"begin Skip <>", L"begin Keep <>", L"set k [v]", L"end Keep"}));
}

TEST(CstReader, CurrentSectionDuringEachCall) {
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  ASSERT_TRUE(LoadCst(reader.get(), Cst("top = 1;\r\nA { B { k = v; } }\r\n")));
  std::vector<std::wstring> sections;
  // Each event stores the current section at the moment of its call. The top-level key sees "",
  // begin A sees A, and begin B, its key and end B all see B.
  for (const CstEvent& e : reader->events) sections.push_back(e.section);
  // A section is open during its BeginSection and its EndSection.
  EXPECT_EQ(sections, (Lines{L"", L"A", L"B", L"B", L"B", L"A"}));
  // Once every section has closed, the current section is empty again.
  EXPECT_EQ(reader->GetCurrentSection(), L"");
}

// Header encoding "00" reads as CST_ENCODING_ANSI (CP932) and "03" as CST_ENCODING_UTF8. Both
// files must decode to the same wide strings.
TEST(CstReader, ReadsBothEncodings) {
  FqxPtr<CstRecorder> ansi = NewCstRecorder();
  // 日本 and 表 in CP932; 表 ends in 0x5C, which is no backslash.
  ASSERT_TRUE(LoadCst(ansi.get(), Cst("S \"\x93\xFA\x96\x7B\" { k = \"\x95\x5C\"; }", "00")));
  EXPECT_EQ(ansi->Lines(), (Lines{L"begin S <日本>", L"set k [表]", L"end S"}));
  EXPECT_EQ(ansi->GetHeader().encoding, CST_ENCODING_ANSI);

  FqxPtr<CstRecorder> utf8 = NewCstRecorder();
  ASSERT_TRUE(LoadCst(utf8.get(), Cst("S \"日本\" { k = \"表\"; }", "03")));
  EXPECT_EQ(utf8->Lines(), (Lines{L"begin S <日本>", L"set k [表]", L"end S"}));
  EXPECT_EQ(utf8->GetHeader().encoding, CST_ENCODING_UTF8);
}

TEST(CstReader, EmptyTextAfterTheHeaderLoads) {
  // Nothing after the header, a lone line end, and blank or comment-only lines all give no
  // callbacks and still count as a complete file.
  for (const char* text : {"", "\r\n", "\r\n\r\n// only a comment\r\n"}) {
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    EXPECT_TRUE(LoadCst(reader.get(), Cst(text))) << text;
    EXPECT_TRUE(reader->events.empty());
  }
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  // A header with no line end after it also loads.
  EXPECT_TRUE(LoadCst(reader.get(), "txt 0100txt 03  "));  // the header alone
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  CstLoadCode code;
  // headerChecks counts the recorder's header checks before the failure. It is 0 when the 16 bytes
  // are not all there and 1 for an unknown encoding, so an unknown encoding still reaches the
  // check once.
  int headerChecks;
};

const HeaderCase kHeaderCases[] = {
    {"empty", "", CstLoadCode::kShortHeader, 0},
    {"15 bytes", "txt 0100txt 03 ", CstLoadCode::kShortHeader, 0},
    {"encoding 01", "txt 0100txt 01  S { k = v; }", CstLoadCode::kUnknownEncoding, 1},
    {"encoding 99", "txt 0100txt 99  S { }", CstLoadCode::kUnknownEncoding, 1},
    {"encoding not digits", "txt 0100txt 0:  S { }", CstLoadCode::kUnknownEncoding, 1},
};

TEST(CstReader, RejectsHeadersBeforeAnyCallback) {
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    EXPECT_FALSE(LoadCst(reader.get(), c.bytes));
    EXPECT_EQ(reader->GetLoadStatus().code, c.code);
    EXPECT_EQ(reader->GetLoadStatus().line, 0u);
    EXPECT_EQ(reader->headerChecks, c.headerChecks);
    EXPECT_TRUE(reader->events.empty());
  }

  FqxPtr<CstRecorder> refusing = NewCstRecorder();
  // With takeHeaders false the recorder turns down a valid header, so the load fails with
  // kHeaderRefused before any event.
  refusing->takeHeaders = false;
  EXPECT_FALSE(LoadCst(refusing.get(), Cst("S { k = v; }")));
  EXPECT_EQ(refusing->GetLoadStatus().code, CstLoadCode::kHeaderRefused);
  EXPECT_TRUE(refusing->events.empty());

  FqxPtr<CstRecorder> reader = NewCstRecorder();
  // Load with a null stream fails with kNoInput.
  EXPECT_FALSE(reader->Load(nullptr));
  EXPECT_EQ(reader->GetLoadStatus().code, CstLoadCode::kNoInput);
}

struct CutCase {
  const char* name;
  std::string text;
  CstLoadCode code;
  uint32_t line;
  // section is the innermost section still open when the fault shows. In "unclosed nested section"
  // T has already closed, so S is named.
  const wchar_t* section;
  Lines lines;  // what the subclass got before the fault showed
};

// A quote that only the file's last line end closes still counts as unterminated, unlike the
// mid-file case tested further on.
const CutCase kCutCases[] = {
    {"unclosed section", "A { k = v; }\r\nS {\r\n\tk = v;\r\n", CstLoadCode::kUnclosedSection, 4, L"S",
     {L"begin A <>", L"set k [v]", L"end A", L"begin S <>", L"set k [v]"}},
    {"unclosed nested section", "S { T { } \r\n", CstLoadCode::kUnclosedSection, 2, L"S",
     {L"begin S <>", L"begin T <>", L"end T"}},
    {"unclosed refused section", "Skip { Inner { }\r\n", CstLoadCode::kUnclosedSection, 2, L"Skip",
     {L"begin Skip <>"}},
    {"quote open at the end", "S {\r\n\tk = \"abc", CstLoadCode::kUnterminatedQuote, 3, L"S", {L"begin S <>"}},
    {"quote open at the end before blank lines", "k = \"abc\r\n\r\n", CstLoadCode::kUnterminatedQuote, 2, L"",
     {}},
    {"label quote open", "S \"lab", CstLoadCode::kUnterminatedQuote, 2, L"", {}},
    {"key line without its end", "k = v", CstLoadCode::kIncompleteItem, 2, L"", {}},
    {"heading without its brace", "S \"label\"\r\n", CstLoadCode::kIncompleteItem, 2, L"", {}},
};

TEST(CstReader, TruncatedInputIsAFailureWithItsLine) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.name);
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    reader->refused = {L"Skip"};
    EXPECT_FALSE(LoadCst(reader.get(), Cst(c.text)));
    EXPECT_EQ(reader->GetLoadStatus().code, c.code);
    EXPECT_EQ(reader->GetLoadStatus().line, c.line);
    EXPECT_EQ(reader->GetLoadStatus().section, c.section);
    EXPECT_EQ(reader->Lines(), c.lines);
  }
}

TEST(CstReader, QuoteClosedByALineEndInsideTheFileIsTolerated) {
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  // Inside the file a line end closes the open quote. The ';' on the next line then ends the key
  // line, and the value comes out as a;b.
  EXPECT_TRUE(LoadCst(reader.get(), Cst("S { k = \"a;b\r\n; }\r\n")));
  EXPECT_EQ(reader->Lines(), (Lines{L"begin S <>", L"set k [a;b]", L"end S"}));
}

TEST(CstReader, EveryCutOfAWholeFileBeforeItsLastBraceFails) {
  const std::string whole = Cst(
      "\r\nQuery \"a \\\"b\\\"\" {\r\n\tId = 3;\r\n\tContent = \"x\\\\y\\r\\nz\";\r\n"
      "\r\n\tInner {\r\n\t\tFlag = True;\r\n\t}\r\n}\r\n");
  const size_t firstName = whole.find("Query");
  const size_t lastBrace = whole.rfind('}');
  for (size_t n = 0; n <= whole.size(); ++n) {
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    // A cut loads only if it keeps the whole 16-byte header and stops at or before the first
    // section name, so only blank text follows, or if it keeps the last brace. Every other cut
    // must fail, including one inside the header and one in the middle of a name, quote or
    // section.
    const bool complete = (n >= kCstHeaderSize && n <= firstName) || n > lastBrace;
    EXPECT_EQ(LoadCst(reader.get(), whole.substr(0, n)), complete) << "cut at " << n;
  }
}

TEST(CstReader, BoundsNestingDepth) {
  auto named = [](size_t depth) {
    std::string text;
    // named(d) opens d sections S, one per line, then closes them one per line.
    for (size_t i = 0; i < depth; ++i) text += "S {\r\n";
    for (size_t i = 0; i < depth; ++i) text += "}\r\n";
    return Cst(text);
  };
  FqxPtr<CstRecorder> deep = NewCstRecorder();
  EXPECT_TRUE(LoadCst(deep.get(), named(kCstMaxDepth)));
  FqxPtr<CstRecorder> tooDeep = NewCstRecorder();
  EXPECT_FALSE(LoadCst(tooDeep.get(), named(kCstMaxDepth + 1)));
  EXPECT_EQ(tooDeep->GetLoadStatus().code, CstLoadCode::kTooDeep);
  EXPECT_EQ(tooDeep->GetLoadStatus().line, kCstMaxDepth + 2);

  // Skipped levels count as well: the refused section is one of them.
  auto skipped = [](size_t depth) {
    // skipped(d) opens Skip and then d - 1 sections S on one line, then closes all d. The reader
    // must count depth while it skips, so one level too many still fails.
    std::string text = "Skip {";
    for (size_t i = 1; i < depth; ++i) text += " S {";
    return Cst(text + std::string(depth, '}'));
  };
  FqxPtr<CstRecorder> skipDeep = NewCstRecorder();
  skipDeep->refused = {L"Skip"};
  EXPECT_TRUE(LoadCst(skipDeep.get(), skipped(kCstMaxDepth)));
  FqxPtr<CstRecorder> skipTooDeep = NewCstRecorder();
  skipTooDeep->refused = {L"Skip"};
  EXPECT_FALSE(LoadCst(skipTooDeep.get(), skipped(kCstMaxDepth + 1)));
  EXPECT_EQ(skipTooDeep->GetLoadStatus().code, CstLoadCode::kTooDeep);
}

TEST(CstReader, BoundsLineLength) {
  // `k = "x...x";` exactly as long as a line may be, then one byte longer.
  const std::string fixed = "k = \"\";";
  const std::string fits = "k = \"" + std::string(kCstMaxLineBytes - fixed.size(), 'x') + "\";";
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  // The line of exactly kCstMaxLineBytes loads with its CRLF after it, so the CRLF is not counted
  // against the limit.
  ASSERT_TRUE(LoadCst(reader.get(), Cst(fits + "\r\n")));
  ASSERT_EQ(reader->events.size(), 1u);
  EXPECT_EQ(reader->events[0].values.at(0).size(), kCstMaxLineBytes - fixed.size());

  const std::string tooLong = "k = \"" + std::string(kCstMaxLineBytes - fixed.size() + 1, 'x') + "\";";
  FqxPtr<CstRecorder> refused = NewCstRecorder();
  EXPECT_FALSE(LoadCst(refused.get(), Cst("a = 1;\r\n" + tooLong + "\r\nb = 2;\r\n")));
  EXPECT_EQ(refused->GetLoadStatus().code, CstLoadCode::kLineTooLong);
  EXPECT_EQ(refused->GetLoadStatus().line, 3u);
  EXPECT_EQ(refused->Lines(), (Lines{L"set a [1]"}));
}

TEST(CstReader, BoundsValuesPerKeyLine) {
  auto values = [](size_t count) {
    // values(n) writes one key line with n comma-separated values.
    std::string text = "k = v";
    for (size_t i = 1; i < count; ++i) text += ",v";
    return Cst(text + ";");
  };
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  ASSERT_TRUE(LoadCst(reader.get(), values(kCstMaxValues)));
  EXPECT_EQ(reader->events.at(0).values.size(), kCstMaxValues);
  FqxPtr<CstRecorder> tooMany = NewCstRecorder();
  EXPECT_FALSE(LoadCst(tooMany.get(), values(kCstMaxValues + 1)));
  EXPECT_EQ(tooMany->GetLoadStatus().code, CstLoadCode::kTooManyValues);
  // No event is recorded, so a key line with too many values never reaches the subclass.
  EXPECT_TRUE(tooMany->events.empty());
}

TEST(CstReader, StreamFaultsAreFailures) {
  const std::string text = Cst("S { k = v; }\r\n");
  struct {
    int32_t stateAfter;
    CstLoadCode code;
  } const cases[] = {
      {kIOStateBad, CstLoadCode::kReadError},
      {kIOStateEnd | kIOStateFailed, CstLoadCode::kReadError},
      {kIOStateGood, CstLoadCode::kNotAtEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stateAfter);
    FqxPtr<CstRecorder> reader = NewCstRecorder();
    // Hands out its bytes, then either fails or stays "good" without ever
    // showing the end.
    FqxPtr<hdxtest::MemoryInputStream> in = hdxtest::MemoryStream(text);
    in->FailAt(text.size(), c.stateAfter);
    EXPECT_FALSE(reader->Load(in.get()));
    EXPECT_EQ(reader->GetLoadStatus().code, c.code);
  }
}

TEST(CstReader, LoadsAFileByPath) {
  hdxtest::TempDir dir;
  dir.Write("query.txt", Cst("Query \"q\" { Name = n; }\r\n"));
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  ASSERT_TRUE(reader->LoadFile(dir.WFile("query.txt")));
  EXPECT_EQ(reader->Lines(), (Lines{L"begin Query <q>", L"set Name [n]", L"end Query"}));

  FqxPtr<CstRecorder> missing = NewCstRecorder();
  // A file that does not exist fails with kOpenFailed.
  EXPECT_FALSE(missing->LoadFile(dir.WFile("none.txt")));
  EXPECT_EQ(missing->GetLoadStatus().code, CstLoadCode::kOpenFailed);
}

TEST(CstReader, DescribesWhereItStopped) {
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  EXPECT_FALSE(LoadCst(reader.get(), Cst("A {\r\n\tPreset \"x\" {\r\n\t\tk = v;\r\n")));
  // The description gives the line of the fault and the innermost open section, Preset, not A.
  EXPECT_EQ(DescribeCstLoadStatus(reader->GetLoadStatus()),
            L"line 4: the file ends before a section is closed (section \"Preset\")");
  EXPECT_EQ(DescribeCstLoadStatus(CstLoadStatus{CstLoadCode::kShortHeader, 0, L""}),
            L"the file is shorter than its 16-byte header");
}

// QueryInterface for the reader's own id and for the base object returns the same FqxObject
// pointer and adds a reference. Release drops it again so the count is 1 before the next id. A
// writer id is refused, with out left null.
TEST(CstReader, AnswersItsClassIdThenObject) {
  FqxPtr<CstRecorder> reader = NewCstRecorder();
  EXPECT_STREQ(reader->GetClassId(), kClassIdFqxCstReader);
  for (const GUID* id : {&kGuidFqxCstReader, &kGuidFqxObject}) {
    void* out = nullptr;
    ASSERT_EQ(reader->QueryInterface(*id, &out), S_OK);
    EXPECT_EQ(out, static_cast<FqxObject*>(reader.get()));
    EXPECT_EQ(reader->RefCount(), 2);
    reader->Release();
  }
  void* out = nullptr;
  EXPECT_EQ(reader->QueryInterface(kGuidFqxCstWriter, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace fqx
