// The tools and bad document paths, end to end with the built programs:
// what is not a document file is refused at once with the reason the
// program's Open shows, a damaged document with the text its message box
// shows, and no tool writes over a document it was not asked to replace.
// A tool that blocks is killed at its deadline and fails the test instead
// of stalling the run.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Thumb/ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/run_program.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"

namespace hdxtest {
namespace {

constexpr char kSetpriv[] = "/usr/bin/setpriv";

ProgramRun Tool(const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), ToolPath(name));
  return RunProgram(args);
}

std::string U32(uint32_t v) {
  uint8_t b[4];
  fqx::PutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string Compressed(const std::string& bytes) {
  std::string packed(compressBound(bytes.size()), '\0');
  uLongf size = packed.size();
  EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), Z_DEFAULT_COMPRESSION));
  packed.resize(size);
  return packed;
}

// What a path is, for "left as it was".
std::string Kind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISCHR(st.st_mode)) return "device";
  return "file:" + ReadAll(path);
}

class DocumentPathTools : public testing::Test {
 protected:
  void SetUp() override {
    m_tree = m_dir.File("Tree");
    ASSERT_EQ(0, mkdir(m_tree.c_str(), 0755));
    m_dir.Write("Tree/new.txt", "new");
    m_csv = m_dir.Write("in.csv", "Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"old.txt\",3,\"Old\",1,\r\n");
  }

  // A document made by the import tool, with one catalog "Old".
  std::string MakeDocument(const std::string& name) {
    const std::string doc = m_dir.File(name);
    const ProgramRun made = Tool("hdx-import", {"csv", m_csv, doc});
    EXPECT_EQ(0, made.exitCode) << made.err;
    return doc;
  }

  TempDir m_dir;
  std::string m_tree;
  std::string m_csv;
};

TEST_F(DocumentPathTools, EveryToolRefusesABadDocumentWithTheReasonTheWindowGives) {
  // Every tool on every bad document: up to 28 s on a busy machine.
  SetCaseDeadline(Scaled(std::chrono::seconds(240)));
  const std::string good = ReadAll(MakeDocument("good.hdxc"));
  ASSERT_GT(good.size(), 32u);
  const std::string fifo = m_dir.File("fifo.hdxc");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string folder = m_dir.File("folder.hdxc");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  // The header kept, the compressed body cut in the middle.
  const std::string cut = m_dir.Write("cut.hdxc", good.substr(0, 16 + (good.size() - 16) / 2));
  // A body that inflates whole but that the reader refuses: a chunk whose
  // header size is wrong.
  const std::string broken = m_dir.Write(
      "broken.hdxc", good.substr(0, 16) + Compressed(good.substr(0, 16) + "cata" + U32(32) + U32(8) + U32(16) +
                                                      std::string(16, '\0')));

  // Bytes of no document, and a document of a version older than any read.
  std::string noise;
  for (uint32_t x = 2463534242u; noise.size() < 4096;) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    noise += static_cast<char>(x);
  }
  const std::string random = m_dir.Write("random.hdxc", noise);
  const std::string older = m_dir.Write("older.hdxc", good.substr(0, 6) + "00" + good.substr(8));
  const std::string headerAlone = m_dir.Write("header.hdxc", good.substr(0, 16));

  struct BadDocument {
    const char* name;
    std::string path;
    std::string window;  // what the program's Open shows
    std::string dump;    // what hdxc-dump says
  };
  const std::string cannotOpen = "\nファイルを開けませんでした。\n";
  const std::string readerLine = "Illegal chunk header. (Invalid header size)";
  const std::string notDocument = "\nIllegal catalog data format.";
  const std::string unreadable = "\ncould not read content";
  const BadDocument documents[] = {
      {"FIFO", fifo, fifo + cannotOpen + "Is a FIFO", fifo + cannotOpen + "Is a FIFO"},
      {"folder", folder, folder + cannotOpen + "Is a directory", folder + cannotOpen + "Is a directory"},
      {"device", "/dev/null", "/dev/null" + cannotOpen + "Is a device", "/dev/null" + cannotOpen + "Is a device"},
      {"cut", cut, cut + unreadable, cut + unreadable + " (the compressed body is damaged or cut short)"},
      {"broken", broken, broken + "\nファイルの読み込みに失敗しました。\n" + readerLine, broken + "\n" + readerLine},
      {"random bytes", random, random + notDocument, random + notDocument},
      {"a CSV file", m_csv, m_csv + notDocument, m_csv + notDocument},
      {"older version", older, older + "\ncatalog data is old version. not supported.",
       older + "\ncatalog data is old version. not supported."},
      {"header alone", headerAlone, headerAlone + unreadable,
       headerAlone + unreadable + " (nothing behind the header)"},
  };
  const std::string out = m_dir.File("out.csv");
  for (const BadDocument& d : documents) {
    SCOPED_TRACE(d.name);
    const std::string before = Kind(d.path);
    struct Command {
      std::string tool;
      std::vector<std::string> args;
    };
    const Command commands[] = {
        {"hdx-scan", {d.path, m_tree}},
        {"hdx-search", {d.path, "txt"}},
        {"hdx-search", {"--scan", m_tree, "--save", d.path, "txt"}},
        {"hdx-export", {"csv", d.path, out}},
        {"hdx-import", {"csv", m_csv, d.path}},
        {"hdx-compare", {d.path, m_tree}},
    };
    for (const Command& c : commands) {
      SCOPED_TRACE(c.tool + " " + c.args.front());
      const ProgramRun run = Tool(c.tool, c.args);
      EXPECT_EQ(1, run.exitCode);
      EXPECT_EQ(d.window + "\n", run.err);
      EXPECT_EQ("", run.out);
      EXPECT_EQ(before, Kind(d.path));
      EXPECT_EQ("missing", Kind(out));
    }
    const ProgramRun dump = Tool("hdxc-dump", {d.path});
    EXPECT_EQ(1, dump.exitCode);
    EXPECT_EQ(d.dump + "\n", dump.err);
    EXPECT_EQ("", dump.out);
  }
}

// "--help" is a request, not a file's name; "--" ends the options, so a
// file whose name starts with "-" can still be dumped.
TEST_F(DocumentPathTools, DumpTakesOptionsAsEveryUnixToolDoes) {
  const std::string doc = MakeDocument("-doc.hdxc");
  const std::string usage = "usage: hdxc-dump [--] FILE\n";
  const ProgramRun help = Tool("hdxc-dump", {"--help"});
  EXPECT_EQ(0, help.exitCode);
  EXPECT_EQ(usage, help.out);
  EXPECT_EQ("", help.err);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"-x"}, {"--nope", doc}, {}}) {
    const ProgramRun wrong = Tool("hdxc-dump", args);
    EXPECT_EQ(2, wrong.exitCode);
    EXPECT_EQ(usage, wrong.err);
  }
  const ProgramRun dump = Tool("hdxc-dump", {"--", doc});
  EXPECT_EQ(0, dump.exitCode) << dump.err;
  EXPECT_NE(std::string::npos, dump.out.find("old.txt")) << dump.out;
}

// Usage asked for is an answer, not an error: to standard output, exit 0,
// in every tool; the same usage after a wrong command line goes to
// standard error with exit 2.
TEST_F(DocumentPathTools, EveryToolPrintsItsUsageWhenAskedForIt) {
  const char* const tools[] = {"hdx-scan",    "hdx-search",    "hdx-compare", "hdx-import",
                               "hdx-export",  "hdxc-dump",     "hdx-devreport", "hdx-codecinfo"};
  for (const char* tool : tools) {
    SCOPED_TRACE(tool);
    const ProgramRun wrong = Tool(tool, {});
    EXPECT_EQ(2, wrong.exitCode);
    EXPECT_EQ("", wrong.out);
    EXPECT_EQ(0u, wrong.err.find(std::string("usage: ") + tool + " ")) << wrong.err;
    for (const char* ask : {"--help", "-h"}) {
      SCOPED_TRACE(ask);
      const ProgramRun help = Tool(tool, {ask});
      EXPECT_EQ(0, help.exitCode);
      EXPECT_EQ(wrong.err, help.out);
      EXPECT_EQ("", help.err);
    }
  }
}

// The check comes before the scan: the folder to scan does not even exist,
// and it is the document that is refused.
TEST_F(DocumentPathTools, ScanRefusesADocumentItCouldNotSaveBeforeScanning) {
  const std::string kept = MakeDocument("kept.hdxc");
  ASSERT_EQ(0, chmod(kept.c_str(), 0444));
  const std::string bytes = ReadAll(kept);
  const std::string nowhere = m_dir.File("no such folder");
  const ProgramRun readOnly = Tool("hdx-scan", {kept, nowhere});
  EXPECT_EQ(1, readOnly.exitCode);
  EXPECT_EQ("hdx-scan: cannot save " + kept + "\n" + kept + " は読み取り専用のため保存できません。\n", readOnly.err);
  EXPECT_EQ(bytes, ReadAll(kept));

  const std::string inMissing = m_dir.File("missing/doc.hdxc");
  const ProgramRun noFolder = Tool("hdx-scan", {inMissing, nowhere});
  EXPECT_EQ(1, noFolder.exitCode);
  EXPECT_EQ("hdx-scan: cannot save " + inMissing + "\n" + inMissing +
                "\nファイルの書き込みに失敗しました。\n(No such file or directory)\n",
            noFolder.err);
}

TEST_F(DocumentPathTools, ScanRefusesAFolderTheUserCannotWriteBeforeScanning) {
  if (geteuid() != 0 || access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  // Reachable by the other user: the folders of the test open to all, and
  // the build tree's and the temporary base's parents too (else skip).
  ASSERT_EQ(0, chmod(m_dir.path().c_str(), 0755));
  const std::vector<std::string> asNobody = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  auto runAsNobody = [&](std::vector<std::string> args) {
    args.insert(args.begin(), asNobody.begin(), asNobody.end());
    return RunProgram(args);
  };
  // Up to its temporary folder, then stopped by the unknown module.
  const ProgramRun probe = runAsNobody({ToolPath("hdx-scan"), "--modules", "bogus", m_dir.File("x.hdxc"), m_tree});
  if (probe.exitCode != 2) GTEST_SKIP() << "hdx-scan does not run as uid 65534 here: " << probe.err;
  if (runAsNobody({"/usr/bin/test", "-x", m_tree}).exitCode != 0)
    GTEST_SKIP() << "uid 65534 cannot reach " << m_tree;

  const std::string doc = m_dir.File("doc.hdxc");
  const ProgramRun run = runAsNobody({ToolPath("hdx-scan"), doc, m_dir.File("no such folder")});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ("hdx-scan: cannot save " + doc + "\n" + doc + "\nファイルの書き込みに失敗しました。\n(Permission denied)\n",
            run.err);
  EXPECT_EQ("missing", Kind(doc));
}

TEST_F(DocumentPathTools, ImportAddsToAnExistingDocumentAndKeepsItsThumbnails) {
  const Bytes jpeg = JpegFile(64, 48, 3, 90);
  m_dir.Write("Tree/photo.jpg", std::string(jpeg.begin(), jpeg.end()));
  const std::string doc = m_dir.File("doc.hdxc");
  const ProgramRun scanned = Tool("hdx-scan", {"--modules", "thumbs", doc, m_tree});
  ASSERT_EQ(0, scanned.exitCode) << scanned.err;

  const ProgramRun imported = Tool("hdx-import", {"csv", m_csv, doc});
  ASSERT_EQ(0, imported.exitCode) << imported.err;
  EXPECT_EQ("catalogs 1\nitems 1\ndropped 0\n", imported.out);

  EnsureSystemTempFolder();
  GetThumbDB().Close();
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile files(bridge);
  ScriptedPrompter prompter;
  hdx::ScopedPrompter scoped(prompter);
  {
    HDXDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(platform::DecodeOsName(doc)));
    ASSERT_EQ(2u, opened.m_catalogs.size());
    EXPECT_EQ(L"Old", opened.m_catalogs[1]->m_name);
    const hdx::CatalogItem* photo = nullptr;
    for (const auto& item : opened.m_catalogs[0]->GetRootFolder()->Children())
      if (item->GetName() == L"photo.jpg") photo = item.get();
    ASSERT_NE(nullptr, photo);
    auto thumb = std::dynamic_pointer_cast<hdx::CatalogExtensionThumb>(photo->FindExtension(L"Thumbnail"));
    ASSERT_NE(nullptr, thumb);
    ASSERT_EQ(1u, thumb->m_offsets.size());
    std::wstring picture;
    ASSERT_TRUE(GetThumbDB().GetThumbFile(thumb->m_offsets[0], &picture));
    const std::string bytes = FileBytes(picture);
    unlink(platform::EncodeOsName(picture).c_str());
    EXPECT_EQ("\xFF\xD8", bytes.substr(0, 2));
    opened.OnCloseDocument();
  }
  GetThumbDB().Close();
  g_pCurrentDoc = nullptr;
}

TEST_F(DocumentPathTools, SearchSavesItsScanIntoAnExistingDocumentAndSearchesTheScanAlone) {
  const std::string doc = MakeDocument("doc.hdxc");
  const ProgramRun saved = Tool("hdx-search", {"--scan", m_tree, "--save", doc, "txt"});
  ASSERT_EQ(0, saved.exitCode) << saved.err;
  EXPECT_EQ("Tree\tnew.txt\n", saved.out);
  const ProgramRun both = Tool("hdx-search", {doc, "txt"});
  ASSERT_EQ(0, both.exitCode) << both.err;
  EXPECT_EQ("Old\told.txt\nTree\tnew.txt\n", both.out);
}

TEST_F(DocumentPathTools, AnExportOverTheDocumentItselfIsRefused) {
  // Every format over every name of the document: up to 34 s on a busy machine.
  SetCaseDeadline(Scaled(std::chrono::seconds(240)));
  const std::string doc = MakeDocument("doc.hdxc");
  const std::string bytes = ReadAll(doc);
  const std::string link = m_dir.File("hard.hdxc");
  ASSERT_EQ(0, ::link(doc.c_str(), link.c_str()));
  const std::string symlink = m_dir.File("soft.hdxc");
  ASSERT_EQ(0, ::symlink(doc.c_str(), symlink.c_str()));
  // On a file system that ignores case (exFAT) another spelling of the name
  // is the document too, while it may have an inode of its own: the name
  // alone decides, wherever it is.
  const std::string sub = m_dir.File("sub");
  ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
  // Such file systems fold names to upper case: the final sigma, the long
  // s and the dotless i meet their upper cases and the other lower ones.
  struct Spelling {
    const char* document;
    const char* output;
  };
  const Spelling spellings[] = {
      {"Ärger.hdxc", "ärger.HDXC"},
      {"\u03c3x.hdxc", "\u03c2x.hdxc"},
      {"\u03a3y.hdxc", "\u03c2y.hdxc"},
      {"\u017f.hdxc", "s.hdxc"},
      {"\u0131.hdxc", "I.hdxc"},
      {"i.hdxc", "\u0131.HDXC"},
  };
  struct Case {
    std::string doc;
    std::string output;
  };
  std::vector<Case> cases = {
      {doc, doc},
      {doc, link},
      {doc, symlink},
      {doc, m_dir.path() + "/./doc.hdxc"},
      {doc, m_dir.File("DOC.HDXC")},
      {doc, sub + "/../Doc.hdxc"},
  };
  for (const Spelling& s : spellings) cases.push_back({MakeDocument(s.document), m_dir.File(s.output)});
  auto refuseAll = [&](const std::vector<Case>& table) {
    for (const char* format : {"csv", "html", "pdf"}) {
      for (const Case& c : table) {
        SCOPED_TRACE(std::string(format) + " " + c.output);
        const std::string docBytes = ReadAll(c.doc);
        const std::string before = Kind(c.output);
        const ProgramRun run = Tool("hdx-export", {format, c.doc, c.output});
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ(
            "hdx-export: エクスポート出来ませんでした。 The output file is the catalog document itself, or its "
            "name differs from the document's only in case.\n",
            run.err);
        EXPECT_EQ(docBytes, ReadAll(c.doc));
        EXPECT_EQ(before, Kind(c.output));
      }
    }
  };
  refuseAll(cases);
  EXPECT_EQ(bytes, ReadAll(doc));
  EXPECT_EQ("missing", Kind(m_dir.File("DOC.HDXC")));
  // Where each spelling has an inode of its own, as on exFAT through FUSE,
  // the other spelling is refused though it is another file here, and so
  // is a link to it.
  m_dir.Write("DOC.HDXC", "spelled");
  const std::string spelled = m_dir.File("spelled.csv");
  ASSERT_EQ(0, ::symlink(m_dir.File("DOC.HDXC").c_str(), spelled.c_str()));
  std::vector<Case> ownInodes = {{doc, spelled}};
  for (const Spelling& s : spellings) {
    m_dir.Write(s.output, "spelled");
    ownInodes.push_back({m_dir.File(s.document), m_dir.File(s.output)});
  }
  refuseAll(ownInodes);
  EXPECT_EQ("spelled", ReadAll(m_dir.File("DOC.HDXC")));
  ASSERT_EQ(0, ::unlink(m_dir.File("DOC.HDXC").c_str()));
  // Another file is written as ever, also one of that name in another folder.
  for (const std::string& output : {m_dir.File("out.csv"), sub + "/DOC.HDXC", m_dir.File("doc.hdxc.csv")}) {
    SCOPED_TRACE(output);
    const ProgramRun other = Tool("hdx-export", {"csv", doc, output});
    EXPECT_EQ(0, other.exitCode) << other.err;
    EXPECT_EQ("Dir,", ReadAll(output).substr(0, 4));
  }
}

}  // namespace
}  // namespace hdxtest
