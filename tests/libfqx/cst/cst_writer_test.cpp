/*
 * Tests FqxCstWriter writing into an in-memory sink. It checks golden files in both encodings, the
 * header's encoding digits, the depth counter, behaviour with no stream, how stream references are
 * held and flushed, and when IsGood turns false. Written pairs a fresh writer with a sink already
 * set as its stream, and bytes() returns what the sink holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "libfqx/cst/fqx_cst_writer.h"
#include "support/memory_output_stream.h"

namespace fqx {
namespace {

using hdxtest::MemorySink;

struct Written {
  FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  FqxPtr<hdxtest::MemoryOutputStream> sink = MemorySink();
  Written() { writer->SetStream(sink.get()); }
  const std::string& bytes() const { return sink->Bytes(); }
};

TEST(CstWriter, GoldenUtf8File) {
  Written w;
  ASSERT_TRUE(w.writer->WriteHeader(CST_ENCODING_UTF8));
  w.writer->BeginSection("Query", "a \"b\"");
  w.writer->SetValue("Id", "3");
  w.writer->SetQuotedValue("Content", "x\\y\r\nz");
  w.writer->BeginSection("Inner", nullptr);
  w.writer->SetValue("Flag", "True");
  w.writer->SetValue("Note", nullptr);
  w.writer->EndSection();
  w.writer->EndSection();
  EXPECT_TRUE(w.writer->IsGood());
  EXPECT_EQ(w.bytes(),
            "txt 0100txt 03  \r\n"           // header and its line end
            "\r\n"                           // each section starts with an empty line
            "Query \"a \\\"b\\\"\" {\r\n"    // label quoted and escaped
            "\tId = 3;\r\n"                  // value as given
            "\tContent = \"x\\\\y\\r\\nz\";\r\n"
            "\r\n"
            "\tInner {\r\n"                  // no label
            "\t\tFlag = True;\r\n"           // two tabs at depth 2
            "\t\tNote = ;\r\n"               // null value
            "\t}\r\n"                        // brace at the section's own depth
            "}\r\n");
}

TEST(CstWriter, GoldenAnsiFileKeepsTrailBytes5C) {
  Written w;
  ASSERT_TRUE(w.writer->WriteHeader(CST_ENCODING_ANSI));
  w.writer->BeginSection("Preset", "\x95\x5C\x8E\xA6");            // 表示
  w.writer->SetQuotedValue("Name", "\x83\x5C\x83\x74\x83\x67\\");  // ソフト plus a backslash
  w.writer->SetValue("ThumbImage", "True");
  w.writer->EndSection();
  EXPECT_EQ(w.bytes(),
            "txt 0100txt 00  \r\n"
            "\r\n"
            "Preset \"\x95\x5C\x8E\xA6\" {\r\n"
            "\tName = \"\x83\x5C\x83\x74\x83\x67\\\\\";\r\n"
            "\tThumbImage = True;\r\n"
            "}\r\n");
}

TEST(CstWriter, HeaderEncodingDigits) {
  struct {
    int encoding;
    bool written;
    const char* header;
  } const cases[] = {
      {0, true, "txt 0100txt 00  \r\n"},  {3, true, "txt 0100txt 03  \r\n"},
      {42, true, "txt 0100txt 42  \r\n"}, {99, true, "txt 0100txt 99  \r\n"},
      {-5, true, "txt 0100txt 00  \r\n"}, {100, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Written w;
    EXPECT_EQ(w.writer->WriteHeader(c.encoding), c.written);
    EXPECT_EQ(w.bytes(), c.header);
  }
}

TEST(CstWriter, DepthRules) {
  Written w;
  // A null name writes nothing, not even the empty line, but still adds a level. That is why S
  // below gets one tab and its key two.
  w.writer->BeginSection(nullptr, "ignored");  // nothing written, one level deeper
  EXPECT_EQ(w.writer->GetDepth(), 1);
  w.writer->BeginSection("S", "");  // empty label: none
  // A null key drops the whole key line.
  w.writer->SetValue(nullptr, "dropped");
  w.writer->SetValue("k", "v");
  w.writer->EndSection();
  w.writer->EndSection();
  w.writer->EndSection();  // not below 0
  EXPECT_EQ(w.writer->GetDepth(), 0);
  // Three closing braces appear, one for each EndSection, the first one indented at S's depth.
  EXPECT_EQ(w.bytes(), "\r\n\tS {\r\n\t\tk = v;\r\n\t}\r\n}\r\n}\r\n");
}

// Without a stream WriteHeader fails, the other calls leave the depth at 0, and IsGood is false.
TEST(CstWriter, DoesNothingWithoutAStream) {
  FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  EXPECT_EQ(writer->GetDepth(), 0);
  EXPECT_FALSE(writer->WriteHeader(CST_ENCODING_UTF8));
  writer->BeginSection("S", "l");
  writer->SetValue("k", "v");
  writer->SetQuotedValue("k", "v");
  writer->EndSection();
  EXPECT_EQ(writer->GetDepth(), 0);
  EXPECT_FALSE(writer->IsGood());
}

// SetStream takes a reference to the new stream, and when it replaces one it flushes and releases
// the old. Destroying the writer does the same for the current stream, so each sink ends flushed
// once and back to one reference.
TEST(CstWriter, HoldsOneReferenceAndFlushesOnChangeAndDestruction) {
  FqxPtr<hdxtest::MemoryOutputStream> first = MemorySink();
  FqxPtr<hdxtest::MemoryOutputStream> second = MemorySink();
  {
    FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
    writer->SetStream(first.get());
    EXPECT_EQ(first->RefCount(), 2);
    writer->SetValue("a", "1");
    writer->SetStream(second.get());
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->Flushes(), 1);
    EXPECT_EQ(second->RefCount(), 2);
    writer->SetValue("b", "2");
  }
  EXPECT_EQ(second->RefCount(), 1);
  EXPECT_EQ(second->Flushes(), 1);
  EXPECT_EQ(first->Bytes(), "a = 1;\r\n");
  EXPECT_EQ(second->Bytes(), "b = 2;\r\n");
}

TEST(CstWriter, IsGoodFalseForAFullStreamOrOutputTheReaderRefuses) {
  FqxPtr<FqxCstWriter> full = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  // The 20-byte sink takes the 18-byte header line but not the 14-byte "key = value;" line after
  // it.
  FqxPtr<hdxtest::MemoryOutputStream> small = MemorySink(20);
  full->SetStream(small.get());
  full->WriteHeader(CST_ENCODING_UTF8);
  EXPECT_TRUE(full->IsGood());
  full->SetValue("key", "value");
  EXPECT_FALSE(full->IsGood());

  Written longLine;
  // The quoted line is longer than kCstMaxLineBytes, which the reader refuses, so IsGood is false.
  longLine.writer->SetQuotedValue("k", std::string(kCstMaxLineBytes, 'x'));
  EXPECT_FALSE(longLine.writer->IsGood());

  Written deep;
  // kCstMaxDepth open sections are still good. One more goes past the depth the reader accepts.
  for (size_t i = 0; i < kCstMaxDepth; ++i) deep.writer->BeginSection("S", nullptr);
  EXPECT_TRUE(deep.writer->IsGood());
  deep.writer->BeginSection("S", nullptr);
  EXPECT_FALSE(deep.writer->IsGood());
}

TEST(CstWriter, AnswersItsClassIdThenObject) {
  FqxPtr<FqxCstWriter> writer = FqxAdopt(CreateFqxCstWriter(FQX_HERE));
  EXPECT_STREQ(writer->GetClassId(), kClassIdFqxCstWriter);
  for (const GUID* id : {&kGuidFqxCstWriter, &kGuidFqxObject}) {
    void* out = nullptr;
    ASSERT_EQ(writer->QueryInterface(*id, &out), S_OK);
    EXPECT_EQ(out, static_cast<FqxObject*>(writer.get()));
    // Release drops the reference that QueryInterface added, so the count is back to 1 at the end,
    // and a reader id is refused.
    writer->Release();
  }
  void* out = nullptr;
  EXPECT_EQ(writer->QueryInterface(kGuidFqxCstReader, &out), E_NOINTERFACE);
  EXPECT_EQ(writer->RefCount(), 1);
}

}  // namespace
}  // namespace fqx
