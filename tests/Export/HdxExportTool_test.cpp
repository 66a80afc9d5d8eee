// The export tool end to end: a document made by the import tool, written
// back as CSV and HTML by the built program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../Print/PageRecorder.h"
#include "../Thumb/ThumbTestSupport.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Print/CairoPrintSurface.h"
#include "Print/PdfPrinting.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"

extern char** environ;

namespace hdxtest {
namespace {

// The tools are built into one folder.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every catalog of `doc`, as the tool targets them without --catalogs.
hdx::OutputTarget EveryCatalog(const HDXDoc& doc) {
  hdx::OutputTarget target;
  for (const hdx::CatalogPtr& catalog : doc.m_catalogs) target.catalogIds.push_back(catalog->m_id);
  return target;
}

class HdxExportTool : public testing::Test {
 protected:
  void SetUp() override {
    const std::string csv = m_dir.Write(
        "in.csv", platform::WideToCp932(L"Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"写真\",<DIR>,\"盤\",1,\r\n"
                                        L"\"写真\",\"海.jpg\",3,\"盤\",1,\r\n\"\",\"x\",5,\"二\",2,\r\n"));
    m_doc = m_dir.File("doc.hdxc");
    ProgramRun made = RunProgram({ToolPath("hdx-import"), "csv", csv, m_doc});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }

  TempDir m_dir;
  std::string m_doc;
};

TEST_F(HdxExportTool, WritesTheChosenCatalogsWithTheChosenColumns) {
  const std::string out = m_dir.File("out.csv");
  const struct {
    std::vector<std::string> options;
    std::wstring expected;
  } kCases[] = {
      {{"--switches", "11000000000000000"},
       L"Dir,Name,Size,\r\n\"\",\"写真\",<DIR>,\r\n\"写真\",\"海.jpg\",3,\r\n\"\",\"x\",5,\r\n"},
      {{"--tab", "--switches", "10000000000000000", "--catalogs", "2"}, L"Dir\tName\t\r\n\"\"\t\"x\"\t\r\n"},
      {{"--switches", "10000000000000000", "--catalogs", "9"}, L"Dir,Name,\r\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv{ToolPath("hdx-export")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"csv", m_doc, out});
    ProgramRun run = RunProgram(argv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadAll(out), platform::WideToCp932(c.expected));
  }
  ProgramRun html = RunProgram({ToolPath("hdx-export"), "--scheme", "1", "html", m_doc, m_dir.File("out.html")});
  ASSERT_EQ(html.exitCode, 0) << html.err;
  const std::string page = ReadAll(m_dir.File("out.html"));
  EXPECT_NE(page.find(platform::WideToCp932(L"<h1>盤</h1>\r\n<table>")), std::string::npos);
  EXPECT_NE(page.find("h1    { color:yellow; }"), std::string::npos);
}

TEST_F(HdxExportTool, FailuresLeaveTheOutputAlone) {
  const std::string kept = m_dir.Write("kept.csv", "earlier");
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } kCases[] = {
      {{"--switches", "101", "csv", m_doc, kept}, 2},
      {{"--catalogs", "1,x", "csv", m_doc, kept}, 2},
      {{"xml", m_doc, kept}, 2},
      {{"csv", m_dir.File("none.hdxc"), kept}, 1},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv{ToolPath("hdx-export")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(ReadAll(kept), "earlier");
  }
  // An output that cannot be written is named with the system's reason.
  const std::string folder = m_dir.File("folder");
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
  const struct {
    std::string output;
    const char* reason;
  } kOutputs[] = {
      {m_dir.File("none/out.csv"), "No such file or directory"},
      {kept + "/x.csv", "Not a directory"},
      {folder, "Is a directory"},
  };
  for (const char* format : {"csv", "html", "pdf"}) {
    for (const auto& c : kOutputs) {
      SCOPED_TRACE(std::string(format) + " " + c.output);
      ProgramRun run = RunProgram({ToolPath("hdx-export"), format, m_doc, c.output});
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ("hdx-export: エクスポート出来ませんでした。 " + c.output + ": " + c.reason + "\n", run.err);
      EXPECT_EQ(ReadAll(kept), "earlier");
    }
  }
}

// Names of the tool's own standard output, each the way a caller may
// spell it.
const char* const kStandardOutputNames[] = {
    "/dev/stdout", "/dev/fd/1", "/dev/fd/./1", "/dev//fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1",
};

// Standard output, however named, is written through as any tool writes
// it: on a file the shell opened for a group of commands the caller's own
// lines before and after go around the export, for the position is
// shared; on a pipe the export goes down the pipe. The file is never
// replaced, so nothing lands in an unlinked one.
TEST_F(HdxExportTool, WritesStandardOutputHoweverNamed) {
  const std::string tool = ToolPath("hdx-export");
  const std::string regular = m_dir.File("out.csv");
  ASSERT_EQ(0, RunProgram({tool, "csv", m_doc, regular}).exitCode);
  const std::string csv = ReadAll(regular);
  ASSERT_NE(std::string::npos, csv.find("x")) << csv;
  const std::string grouped = m_dir.File("grouped.csv"), piped = m_dir.File("piped.csv");
  for (const char* name : kStandardOutputNames) {
    SCOPED_TRACE(name);
    ProgramRun file = RunProgram({tool, "csv", m_doc, name});
    EXPECT_EQ(0, file.exitCode) << file.err;
    EXPECT_EQ(csv, file.out);
    ProgramRun group =
        RunProgram({"/bin/sh", "-c", "{ echo '# header' && \"$0\" csv \"$1\" \"$2\" && echo '# footer'; } > \"$3\"",
                    tool, m_doc, name, grouped});
    EXPECT_EQ(0, group.exitCode) << group.err;
    EXPECT_EQ("# header\n" + csv + "# footer\n", ReadAll(grouped));
    ProgramRun pipe = RunProgram(
        {"/bin/bash", "-c", "set -o pipefail; \"$0\" csv \"$1\" \"$2\" | cat > \"$3\"", tool, m_doc, name, piped});
    EXPECT_EQ(0, pipe.exitCode) << pipe.err;
    EXPECT_EQ(csv, ReadAll(piped));
  }
  EXPECT_EQ(std::vector<std::string>({"doc.hdxc", "grouped.csv", "in.csv", "out.csv", "piped.csv"}),
            Names(m_dir.path()));
}

// An output that is not a regular file is written into, as any Unix tool
// writes into it, and stays what it was: a PDF down a pipe, a FIFO with a
// reader, the null device. A socket is refused.
TEST_F(HdxExportTool, WritesIntoOutputsThatAreNotRegularFiles) {
  const std::string tool = ToolPath("hdx-export");
  const std::string regular = m_dir.File("out.csv");
  ASSERT_EQ(0, RunProgram({tool, "csv", m_doc, regular}).exitCode);
  const std::string csv = ReadAll(regular);
  ASSERT_NE(std::string::npos, csv.find("x")) << csv;

  ProgramRun pdf = RunProgram({"/bin/sh", "-c", "\"$0\" pdf \"$1\" /dev/stdout | cat", tool, m_doc});
  EXPECT_EQ(0, pdf.exitCode) << pdf.err;
  EXPECT_EQ("%PDF", pdf.out.substr(0, 4));

  const std::string fifo = m_dir.File("out.fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  std::string got;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    if (fd >= 0) ::close(fd);
  });
  ProgramRun fed = RunProgram({tool, "csv", m_doc, fifo});
  // A tool that never opened the FIFO leaves the reader waiting: let it go.
  const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_EQ(0, fed.exitCode) << fed.err;
  EXPECT_EQ(csv, got);

  ProgramRun null = RunProgram({tool, "csv", m_doc, "/dev/null"});
  EXPECT_EQ(0, null.exitCode) << null.err;

  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = m_dir.File("out.sock");
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  sockPath.copy(address.sun_path, sockPath.size());
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ProgramRun refused = RunProgram({tool, "csv", m_doc, sockPath});
  ::close(sock);
  EXPECT_EQ(1, refused.exitCode);
  EXPECT_NE(std::string::npos, refused.err.find("Is a socket")) << refused.err;

  struct stat st {};
  ASSERT_EQ(0, ::lstat(fifo.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(0, ::lstat("/dev/null", &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(0, ::lstat(sockPath.c_str(), &st));
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// Without /proc (a chroot, a mount namespace without it) the tools save
// as anywhere: a new document, a new export, one over an earlier file;
// standard output, known by its names then, is written through on a file
// the caller writes around the exports and on a pipe. (A sanitizer build,
// whose tools cannot run without /proc, has SaveFileAtomically test the
// saves without /proc in-process.)
TEST_F(HdxExportTool, SavesWithoutProc) {
  const std::string csv = m_dir.File("in.csv"), made = m_dir.File("made.hdxc"), out = m_dir.File("out.csv");
  ASSERT_EQ(0, RunProgram({ToolPath("hdx-export"), "csv", m_doc, m_dir.File("expected.csv")}).exitCode);
  const std::string expected = ReadAll(m_dir.File("expected.csv"));
  // The tools and their files, then the names of standard output, each
  // written through on a file around the caller's own lines and on a pipe.
  constexpr char kScript[] = R"(set -o pipefail
import=$0 csv=$1 doc=$2 tool=$3 out=$4
shift 4
"$import" csv "$csv" "$doc" && "$tool" csv "$doc" "$out" && "$tool" csv "$doc" "$out" || exit
{ for name; do echo "# $name" && "$tool" csv "$doc" "$name" || exit; done; echo '# end'; } > "$out.grouped" || exit
for name; do "$tool" csv "$doc" "$name" || exit; done | cat > "$out.piped")";
  std::vector<std::string> args{ToolPath("hdx-import"), csv, made, ToolPath("hdx-export"), out};
  args.insert(args.end(), std::begin(kStandardOutputNames), std::end(kStandardOutputNames));
  std::string skip;
  const ProgramRun run = RunWithoutProc(kScript, args, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(expected, ReadAll(out));
  std::string grouped, piped;
  for (const char* name : kStandardOutputNames) {
    grouped += "# " + std::string(name) + "\n" + expected;
    piped += expected;
  }
  EXPECT_EQ(grouped + "# end\n", ReadAll(out + ".grouped"));
  EXPECT_EQ(piped, ReadAll(out + ".piped"));
  EXPECT_EQ(std::vector<std::string>({"doc.hdxc", "expected.csv", "in.csv", "made.hdxc", "out.csv",
                                      "out.csv.grouped", "out.csv.piped"}),
            Names(m_dir.path()));
}

// A link another user planted in a sticky folder anyone may write (as
// /tmp) is not followed, as the kernel's protected-symlinks rule has it
// whatever this machine's setting: root's export neither replaces the
// root-only file it leads to nor makes one where the user chose. Root's
// own link there is followed.
TEST_F(HdxExportTool, ALinkAnotherUserPlantedInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool over another user's link";
  ASSERT_EQ(0, ::chmod(m_dir.path().c_str(), 0755));
  const std::string stk = m_dir.File("stk"), secret = m_dir.File("secret");
  ASSERT_EQ(0, ::mkdir(stk.c_str(), 0700));
  ASSERT_EQ(0, ::chmod(stk.c_str(), 01777));
  ASSERT_EQ(0, ::mkdir(secret.c_str(), 0700));
  const std::string keep = m_dir.Write("secret/keep.txt", "kept");
  for (const auto& [to, name] : {std::pair<const char*, const char*>{"../secret/keep.txt", "out.csv"},
                                 {"../secret/made.csv", "new.csv"}}) {
    ProgramRun planted = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     "/bin/ln", "-s", to, stk + "/" + name});
    if (planted.exitCode != 0) GTEST_SKIP() << "user 65534 cannot make a link here: " << planted.err;
  }
  ASSERT_EQ(0, ::symlink("../secret/mine.csv", (stk + "/mine.csv").c_str()));
  for (const char* name : {"out.csv", "new.csv"}) {
    SCOPED_TRACE(name);
    ProgramRun refused = RunProgram({ToolPath("hdx-export"), "csv", m_doc, stk + "/" + name});
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_NE(std::string::npos, refused.err.find("Permission denied")) << refused.err;
  }
  ProgramRun mine = RunProgram({ToolPath("hdx-export"), "csv", m_doc, stk + "/mine.csv"});
  EXPECT_EQ(0, mine.exitCode) << mine.err;
  EXPECT_EQ("kept", ReadAll(keep));
  EXPECT_EQ(std::vector<std::string>({"keep.txt", "mine.csv"}), Names(secret));
  EXPECT_EQ(std::vector<std::string>({"mine.csv", "new.csv", "out.csv"}), Names(stk));
}

// fusefat keeps no modes and answers a change of mode with ENOSYS. Every
// tool saves over its files all the same, as cp -p copies onto it: an
// export over a CSV, and an import, a scan and a search's scan into the
// document the first import made. Nothing is left beside them.
TEST_F(HdxExportTool, EveryToolSavesOverFilesOnAVolumeWithoutModes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FUSE file system";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here: " << strerror(errno);
  for (const char* tool : {"/usr/bin/fusefat", "/usr/bin/fusermount", "/usr/sbin/mkfs.fat"}) {
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << "needs " << tool << " (scripts/packages.txt)";
  }
  const std::string image = m_dir.File("fat.img"), mnt = m_dir.File("mnt");
  ASSERT_EQ(0, ::mkdir(mnt.c_str(), 0755));
  ProgramRun made = RunProgram({"/usr/sbin/mkfs.fat", "-C", image, "16384"});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ProgramRun mounted = RunProgram({"/usr/bin/fusefat", "-o", "rw+", image, mnt});
  if (mounted.exitCode != 0) GTEST_SKIP() << "fusefat cannot mount here: " << mounted.err;
  struct Unmount {
    std::string mnt;
    ~Unmount() { RunProgram({"/usr/bin/fusermount", "-u", mnt}); }
  } unmount{mnt};
  const std::string csv = mnt + "/out.csv", doc = mnt + "/doc.hdxc", tree = m_dir.File("tree");
  ASSERT_EQ(0, ::mkdir(tree.c_str(), 0755));
  m_dir.Write("tree/x.txt", "x");
  ASSERT_EQ(0, RunProgram({ToolPath("hdx-export"), "csv", m_doc, m_dir.File("expected.csv")}).exitCode);
  const std::string expected = ReadAll(m_dir.File("expected.csv"));
  std::ofstream(csv) << "earlier";
  ProgramRun probe = RunProgram({"/bin/chmod", "600", csv});
  ASSERT_NE(0, probe.exitCode) << "the volume keeps modes: it tests nothing";
  const std::vector<std::string> kRuns[] = {
      {ToolPath("hdx-export"), "csv", m_doc, csv},
      {ToolPath("hdx-export"), "csv", m_doc, csv},
      {ToolPath("hdx-import"), "csv", m_dir.File("in.csv"), doc},
      {ToolPath("hdx-import"), "csv", m_dir.File("in.csv"), doc},
      {HDX_SCAN_TOOL_PATH, doc, tree},
      {ToolPath("hdx-search"), "--scan", tree, "--save", doc, "x"},
  };
  for (const std::vector<std::string>& argv : kRuns) {
    SCOPED_TRACE(argv[0] + " " + argv[1]);
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(0, run.exitCode) << run.err;
  }
  EXPECT_EQ(expected, ReadAll(csv));
  // Two catalogs from each import, one from the scan, one from the search.
  ProgramRun dump = RunProgram({ToolPath("hdxc-dump"), doc});
  EXPECT_EQ(0, dump.exitCode) << dump.err;
  size_t catalogs = dump.out.rfind("cata ", 0) == 0 ? 1 : 0;
  for (size_t at = 0; (at = dump.out.find("\ncata ", at)) != std::string::npos; ++at) ++catalogs;
  EXPECT_EQ(6u, catalogs) << dump.out;
  EXPECT_EQ(std::vector<std::string>({"doc.hdxc", "out.csv"}), Names(mnt));
}

// A PDF without fonts would have no text: where the font system finds
// none, the tool says so before the document is read, and leaves the
// earlier output, nothing beside it and no private folder.
TEST_F(HdxExportTool, APdfWithoutFontsIsRefusedAndLeavesTheOutputAlone) {
  TempDir fonts, tmp;
  const std::string config = fonts.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                                           fonts.File("cache") + "</cachedir></fontconfig>\n");
  const std::string kept = m_dir.Write("kept.pdf", "earlier");
  const std::vector<std::string> before = Names(m_dir.path());
  ProgramRun run = RunProgram({"/usr/bin/env", "FONTCONFIG_FILE=" + config, "TMPDIR=" + tmp.path(),
                               ToolPath("hdx-export"), "pdf", m_doc, kept});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("hdx-export: エクスポート出来ませんでした。 no font could be loaded"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadAll(kept), "earlier");
  EXPECT_EQ(Names(m_dir.path()), before);
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{});
}

// cairo embeds the fonts as it finishes the PDF, and loses the failure of
// an allocation there: the file it completes has every page, and pages
// whose text names fonts the file never got. With large allocations failing (the
// font's tables are the largest), the tool says memory ran out, keeps the
// earlier output, and fails a PDF it writes straight into its output.
TEST_F(HdxExportTool, APdfWhoseFontsRanOutOfMemoryIsRefused) {
  const std::string kept = m_dir.Write("kept.pdf", "earlier");
  const std::string asan = std::getenv("ASAN_OPTIONS") ? std::string(std::getenv("ASAN_OPTIONS")) + ":" : "";
  // cairo keeps what it had allocated when its embedding fails: no leak
  // check then.
  const std::vector<std::string> failing = {
      "/usr/bin/env", "LD_PRELOAD=" HDX_LARGE_ALLOCATIONS_FAIL_PATH, "HDX_LARGEST_ALLOCATION=4194304",
      "ASAN_OPTIONS=" + asan +
          "verify_asan_link_order=0:allocator_may_return_null=1:max_allocation_size_mb=4:detect_leaks=0"};
  const std::vector<std::string> before = Names(m_dir.path());
  for (const std::string& out : {kept, std::string("/dev/stdout")}) {
    SCOPED_TRACE(out);
    std::vector<std::string> argv = failing;
    argv.insert(argv.end(), {ToolPath("hdx-export"), "pdf", m_doc, out});
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("hdx-export: エクスポート出来ませんでした。 メモリが足りません"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(kept), "earlier");
    EXPECT_EQ(Names(m_dir.path()), before);
  }
  // With memory enough, the same PDF has its text.
  ProgramRun whole = RunProgram({ToolPath("hdx-export"), "pdf", m_doc, kept});
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  ProgramRun text = RunProgram({"/usr/bin/pdftotext", kept, "-"});
  EXPECT_NE(text.out.find("海.jpg"), std::string::npos) << text.out;
}

// The font system, which ends the process when it runs out of memory, is
// set up before the document is read: under address-space limits from
// where nothing fits to where the PDF does, a 100,000-item catalog either
// becomes a whole PDF or the tool says memory is short; it never dies.
TEST_F(HdxExportTool, APdfUnderAnAddressSpaceLimitIsMadeOrMemoryIsToldShort) {
  if (const std::string why = NoAddressLimitHere(); !why.empty()) GTEST_SKIP() << why;
  // Eleven PDFs of 100,000 items: 10 s each on a busy machine.
  SetCaseDeadline(std::chrono::seconds(360));
  std::string csv = "Dir,Name,Size,Update Time,Catalog,CatalogID,\r\n";
  for (int folder = 0; folder < 1000; ++folder) {
    const std::string name = "f" + std::to_string(folder);
    csv += "\"\",\"" + name + "\",<DIR>,2011/03/04 05:06,\"big\",1,\r\n";
    for (int file = 0; file < 99; ++file)
      csv += "\"" + name + "\",\"p" + std::to_string(folder * 100 + file) + ".jpg\",1000,2011/03/04 05:06,\"big\",1,\r\n";
  }
  const std::string big = m_dir.File("big.hdxc");
  const ProgramRun made = RunProgram({ToolPath("hdx-import"), "csv", m_dir.Write("big.csv", csv), big});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  ASSERT_NE(made.out.find("items 100000"), std::string::npos) << made.out;

  const std::string pdf = m_dir.File("big.pdf");
  int told = 0, whole = 0;
  for (long mebibytes = 200; mebibytes <= 300; mebibytes += 10) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    ::unlink(pdf.c_str());
    const ProgramRun run = RunWithAddressLimit(mebibytes, {ToolPath("hdx-export"), "pdf", big, pdf});
    if (run.exitCode == 0) {
      ++whole;
      const std::string bytes = ReadAll(pdf);
      EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
      EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);
    } else {
      ++told;
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("メモリが足りません"), std::string::npos) << run.err;
      EXPECT_NE(::access(pdf.c_str(), F_OK), 0);
    }
  }
  // From too little memory to enough.
  EXPECT_GT(told, 0);
  EXPECT_GT(whole, 0);
}

// Interrupted while it writes its output, the tool leaves no temporary
// beside it, its earlier output as it was, and no private folder; so too
// where the file system has no unnamed files and the new file has a
// hidden name while written. The preloaded library stops the tool in the
// save, with its new file written, and tells the test.
TEST_F(HdxExportTool, AnInterruptedExportLeavesNoTemporaryAndTheEarlierOutput) {
  const struct {
    bool named;
    int sig;
  } kCases[] = {{false, SIGINT}, {false, SIGTERM}, {false, SIGHUP}, {true, SIGINT}, {true, SIGTERM}, {true, SIGHUP}};
  for (const auto& [named, sig] : kCases) {
    SCOPED_TRACE(std::string(strsignal(sig)) + (named ? ", named temporary" : ", unnamed"));
    TempDir outDir, base;
    const std::string out = outDir.Write("out.csv", "earlier");
    int report[2];
    ASSERT_EQ(0, ::pipe(report));
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
        asan = entry + ":verify_asan_link_order=0";
      } else if (entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("LD_PRELOAD=", 0) != 0) {
        env.push_back(entry);
      }
    }
    env.insert(env.end(), {asan, "TMPDIR=" + base.path(), std::string("LD_PRELOAD=") + HDX_STOP_AT_FSYNC_PATH,
                           "HDX_STOP_REPORT_FD=" + std::to_string(report[1])});
    if (named) env.push_back("HDX_NO_UNNAMED_FILES=1");
    // Under timeout(1): the report is read before the wait, and a tool
    // that never reaches its save must end all the same.
    std::vector<std::string> argv = {"/usr/bin/timeout", "-s", "KILL", std::to_string(kProgramDeadline.count())};
    argv.insert(argv.end(), {ToolPath("hdx-export"), "csv", m_doc, out});
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    // Interruptions at their defaults, whatever this process was started with.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], nullptr, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    ::close(report[1]);
    ASSERT_EQ(0, spawned);
    std::string said;
    char buf[512];
    for (ssize_t n; said.find('\n') == std::string::npos && (n = ::read(report[0], buf, sizeof buf)) > 0;)
      said.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    const size_t space = said.find(' ');
    ASSERT_NE(std::string::npos, space) << said;
    const pid_t tool = std::atoi(said.c_str());
    const std::string temp = said.substr(space + 1, said.size() - space - 2);
    if (named) {
      EXPECT_EQ(0u, temp.rfind(outDir.File(".out.csv."), 0)) << temp;
      EXPECT_EQ(0, ::access(temp.c_str(), F_OK));
    } else {
      EXPECT_EQ(0u, temp.rfind(outDir.File("#"), 0)) << temp;
    }
    ASSERT_EQ(0, ::kill(tool, sig));
    const int status = AwaitChild(pid, "hdx-export csv " + m_doc + " " + out).status;
    // timeout ends as its program did.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig))
        << status;
    EXPECT_EQ("earlier", ReadAll(out));
    EXPECT_EQ(std::vector<std::string>{"out.csv"}, Names(outDir.path()));
    EXPECT_EQ(std::vector<std::string>{}, Names(base.path()));
  }
}

// Unsets a variable of the environment for as long as it lives.
class WithoutEnv {
 public:
  explicit WithoutEnv(const char* name) : m_name(name) {
    if (const char* value = std::getenv(name)) m_value = value;
    unsetenv(name);
  }
  ~WithoutEnv() {
    if (m_value) setenv(m_name, m_value->c_str(), 1);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_value;
};

// The PDF is made without a display, and its pages are the print preview's:
// the preview lays out with the same text measures (PrintText), so the
// recorded pages of that layout are what each PDF page must show.
TEST_F(HdxExportTool, APdfWithoutADisplayHasThePreviewsPages) {
  std::wstring csv = L"Dir,Name,Size,Update Time,Catalog,CatalogID,\r\n";
  for (int i = 0; i < 90; ++i)
    csv += L"\"\",\"row" + std::to_wstring(100 + i) + L"-" + std::wstring(static_cast<size_t>(i % 7) * 9, L'x') +
           L".dat\"," + std::to_wstring(i * 1234) + L",2011/03/04 05:06,\"大きい\",1,\r\n";
  csv += L"\"\",\"写真.jpg\",3,2012/01/02 03:04,\"二\",2,\r\n";
  const std::string big = m_dir.File("big.hdxc");
  ProgramRun made = RunProgram({ToolPath("hdx-import"), "csv", m_dir.Write("big.csv", platform::WideToCp932(csv)), big});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  const std::string pdf = m_dir.File("out.pdf");
  {
    WithoutEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    ProgramRun run = RunProgram({ToolPath("hdx-export"), "--switches", "11001000000000000", "--margins", "15,20,15,20",
                                 "--pageno", "pdf", big, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  ProgramRun toText = RunProgram({"/usr/bin/pdftotext", "-layout", pdf, pdf + ".txt"});
  ASSERT_EQ(toText.exitCode, 0) << toText.err;
  std::vector<std::string> pdfPages;
  {
    std::string all = ReadAll(pdf + ".txt");
    size_t start = 0;
    for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
      pdfPages.push_back(all.substr(start, ff - start));
  }

  // The preview's layout of the same document and settings.
  EnsureSystemTempFolder();
  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(big)));
  const hdx::OutputTarget target = EveryCatalog(doc);
  hdx::PrintPageSetup setup;
  setup.marginTop = setup.marginBottom = 15;
  setup.marginLeft = setup.marginRight = 20;
  setup.pageNumbers = setup.size = setup.updateTime = true;
  hdx::PrintJob job(doc, target, setup);
  hdx::PrintText text(hdx::PrintFontFromLogFont(GetSys().options.FontFileListPane, job.Rounding()));
  hdx::CairoPrintSurface measure(text, hdx::kA4Page);
  job.Prepare(measure);
  const auto pages = printtest::Pages(job, measure);
  ASSERT_GT(pages.size(), 1u);
  ASSERT_EQ(pdfPages.size(), pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // Every text of the page, in the order drawn (top to bottom, left to
    // right within a row), and nothing of another page.
    size_t at = 0, texts = 0;
    for (const std::string& drawn : pages[p]) {
      const std::string what = drawn.substr(drawn.find(' ') + 1);
      if (what == "rule" || what == "bar") continue;
      ++texts;
      const size_t found = pdfPages[p].find(what, at);
      ASSERT_NE(found, std::string::npos) << what << " after " << at << " in\n" << pdfPages[p];
      at = found + what.size();
    }
    EXPECT_GT(texts, 10u);
    EXPECT_NE(pdfPages[p].find("- " + std::to_string(p + 1) + " -"), std::string::npos);
  }
  doc.OnCloseDocument();
}

// Margins that leave no room on the page for a line of the listing would
// print pages without a name of the catalog: the tool refuses them as a
// bad command line, writes no output and keeps an earlier one. Margins
// that leave just room for a line print every name. Where that is, the
// tool's rule tells, asked here with the tool's fonts and document.
TEST_F(HdxExportTool, MarginsWithoutRoomForALineAreRefused) {
  std::wstring csv = L"Dir,Name,Size,Update Time,Catalog,CatalogID,\r\n";
  for (int i = 0; i < 300; ++i)
    csv += L"\"\",\"file" + std::to_wstring(1000 + i) + L".dat\"," + std::to_wstring(i * 1000) +
           L",2011/03/04 05:06,\"多い\",1,\r\n";
  const std::string big = m_dir.File("big.hdxc");
  ProgramRun made =
      RunProgram({ToolPath("hdx-import"), "csv", m_dir.Write("big.csv", platform::WideToCp932(csv)), big});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string kSwitches = "11001000000000000";  // name, size, update time

  EnsureSystemTempFolder();
  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(big)));
  const hdx::OutputTarget target = EveryCatalog(doc);
  const std::unique_ptr<hdx::PrintText> text = hdx::MakePdfText(target);
  const auto room = [&](int top, int sides) {
    hdx::PrintPageSetup setup;
    setup.marginTop = top;
    setup.marginLeft = setup.marginRight = sides;
    setup.size = setup.updateTime = true;
    hdx::CairoPrintSurface a4(*text, hdx::kA4Page);
    return hdx::PrintJob(doc, target, setup).HasRoom(a4);
  };
  int top = 0, sides = 0;
  while (top < 297 && room(top + 1, 0)) ++top;
  while (sides < 105 && room(0, sides + 1)) ++sides;
  doc.OnCloseDocument();
  ASSERT_GT(top, 100);
  ASSERT_LT(top, 297);
  ASSERT_GT(sides, 10);
  ASSERT_LT(sides, 105);
  const std::string justTop = std::to_string(top) + ",0,0,0";
  const std::string justSides = "0," + std::to_string(sides) + ",0," + std::to_string(sides);

  const std::string kept = m_dir.Write("kept.pdf", "earlier");
  const std::string fresh = m_dir.File("fresh.pdf");
  const struct {
    std::string margins;
    bool pageNumbers;
  } kRefused[] = {
      {"300,0,0,0", false},
      {"10,150,10,150", false},
      {std::to_string(top + 1) + ",0,0,0", false},
      {"0," + std::to_string(sides + 1) + ",0," + std::to_string(sides + 1), false},
      {justTop, true},  // the page number takes the line's room
      {"50000000,0,0,0", false},
      {"0,0,0,3000000000", false},
  };
  for (const auto& c : kRefused) {
    for (const std::string& out : {kept, fresh}) {
      SCOPED_TRACE(c.margins + (c.pageNumbers ? " --pageno" : "") + " into " + out);
      std::vector<std::string> argv{ToolPath("hdx-export"), "--switches", kSwitches, "--margins", c.margins};
      if (c.pageNumbers) argv.push_back("--pageno");
      argv.insert(argv.end(), {"pdf", big, out});
      ProgramRun run = RunProgram(argv);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.err, "hdx-export: margins " + c.margins + " leave no room for a line on an A4 page\n");
      EXPECT_EQ(ReadAll(kept), "earlier");
      EXPECT_NE(::access(fresh.c_str(), F_OK), 0);
    }
  }

  // Just room for a line under the top margin: every name once.
  ProgramRun tall =
      RunProgram({ToolPath("hdx-export"), "--switches", kSwitches, "--margins", justTop, "pdf", big, kept});
  ASSERT_EQ(tall.exitCode, 0) << tall.err;
  ProgramRun tallText = RunProgram({"/usr/bin/pdftotext", kept, "-"});
  ASSERT_EQ(tallText.exitCode, 0) << tallText.err;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "file" + std::to_string(1000 + i) + ".dat";
    const size_t first = tallText.out.find(name);
    ASSERT_NE(first, std::string::npos) << name;
    EXPECT_EQ(tallText.out.find(name, first + 1), std::string::npos) << name << " twice";
  }
  // Just room beside the side margins: the name column a figure wide, and
  // the rows' sizes beside it.
  ProgramRun narrow =
      RunProgram({ToolPath("hdx-export"), "--switches", kSwitches, "--margins", justSides, "pdf", big, fresh});
  ASSERT_EQ(narrow.exitCode, 0) << narrow.err;
  ProgramRun narrowText = RunProgram({"/usr/bin/pdftotext", fresh, "-"});
  ASSERT_EQ(narrowText.exitCode, 0) << narrowText.err;
  EXPECT_NE(narrowText.out.find("多い"), std::string::npos) << narrowText.out.substr(0, 2000);
  EXPECT_NE(narrowText.out.find("299,000"), std::string::npos) << narrowText.out.substr(0, 2000);
}

}  // namespace
}  // namespace hdxtest
