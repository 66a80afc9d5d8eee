/*
 * Tests the archiver manager on its own, mostly with fake libraries whose entry points are lambdas
 * given through SetLoader, so each test sees exactly which calls the manager makes. The tests
 * cover the object interface and reference count, and registering the default archiver table in
 * order. They cover choosing an archiver by the last extension, or for ".exe" by asking each
 * library's checkArchive. They also cover index checks, one open per record, how Extract unquotes
 * texts before handing them to the library, and error code names.
 */
#include "libfqx/arc/fqx_arc_mgr.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/arc/fqx_arc_libarchive.h"

namespace fqx {
namespace {

// Managers are reference counted, so the pointer releases instead of deleting.
struct MgrDeleter {
  void operator()(FqxArcMgr* mgr) const { mgr->Release(); }
};
using MgrPtr = std::unique_ptr<FqxArcMgr, MgrDeleter>;

MgrPtr NewMgr() { return MgrPtr(CreateFqxArcMgr(FQX_HERE)); }

TEST(FqxArcMgr, AnswersItsOwnGuidAndTheObjectGuid) {
  MgrPtr mgr = NewMgr();
  ASSERT_TRUE(mgr);
  void* out = nullptr;
  EXPECT_EQ(S_OK, mgr->QueryInterface(kGuidFqxArcMgr, &out));
  EXPECT_EQ(static_cast<FqxObject*>(mgr.get()), out);
  EXPECT_EQ(S_OK, mgr->QueryInterface(kGuidFqxObject, &out));
  // Each successful QueryInterface adds a reference: 1 from creation plus 2 gives 3, and the two
  // Release calls bring it back to 1 for MgrDeleter.
  EXPECT_EQ(3, mgr->RefCount());
  mgr->Release();
  mgr->Release();
  out = nullptr;
  // An unknown interface fails and clears the output pointer.
  EXPECT_EQ(E_NOINTERFACE, mgr->QueryInterface(kGuidFqxData, &out));
  EXPECT_EQ(nullptr, out);
}

TEST(FqxArcMgr, RegistersEveryArchiverWithALibraryInTableOrder) {
  MgrPtr mgr = NewMgr();
  EXPECT_TRUE(mgr->RegisterDefaultArchivers());
  struct Expected {
    int32_t id;
    const wchar_t* file;
    const wchar_t* extensions;
    const char* flat;
    const char* withPaths;
    const char* quiet;
    const char* outputSwitch;
  };
  // GCA (7) and YZ1 (8) have no library on this system.
  const Expected expected[] = {
      {ARCHIVER_UNLHA, L"UNLHA32.dll", L"lzh", "e", "x", "-n1", ""},
      {ARCHIVER_UNZIP, L"UNZIP32.dll", L"zip", "-x -j", "-x", "--i", ""},
      {ARCHIVER_CAB, L"CAB32.dll", L"cab", "-x -j", "-x", "-i", ""},
      {ARCHIVER_TAR, L"TAR32.dll", L"tar;bz2;gz", "-x --use-directory=0", "-x", "--display-dialog=0", ""},
      {ARCHIVER_UNRAR, L"UNRAR32.dll", L"rar", "-e", "-x", "-q", ""},
      {ARCHIVER_SEVENZIP, L"7-zip32.dll", L"7z", "e", "x", "-hide", "-o"},
      {ARCHIVER_ZIP, L"ZIP32J.dll", L"", "", "", "", ""},
  };
  // Seven records have libraries here, so their indexes run 0 to 6; each starts without an open
  // archive and reports the libarchive version.
  ASSERT_EQ(std::size(expected), mgr->GetArchiverCount());
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const FqxArcMgr::Archiver* a = mgr->GetArchiver(static_cast<int>(i));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(expected[i].id, a->m_id);
    EXPECT_EQ(expected[i].file, a->m_libraryFileName);
    EXPECT_EQ(expected[i].extensions, a->m_extensionList);
    EXPECT_EQ(expected[i].flat, a->m_flatExtractCommand);
    EXPECT_EQ(expected[i].withPaths, a->m_withPathsCommand);
    EXPECT_EQ(expected[i].quiet, a->m_quietOption);
    EXPECT_EQ(expected[i].outputSwitch, a->m_outputSwitch);
    EXPECT_EQ(0u, a->m_archiveHandle);
    ASSERT_TRUE(a->Entries().getVersion);
    EXPECT_EQ(LibarchiveVersion(), a->Entries().getVersion());
  }
  EXPECT_GE(LibarchiveVersion(), 300);
}

TEST(FqxArcMgr, FindsTheArchiverByTheLastComponentsExtension) {
  MgrPtr mgr = NewMgr();
  mgr->RegisterDefaultArchivers();
  // Returns -2 for an id with no record, so it can never equal FindArchiver's -1 by accident.
  auto indexOf = [&](int32_t id) {
    for (size_t i = 0; i < mgr->GetArchiverCount(); ++i)
      if (mgr->GetArchiver(static_cast<int>(i))->m_id == id) return static_cast<int>(i);
    return -2;
  };
  struct Case {
    const wchar_t* path;
    int32_t id;  // 0: none
  } const cases[] = {
      {L"/m/Photo.JPG", 0},       {L"/m/a.TAR", ARCHIVER_TAR},      {L"/m/a.bz2", ARCHIVER_TAR},
      {L"/m/a.Gz", ARCHIVER_TAR}, {L"/m/a.tar.gz", ARCHIVER_TAR},   {L"/m/a.zip", ARCHIVER_UNZIP},
      {L"/m/a.ZIP", ARCHIVER_UNZIP}, {L"/m/a.lzh", ARCHIVER_UNLHA}, {L"/m/a.cab", ARCHIVER_CAB},
      {L"/m/a.rar", ARCHIVER_UNRAR}, {L"/m/a.7z", ARCHIVER_SEVENZIP}, {L"/m/a.gca", 0},
      {L"/m/a.yz1", 0},           {L"noext", 0},                    {L"/m/dir.v2/noext", 0},
      {L"/m/dir.zip/noext", 0},   {L"", 0},                         {L"/m/trailing.", 0},
      {L"/m/a.zip;tar", 0},       {L"/m/.zip", ARCHIVER_UNZIP},
  };
  // The extension comes from the last path component and is compared without case. A dot in a
  // folder name, a trailing dot, or "zip;tar" gives no match. A name that is just ".zip" counts as
  // extension zip.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + std::wcslen(c.path)));
    EXPECT_EQ(c.id ? indexOf(c.id) : -1, mgr->FindArchiver(c.path));
    // The name alone tells the same here: no ".exe" among them.
    EXPECT_EQ(c.id != 0, mgr->MayFindArchiver(c.path));
  }
}

// A library whose entries are set by the test.
std::unique_ptr<FqxArcLibrary> FakeLibrary(FqxArcEntryPoints entries) {
  // Entry points left empty make the manager fail without calling them, as the missing-entries
  // test checks.
  auto library = std::make_unique<FqxArcLibrary>();
  library->entries = std::move(entries);
  return library;
}

TEST(FqxArcMgr, IndexIsThePositionAmongLoadedLibrariesNotTheId) {
  MgrPtr mgr = NewMgr();
  // Only UNRAR32.dll loads, asked for with prefix "Unrar", so index 0 is the RAR record whatever
  // its id.
  mgr->SetLoader([](const std::wstring& name, const std::string& prefix) -> std::unique_ptr<FqxArcLibrary> {
    if (name != L"UNRAR32.dll") return nullptr;
    EXPECT_EQ("Unrar", prefix);
    return FakeLibrary({});
  });
  EXPECT_TRUE(mgr->RegisterDefaultArchivers());
  ASSERT_EQ(1u, mgr->GetArchiverCount());
  EXPECT_EQ(ARCHIVER_UNRAR, mgr->GetArchiver(0)->m_id);
  EXPECT_EQ(0, mgr->FindArchiver(L"/x/a.rar"));
  EXPECT_EQ(-1, mgr->FindArchiver(L"/x/a.zip"));
}

TEST(FqxArcMgr, NothingLoadsStillRegistersWithoutError) {
  MgrPtr mgr = NewMgr();
  mgr->SetLoader([](const std::wstring&, const std::string&) { return std::unique_ptr<FqxArcLibrary>(); });
  EXPECT_TRUE(mgr->RegisterDefaultArchivers());
  EXPECT_EQ(0u, mgr->GetArchiverCount());
  // When the loader gives nothing, AddArchiver returns -1 and adds no record.
  EXPECT_EQ(-1, mgr->AddArchiver(L"UNZIP32.dll", "UnZip", L"zip", ARCHIVER_UNZIP));
}

TEST(FqxArcMgr, CutsTheLibraryFileNameAt259Characters) {
  MgrPtr mgr = NewMgr();
  mgr->SetLoader([](const std::wstring&, const std::string&) { return FakeLibrary({}); });
  const int index = mgr->AddArchiver(std::wstring(300, L'n'), "P", L"x", 1);
  ASSERT_EQ(0, index);
  // 300 characters in, 259 kept.
  EXPECT_EQ(std::wstring(259, L'n'), mgr->GetArchiver(0)->m_libraryFileName);
}

TEST(FqxArcMgr, BadIndexesFailInsteadOfReadingPastTheList) {
  MgrPtr mgr = NewMgr();
  mgr->RegisterDefaultArchivers();
  // Index 7 is one past the last of the seven registered records; negative and large indexes fail
  // the same way.
  for (int index : {-1, -2, 7, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(mgr->OpenArchive(index, L"/x/a.zip"));
    EXPECT_FALSE(mgr->Extract(index, L"\"/x/a.zip\"", L"\"/tmp\"", L"\"m\""));
    EXPECT_FALSE(mgr->SetCommands(index, "a", "b", "c"));
    EXPECT_EQ(nullptr, mgr->GetArchiver(index));
  }
}

TEST(FqxArcMgr, MissingEntriesGiveFailureValuesWithoutCalling) {
  MgrPtr mgr = NewMgr();
  mgr->SetLoader([](const std::wstring&, const std::string&) { return FakeLibrary({}); });
  ASSERT_EQ(0, mgr->AddArchiver(L"X.dll", "X", L"xx", 1));
  EXPECT_FALSE(mgr->OpenArchive(0, L"/a.xx"));
  EXPECT_FALSE(mgr->Extract(0, L"/a.xx", L"/tmp", L"m"));
  // Without CheckArchive a record is never chosen for ".exe".
  EXPECT_EQ(-1, mgr->FindArchiver(L"/setup.exe"));
  EXPECT_FALSE(mgr->MayFindArchiver(L"/setup.exe"));
  // The name check matches "XX" against the extension "xx" regardless of case and calls nothing.
  EXPECT_TRUE(mgr->MayFindArchiver(L"/a.XX"));
}

TEST(FqxArcMgr, ExeGoesToTheFirstLibraryAcceptingItInBothModes) {
  std::vector<std::string> calls;
  // Builds a library whose checkArchive logs the tag plus the mode and accepts per mode as told.
  auto library = [&calls](const std::string& tag, bool mode0, bool mode1) {
    FqxArcEntryPoints e;
    e.checkArchive = [&calls, tag, mode0, mode1](const std::wstring& path, int mode) {
      EXPECT_EQ(L"/d/Setup.EXE", path);
      calls.push_back(tag + std::to_string(mode));
      return mode == 0 ? int{mode0} : int{mode1};
    };
    return FakeLibrary(std::move(e));
  };
  MgrPtr mgr = NewMgr();
  std::map<std::wstring, std::function<std::unique_ptr<FqxArcLibrary>()>> libraries = {
      {L"A", [&] { return library("a", true, false); }},
      {L"B", [&] { return FakeLibrary({}); }},
      {L"C", [&] { return library("c", true, true); }},
      {L"D", [&] { return library("d", true, true); }},
  };
  mgr->SetLoader([&](const std::wstring& name, const std::string&) { return libraries[name](); });
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) mgr->AddArchiver(name, "p", L"", 1);
  // Only the contents tell, and the name check opens nothing.
  EXPECT_TRUE(mgr->MayFindArchiver(L"/d/Setup.EXE"));
  EXPECT_TRUE(calls.empty());
  // A accepts mode 0 but not mode 1, so it is passed over after both calls. B has no checkArchive
  // and is skipped without a call. C accepts both modes, so index 2 wins and D is never asked.
  EXPECT_EQ(2, mgr->FindArchiver(L"/d/Setup.EXE"));
  EXPECT_EQ((std::vector<std::string>{"a0", "a1", "c0", "c1"}), calls);
}

TEST(FqxArcMgr, ASecondOpenKeepsTheFirstHandleAndDestructionClosesIt) {
  std::vector<FqxArcHandle> closed;
  int opens = 0;
  {
    MgrPtr mgr = NewMgr();
    mgr->SetLoader([&](const std::wstring&, const std::string&) {
      FqxArcEntryPoints e;
      e.openArchive = [&opens](const std::wstring&, int mode) {
        EXPECT_EQ(1, mode);
        // Handles count up from 41, so the value shows how many opens happened.
        return static_cast<FqxArcHandle>(40 + ++opens);
      };
      e.closeArchive = [&closed](FqxArcHandle h) {
        closed.push_back(h);
        return 0;
      };
      return FakeLibrary(std::move(e));
    });
    ASSERT_EQ(0, mgr->AddArchiver(L"X.dll", "X", L"xx", 1));
    EXPECT_TRUE(mgr->OpenArchive(0, L"/a.xx"));
    // While record 0 holds handle 41, a second open fails without calling openArchive and keeps
    // 41.
    EXPECT_FALSE(mgr->OpenArchive(0, L"/b.xx"));
    EXPECT_EQ(41u, mgr->GetArchiver(0)->m_archiveHandle);
    EXPECT_EQ(1, opens);
    EXPECT_TRUE(closed.empty());
  }
  // Releasing the manager at the end of the scope closes the still-open handle.
  EXPECT_EQ(std::vector<FqxArcHandle>{41}, closed);
}

TEST(FqxArcMgr, ExtractHandsTheLibraryPlainTextsAndUndoesTheZipBracketEscape) {
  std::vector<FqxArcExtractRequest> requests;
  int answer = 0;
  MgrPtr mgr = NewMgr();
  mgr->SetLoader([&](const std::wstring&, const std::string&) {
    FqxArcEntryPoints e;
    e.command = [&](const FqxArcExtractRequest& r) {
      requests.push_back(r);
      return answer;
    };
    return FakeLibrary(std::move(e));
  });
  ASSERT_EQ(0, mgr->AddArchiver(L"UNZIP32.dll", "UnZip", L"zip", ARCHIVER_UNZIP));
  ASSERT_EQ(1, mgr->AddArchiver(L"TAR32.dll", "Tar", L"tar", ARCHIVER_TAR));

  mgr->m_quiet = 1;
  EXPECT_TRUE(mgr->Extract(0, L"\"/d/a b.zip\"", L"\"/t/x\"", L"\"dir/\\[1].jpg\""));
  mgr->m_quiet = 0;
  EXPECT_TRUE(mgr->Extract(1, L"\"/d/a.tar\"", L"\"/t/x\"", L"\"dir/\\[1].jpg\""));
  // For the zip archiver the outer quotes are removed and "\[" turns back into "["; for tar only
  // the quotes go, and quiet follows m_quiet at call time.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(L"/d/a b.zip", requests[0].archivePath);
  EXPECT_EQ(L"/t/x", requests[0].outputFolder);
  EXPECT_EQ(L"dir/[1].jpg", requests[0].memberName);
  EXPECT_TRUE(requests[0].quiet);
  EXPECT_EQ(L"dir/\\[1].jpg", requests[1].memberName);
  EXPECT_FALSE(requests[1].quiet);

  // A name that is quoted already was left as it is by QuoteW, so its
  // quotes may be its own.
  requests.clear();
  answer = ERROR_NOT_EXIST;
  // A member already in quotes is tried twice, first with its quotes removed and then as given;
  // the archive and folder texts here carry no quotes.
  EXPECT_FALSE(mgr->Extract(1, L"/d/a.tar", L"/t/x", L"\"q\""));
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(L"q", requests[0].memberName);
  EXPECT_EQ(L"\"q\"", requests[1].memberName);
  // The library's answer stays for the caller to name.
  EXPECT_EQ(ERROR_NOT_EXIST, mgr->m_lastError);
}

TEST(FqxArcMgr, NamesTheInterfacesErrorCodes) {
  MgrPtr mgr = NewMgr();
  // Codes with a name give that name; the unnamed codes, zero and -1 give an empty text.
  const std::pair<int, const wchar_t*> cases[] = {
      {0x8005, L"ERROR_DISK_SPACE"},     {0x8017, L"ERROR_HEADER_BROKEN"}, {0x8021, L"ERROR_HARC_ISNOT_OPENED"},
      {0x802B, L"ERROR_NOT_FILENAME"},   {0x8049, L"ERROR_INVALID_PATH"},  {0x802C, L""},
      {0x8004, L""},                     {0, L""},                         {-1, L""},
  };
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    mgr->m_lastError = code;
    EXPECT_EQ(name, mgr->GetLastErrorString());
  }
}

}  // namespace
}  // namespace fqx
