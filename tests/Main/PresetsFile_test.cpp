/*
 * Checks that catalog-making presets survive a save and a load. SavePresetsFile writes a list of
 * MakeCatalogPreset to a text file, and LoadPresetsFile appends what a file holds to a list.
 * ReadFromMemory drives the preset reader directly over bytes so a test can see its load status.
 * Expected presets come from EmptySection and Unusual, and every comparison goes through Dump so a
 * mismatch names the field. The tests cover awkward texts, the exact bytes written, older keys,
 * refused headers, a file cut at every byte, a damaged file and a failed save.
 */
#include "Main/PresetsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Main/DamagedFileCopy.h"
#include "Main/VantrelPresetReader.h"
#include "support/log_capture.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace {

using Presets = std::vector<MakeCatalogPreset>;

// Brackets each entry so list boundaries survive in the dump: {"a", "b"} gives "[a][b]". An empty
// list gives nothing while a list of one empty string gives "[]", so the two differ.
std::wstring Join(const std::vector<std::wstring>& list) {
  std::wstring out;
  for (const std::wstring& s : list) out += L"[" + s + L"]";
  return out;
}

// Every field, one per line, so a failed comparison names the field.
std::wstring Dump(const MakeCatalogPreset& p) {
  std::wstring out;
  // Text values go inside angle brackets so empty values and outer blanks show, as in "Comment=<
  // spaced  >".
  auto text = [&](const wchar_t* name, const std::wstring& v) { out += name + (L"=<" + v + L">\n"); };
  auto num = [&](const wchar_t* name, int32_t v) { out += name + (L"=" + std::to_wstring(v) + L"\n"); };
  text(L"Name", p.Name);
  text(L"CatalogName", p.CatalogName);
  text(L"Category", p.Category);
  num(L"CategoryId", p.CategoryId);
  text(L"Comment", p.Comment);
  text(L"RootFolder", p.RootFolder);
  text(L"Tag", p.Tag);
  num(L"DiskType", p.DiskType);
  num(L"FilterType", p.FilterType);
  text(L"FilterExt", p.FilterExt);
  num(L"FilterExtIgnore", p.FilterExtIgnore);
  text(L"InputFilter", Join(p.InputFilter));
  text(L"ExcludeFilter", Join(p.ExcludeFilter));
  num(L"EnableBrowseArchive", p.EnableBrowseArchive);
  num(L"ArchiveOptionHash", p.ArchiveOptionHash);
  num(L"ArchiveOptionThumb", p.ArchiveOptionThumb);
  num(L"ArchiveOptionVideoCodec", p.ArchiveOptionVideoCodec);
  num(L"ArchiveOptionMp3Tag", p.ArchiveOptionMp3Tag);
  num(L"ArchiveOptionIgnoreEncrypt", p.ArchiveOptionIgnoreEncrypt);
  num(L"ArchiveOptionExif", p.ArchiveOptionExif);
  num(L"HashCRC32", p.HashCRC32);
  num(L"HashMD5", p.HashMD5);
  num(L"HashSHA1", p.HashSHA1);
  num(L"HashSHA2_256", p.HashSHA2_256);
  num(L"HashSHA2_512", p.HashSHA2_512);
  num(L"ThumbImage", p.ThumbImage);
  num(L"ThumbVideo", p.ThumbVideo);
  text(L"ThumbImageExts", p.ThumbImageExts);
  text(L"ThumbVideoExts", p.ThumbVideoExts);
  num(L"ThumbWidth", p.ThumbWidth);
  num(L"ThumbHeight", p.ThumbHeight);
  num(L"ThumbCount", p.ThumbCount);
  num(L"ThumbInterval", p.ThumbInterval);
  num(L"ThumbRebuild", p.ThumbRebuild);
  num(L"ThumbMinWidth", p.ThumbMinWidth);
  num(L"ThumbMinHeight", p.ThumbMinHeight);
  num(L"OptionVideoCodec", p.OptionVideoCodec);
  num(L"OptionMp3Tag", p.OptionMp3Tag);
  num(L"OptionOrderIndex", p.OptionOrderIndex);
  num(L"OptionDvdInfo", p.OptionDvdInfo);
  num(L"OptionExif", p.OptionExif);
  text(L"OptionVideoCodecExts", p.OptionVideoCodecExts);
  text(L"OptionMp3TagExts", p.OptionMp3TagExts);
  num(L"AutoSave", p.AutoSave);
  num(L"AutoEject", p.AutoEject);
  return out;
}

// Comparing these vectors checks the number and order of presets as well as each field.
std::vector<std::wstring> Dumps(const Presets& presets) {
  std::vector<std::wstring> out;
  for (const MakeCatalogPreset& p : presets) out.push_back(Dump(p));
  return out;
}

// What a preset section without keys gives.
MakeCatalogPreset EmptySection(const std::wstring& name) {
  MakeCatalogPreset p;
  p.Name = name;
  // A section with no keys reads these six fields as 0, so they are cleared here; every other
  // field is expected at its MakeCatalogPreset default.
  p.ThumbImage = p.ThumbVideo = p.ThumbRebuild = 0;
  p.OptionVideoCodec = p.OptionMp3Tag = p.OptionDvdInfo = 0;
  return p;
}

// Every stored field away from its default; the fields the file does not
// hold (category id, root folder, disk type, extension filter) stay put.
MakeCatalogPreset Unusual(const std::wstring& name) {
  MakeCatalogPreset p;
  p.Name = name;
  p.CatalogName = L"$VOLUME_$SEQ2";
  p.Category = L"映像/2024";
  p.Comment = L"two words";
  p.Tag = L"a b";
  p.FilterType = 2;
  p.InputFilter = {L"*.jpg", L"*.png"};
  p.ExcludeFilter = {L"*.tmp"};
  p.EnableBrowseArchive = 1;
  p.ArchiveOptionHash = p.ArchiveOptionThumb = p.ArchiveOptionVideoCodec = p.ArchiveOptionMp3Tag = 0;
  p.ArchiveOptionIgnoreEncrypt = 0;
  p.ArchiveOptionExif = 0;
  p.HashCRC32 = p.HashMD5 = p.HashSHA1 = p.HashSHA2_256 = p.HashSHA2_512 = 1;
  p.ThumbImage = 1;
  p.ThumbVideo = 0;
  p.ThumbImageExts = L"jpg gif";
  p.ThumbVideoExts = L"mp4";
  p.ThumbWidth = 320;
  // A negative height here and the largest int32 for ThumbMinHeight show that numbers go out and
  // come back with no range limit.
  p.ThumbHeight = -5;
  p.ThumbCount = 9;
  p.ThumbInterval = 12;
  p.ThumbRebuild = 1;
  p.ThumbMinWidth = 16;
  p.ThumbMinHeight = 2147483647;
  p.OptionVideoCodec = 1;
  p.OptionMp3Tag = 1;
  p.OptionOrderIndex = 1;
  p.OptionDvdInfo = 1;
  p.OptionExif = 0;
  p.OptionVideoCodecExts = L"avi";
  p.OptionMp3TagExts = L"mp3 ogg";
  p.AutoSave = 1;
  p.AutoEject = 1;
  return p;
}

// The reader is created over the local vector and appends each preset it reads to it during Load.
// When asked for, status receives the reader's load status afterwards, so a test can tell a clean
// load from a partial one.
Presets ReadFromMemory(const std::string& bytes, fqx::CstLoadStatus* status = nullptr) {
  Presets presets;
  fqx::FqxPtr<VantrelPresetReader> reader = fqx::FqxAdopt(CreateVantrelPresetReader(FQX_HERE, presets));
  reader->Load(hdxtest::MemoryStream(bytes).get());
  if (status) *status = reader->GetLoadStatus();
  return presets;
}

// The header line without its CR LF; every header these tests use is 16 bytes.
std::string Header(const std::string& bytes) { return bytes.substr(0, 16); }

TEST(PresetsFile, AwkwardTextsComeBackUnchanged) {
  struct Case {
    const char* what;
    std::wstring text;
    const char* header;  // the encoding the file is written in
  };
  // The expected header is the same for the first thirteen texts and different for the last four,
  // so the writer chooses the header from the texts it has to hold.
  const Case kCases[] = {
      {"backslashes", L"*\\tmp\\*", "txt 0100txt 00  "},
      {"a trailing backslash", L"C:\\dir\\", "txt 0100txt 00  "},
      {"a lone backslash", L"\\", "txt 0100txt 00  "},
      {"backslash before a quote", L"\\\"", "txt 0100txt 00  "},
      {"quotes inside", L"say \"hi\"", "txt 0100txt 00  "},
      {"quoted all through", L"\"x\"", "txt 0100txt 00  "},
      {"braces and separators", L"{a}; b, c = d", "txt 0100txt 00  "},
      {"a comment mark", L"// not a comment", "txt 0100txt 00  "},
      {"line breaks", L"one\r\ntwo\nthree\rfour", "txt 0100txt 00  "},
      {"outer blanks", L"  spaced  ", "txt 0100txt 00  "},
      {"empty", L"", "txt 0100txt 00  "},
      {"Japanese with a 0x5C trail byte", L"表示ソフト", "txt 0100txt 00  "},
      {"a CP932 wave dash", L"1～9", "txt 0100txt 00  "},
      {"Korean", L"한국어", "txt 0100txt 03  "},
      {"an emoji", L"😀 \\", "txt 0100txt 03  "},
      {"a yen sign CP932 would write as a backslash", L"¥100", "txt 0100txt 03  "},
      {"a euro sign", L"5 €", "txt 0100txt 03  "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MakeCatalogPreset p = Unusual(c.text);
    // The same text goes into every string field and both filter lists, so each field's escaping
    // is tried.
    p.CatalogName = p.Category = p.Comment = p.Tag = c.text;
    p.ThumbImageExts = p.ThumbVideoExts = p.OptionVideoCodecExts = p.OptionMp3TagExts = c.text;
    p.InputFilter = {c.text, L"*.jpg"};
    p.ExcludeFilter = {c.text};
    // The neighbouring sections show that the value can neither end this section early nor run
    // into the next one.
    const Presets saved = {EmptySection(L"before"), p, Unusual(L"after")};

    hdxtest::TempDir dir;
    const std::wstring path = dir.WFile("presets.txt");
    ASSERT_TRUE(SavePresetsFile(path, saved));
    EXPECT_EQ(Header(hdxtest::ReadAll(dir.File("presets.txt"))), c.header);
    Presets loaded;
    hdxtest::LogCapture log;
    // Loading appends to loaded, which starts empty, so it must equal saved exactly.
    ASSERT_TRUE(LoadPresetsFile(path, loaded));
    EXPECT_EQ(Dumps(loaded), Dumps(saved));
    // A clean load writes nothing to the log.
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(PresetsFile, WritesEveryKeyInItsOrder) {
  MakeCatalogPreset p = Unusual(L"表 \"1\"");
  p.Comment = L"C:\\";
  p.ExcludeFilter = {L"*\\tmp\\*"};
  hdxtest::TempDir dir;
  // An empty name is written as a bare "Preset {" with no quoted name, and this empty section
  // shows every default value.
  ASSERT_TRUE(SavePresetsFile(dir.WFile("presets.txt"), {EmptySection(L""), p}));
  // CR LF ends every line, and a blank line follows the header and each closing brace but the
  // last. Each key sits on its own tab-indented line with a quoted value, and flags are "True" or
  // "False". The key order is the file's own, with HashMD5 before HashCRC32 and ThumbMinWidth
  // before ThumbRebuild. Each filter pattern gets its own line and an empty list gets none.
  // CategoryId, RootFolder, DiskType and FilterExt are never written, backslashes are doubled and
  // quotes take a backslash.
  const std::string expected =
      "txt 0100txt 00  \r\n"
      "\r\n"
      "Preset {\r\n"
      "\tCatalogName = \"$VOLUME_$DATE_$SEQ4\";\r\n"
      "\tCategory = \"\";\r\n"
      "\tComment = \"\";\r\n"
      "\tTag = \"\";\r\n"
      "\tFilterType = \"All\";\r\n"
      "\tEnableBrowseArchive = \"False\";\r\n"
      "\tArchiveOptionHash = \"True\";\r\n"
      "\tArchiveOptionThumb = \"True\";\r\n"
      "\tArchiveOptionVideoCodec = \"True\";\r\n"
      "\tArchiveOptionMp3Tag = \"True\";\r\n"
      "\tArchiveOptionExif = \"True\";\r\n"
      "\tArchiveOptionIgnoreEncrypt = \"True\";\r\n"
      "\tHashMD5 = \"False\";\r\n"
      "\tHashCRC32 = \"False\";\r\n"
      "\tHashSHA1 = \"False\";\r\n"
      "\tHashSHA2_256 = \"False\";\r\n"
      "\tHashSHA2_512 = \"False\";\r\n"
      "\tThumbImage = \"False\";\r\n"
      "\tThumbVideo = \"False\";\r\n"
      "\tThumbImageExts = \"\";\r\n"
      "\tThumbVideoExts = \"\";\r\n"
      "\tThumbWidth = \"150\";\r\n"
      "\tThumbHeight = \"150\";\r\n"
      "\tThumbCount = \"3\";\r\n"
      "\tThumbInterval = \"0\";\r\n"
      "\tThumbMinWidth = \"0\";\r\n"
      "\tThumbMinHeight = \"0\";\r\n"
      "\tThumbRebuild = \"False\";\r\n"
      "\tOptionVideoCodec = \"False\";\r\n"
      "\tOptionVideoCodecExts = \"\";\r\n"
      "\tOptionMp3Tag = \"False\";\r\n"
      "\tOptionMp3TagExts = \"\";\r\n"
      "\tOptionOrderIndex = \"False\";\r\n"
      "\tOptionExif = \"True\";\r\n"
      "\tOptionDvdInfo = \"False\";\r\n"
      "\tAutoSave = \"False\";\r\n"
      "\tAutoEject = \"False\";\r\n"
      "}\r\n"
      "\r\n"
      "Preset \"\x95\x5C \\\"1\\\"\" {\r\n"  // 表 keeps its 0x5C trail byte unescaped
      "\tCatalogName = \"$VOLUME_$SEQ2\";\r\n"
      "\tCategory = \"\x89\x66\x91\x9C/2024\";\r\n"
      "\tComment = \"C:\\\\\";\r\n"
      "\tTag = \"a b\";\r\n"
      "\tFilterType = \"Extension\";\r\n"
      "\tInputFilter = \"*.jpg\";\r\n"
      "\tInputFilter = \"*.png\";\r\n"
      "\tExcludeFilter = \"*\\\\tmp\\\\*\";\r\n"
      "\tEnableBrowseArchive = \"True\";\r\n"
      "\tArchiveOptionHash = \"False\";\r\n"
      "\tArchiveOptionThumb = \"False\";\r\n"
      "\tArchiveOptionVideoCodec = \"False\";\r\n"
      "\tArchiveOptionMp3Tag = \"False\";\r\n"
      "\tArchiveOptionExif = \"False\";\r\n"
      "\tArchiveOptionIgnoreEncrypt = \"False\";\r\n"
      "\tHashMD5 = \"True\";\r\n"
      "\tHashCRC32 = \"True\";\r\n"
      "\tHashSHA1 = \"True\";\r\n"
      "\tHashSHA2_256 = \"True\";\r\n"
      "\tHashSHA2_512 = \"True\";\r\n"
      "\tThumbImage = \"True\";\r\n"
      "\tThumbVideo = \"False\";\r\n"
      "\tThumbImageExts = \"jpg gif\";\r\n"
      "\tThumbVideoExts = \"mp4\";\r\n"
      "\tThumbWidth = \"320\";\r\n"
      "\tThumbHeight = \"-5\";\r\n"
      "\tThumbCount = \"9\";\r\n"
      "\tThumbInterval = \"12\";\r\n"
      "\tThumbMinWidth = \"16\";\r\n"
      "\tThumbMinHeight = \"2147483647\";\r\n"
      "\tThumbRebuild = \"True\";\r\n"
      "\tOptionVideoCodec = \"True\";\r\n"
      "\tOptionVideoCodecExts = \"avi\";\r\n"
      "\tOptionMp3Tag = \"True\";\r\n"
      "\tOptionMp3TagExts = \"mp3 ogg\";\r\n"
      "\tOptionOrderIndex = \"True\";\r\n"
      "\tOptionExif = \"False\";\r\n"
      "\tOptionDvdInfo = \"True\";\r\n"
      "\tAutoSave = \"True\";\r\n"
      "\tAutoEject = \"True\";\r\n"
      "}\r\n";
  EXPECT_EQ(hdxtest::ReadAll(dir.File("presets.txt")), expected);
}

// A file as earlier versions wrote it, in CP932, with every key they read,
// the older "EnableMD5" and the extension filter they stored as FilterExt.
TEST(PresetsFile, ReadsAnOlderFileWithEveryKey) {
  // The first section mixes keys in their older order with a lowercase duplicate, an unknown key
  // and numbers in odd forms. A non-Preset section follows, then a Preset with an unknown filter
  // name, two values on one line and an empty value.
  const std::string file =
      "txt 0100txt 00  \r\n"
      "\r\n"
      "\r\n"
      "Preset \"\x95\x5C\x8E\xA6\" {\r\n"  // 表示
      "\tCatalogName = \"\x83\x5C\x83\x74\x83\x67_$SEQ3\";\r\n"  // ソフト
      "\tCategory = \"a/b\";\r\n"
      "\tComment = \"c\";\r\n"
      "\tTag = \"t1 t2\";\r\n"
      "\tFilterType = \"Extension\";\r\n"
      "\tFilterExt = \"jpg\x81\x40png  gif\";\r\n"  // an ideographic space, then two blanks
      "\tFilterExtIgnore = \"True\";\r\n"
      "\tInputFilter = \"*.x\";\r\n"
      "\tExcludeFilter = \"*.bak\";\r\n"
      "\tEnableBrowseArchive = \"True\";\r\n"
      "\tArchiveOptionHash = \"False\";\r\n"
      "\tArchiveOptionThumb = \"False\";\r\n"
      "\tArchiveOptionVideoCodec = \"False\";\r\n"
      "\tArchiveOptionMp3Tag = \"False\";\r\n"
      "\tArchiveOptionIgnoreEncrypt = \"False\";\r\n"
      "\tArchiveOptionExif = \"False\";\r\n"
      "\tEnableMD5 = \"True\";\r\n"
      "\tHashCRC32 = \"True\";\r\n"
      "\tHashSHA1 = \"True\";\r\n"
      "\tHashSHA2_256 = \"True\";\r\n"
      "\tHashSHA2_512 = \"True\";\r\n"
      "\tThumbImage = \"True\";\r\n"
      "\tThumbVideo = \"true\";\r\n"  // only "True" is on
      "\tThumbImageExts = \"jpg\";\r\n"
      "\tThumbVideoExts = \"avi\";\r\n"
      "\tThumbWidth = \" 200px\";\r\n"
      "\tThumbHeight = \"-7\";\r\n"
      "\tThumbCount = \"x\";\r\n"
      "\tThumbInterval = \"99999999999\";\r\n"
      "\tThumbRebuild = \"True\";\r\n"
      "\tThumbMinWidth = \"+3\";\r\n"
      "\tThumbMinHeight = \"4\";\r\n"
      "\tOptionVideoCodec = \"True\";\r\n"
      "\tOptionVideoCodecExts = \"mkv\";\r\n"
      "\tOptionMp3Tag = \"True\";\r\n"
      "\tOptionMp3TagExts = \"mp3\";\r\n"
      "\tOptionOrderIndex = \"True\";\r\n"
      "\tOptionExif = \"False\";\r\n"
      "\tOptionDvdInfo = \"True\";\r\n"
      "\tAutoSave = \"True\";\r\n"
      "\tAutoEject = \"True\";\r\n"
      "\tthumbimage = \"False\";\r\n"  // keys are compared exactly
      "\tUnknownKey = \"1\";\r\n"
      "}\r\n"
      "\r\n"
      "Query {\r\n"
      "\tName = \"not a preset\";\r\n"
      "}\r\n"
      "\r\n"
      "Preset \"\x95\x5C\x8E\xA6\" {\r\n"
      "\tFilterType = \"Sometimes\";\r\n"
      "\tFilterExt = \"jpg\";\r\n"
      "\tHashMD5 = \"True\", \"False\";\r\n"
      "\tThumbWidth = ;\r\n"
      "}\r\n";

  MakeCatalogPreset first = EmptySection(L"表示");
  first.CatalogName = L"ソフト_$SEQ3";
  first.Category = L"a/b";
  first.Comment = L"c";
  first.Tag = L"t1 t2";
  first.FilterType = 2;
  // FilterExt is kept as read; its extensions split on the ideographic space and on a run of two
  // blanks alike.
  first.FilterExt = L"jpg　png  gif";
  first.FilterExtIgnore = 1;
  first.InputFilter = {L"*.x"};
  // With FilterExtIgnore on, each extension becomes a "*.ext" pattern appended to ExcludeFilter
  // after the file's own; without it they go to InputFilter, as the next test shows.
  first.ExcludeFilter = {L"*.bak", L"*.jpg", L"*.png", L"*.gif"};
  first.EnableBrowseArchive = 1;
  first.ArchiveOptionHash = first.ArchiveOptionThumb = 0;
  first.ArchiveOptionVideoCodec = first.ArchiveOptionMp3Tag = 0;
  first.ArchiveOptionIgnoreEncrypt = first.ArchiveOptionExif = 0;
  // HashMD5 comes from the older EnableMD5 key.
  first.HashMD5 = first.HashCRC32 = first.HashSHA1 = first.HashSHA2_256 = first.HashSHA2_512 = 1;
  first.ThumbImage = 1;
  first.ThumbVideo = 0;
  first.ThumbImageExts = L"jpg";
  first.ThumbVideoExts = L"avi";
  // " 200px" reads as 200, so a leading blank and trailing letters are passed over. Likewise "x"
  // reads as 0, "99999999999" stops at the largest int32 and "+3" reads as 3.
  first.ThumbWidth = 200;
  first.ThumbHeight = -7;
  first.ThumbCount = 0;
  first.ThumbInterval = 2147483647;
  first.ThumbRebuild = 1;
  first.ThumbMinWidth = 3;
  first.ThumbMinHeight = 4;
  first.OptionVideoCodec = 1;
  first.OptionVideoCodecExts = L"mkv";
  first.OptionMp3Tag = 1;
  first.OptionMp3TagExts = L"mp3";
  first.OptionOrderIndex = 1;
  first.OptionExif = 0;
  first.OptionDvdInfo = 1;
  first.AutoSave = first.AutoEject = 1;

  // An unknown filter name leaves filter type 0, so FilterExt gives no
  // patterns; a line without a value sets nothing.
  MakeCatalogPreset second = EmptySection(L"表示");
  second.FilterExt = L"jpg";
  // The line with two values sets HashMD5 from the first of them.
  second.HashMD5 = 1;

  fqx::CstLoadStatus status;
  // The Query section yields no preset, so exactly two come back, in file order.
  EXPECT_EQ(Dumps(ReadFromMemory(file, &status)), Dumps({first, second}));
  // Unknown keys, odd numbers and the empty value are passed over without making the load unclean.
  EXPECT_TRUE(status.ok()) << DescribeCstLoadStatus(status);
}

TEST(PresetsFile, ExtensionPatternsAreSavedAsPatternLines) {
  const std::string file =
      "txt 0100txt 00  \r\n"
      "Preset \"p\" { FilterType = \"Extension\"; FilterExt = \"jpg\x81\x40png\"; }\r\n";
  // FilterExtIgnore is absent, so the extensions become InputFilter patterns.
  const Presets first = ReadFromMemory(file);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].InputFilter, (std::vector<std::wstring>{L"*.jpg", L"*.png"}));

  hdxtest::TempDir dir;
  ASSERT_TRUE(SavePresetsFile(dir.WFile("presets.txt"), first));
  const std::string saved = hdxtest::ReadAll(dir.File("presets.txt"));
  // The patterns are saved as InputFilter lines and FilterExt not at all, and reading the saved
  // file back gives the same two patterns, no more.
  EXPECT_NE(saved.find("\tInputFilter = \"*.jpg\";\r\n\tInputFilter = \"*.png\";\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("FilterExt"), std::string::npos);
  const Presets second = ReadFromMemory(saved);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].InputFilter, first[0].InputFilter);
}

TEST(PresetsFile, LoadingAppendsAndAMissingFileChangesNothing) {
  hdxtest::TempDir dir;
  Presets presets = {EmptySection(L"kept")};
  hdxtest::LogCapture log;
  // A missing file returns false and leaves the list as it was.
  EXPECT_FALSE(LoadPresetsFile(dir.WFile("presets.txt"), presets));
  EXPECT_EQ(Dumps(presets), Dumps({EmptySection(L"kept")}));

  // Sections may sit on one line with empty bodies, and two sections with the same name both load.
  dir.Write("presets.txt", "txt 0100txt 00  \r\nPreset \"a\" {}\r\nPreset \"a\" {}\r\n");
  EXPECT_TRUE(LoadPresetsFile(dir.WFile("presets.txt"), presets));
  // New presets are appended after the ones already in the list.
  EXPECT_EQ(Dumps(presets), Dumps({EmptySection(L"kept"), EmptySection(L"a"), EmptySection(L"a")}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(PresetsFile, AHeaderNotOursLoadsNothing) {
  const std::string body = "\r\nPreset \"a\" {}\r\n";
  // Each header differs from the accepted one in one place while the body is good, so the refusal
  // comes from the header alone.
  const char* const kHeaders[] = {
      "txt 0100txt 01  ",  // an encoding the reader has no decoder for
      "txt 0101txt 00  ",  // a later minor version
      "txt 0200txt 03  ",
      "txd 0100txt 00  ",
      "txt 0100tx  00  ",
  };
  for (const char* header : kHeaders) {
    SCOPED_TRACE(header);
    fqx::CstLoadStatus status;
    EXPECT_TRUE(ReadFromMemory(header + body, &status).empty());
    EXPECT_EQ(status.code, fqx::CstLoadCode::kHeaderRefused);
  }
}

// Every cut of a good file loads the presets closed before the cut and
// nothing else, and loads cleanly only where nothing but blanks follows the
// last closing brace.
TEST(PresetsFile, ACutFileLoadsThePresetsBeforeTheCut) {
  const Presets saved = {Unusual(L"one"), Unusual(L"二"), EmptySection(L"three")};
  hdxtest::TempDir dir;
  ASSERT_TRUE(SavePresetsFile(dir.WFile("presets.txt"), saved));
  const std::string whole = hdxtest::ReadAll(dir.File("presets.txt"));
  const std::vector<std::wstring> all = Dumps(saved);
  // n runs to the full size, so both the empty file and the whole file are tried.
  for (size_t n = 0; n <= whole.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    const std::string cut = whole.substr(0, n);
    fqx::CstLoadStatus status;
    const std::vector<std::wstring> got = Dumps(ReadFromMemory(cut, &status));
    // No value of these presets holds a brace.
    const size_t closed = n < 16 ? 0 : std::count(cut.begin() + 16, cut.end(), '}');
    ASSERT_EQ(got.size(), closed);
    EXPECT_EQ(got, std::vector<std::wstring>(all.begin(), all.begin() + static_cast<ptrdiff_t>(closed)));
    // Where only line breaks may follow: after the last closing brace, or else after the header
    // bytes the cut holds.
    const size_t tail = closed ? cut.rfind('}') + 1 : std::min<size_t>(n, 16);
    const bool blankTail = cut.find_first_not_of("\r\n", tail) == std::string::npos;
    // A clean status needs the whole header and nothing but CR or LF after the last brace. A cut
    // between "}\r" and "\n" is clean, while a cut inside a section or inside the header is not.
    EXPECT_EQ(status.ok(), n >= 16 && blankTail) << DescribeCstLoadStatus(status);
  }
}

TEST(PresetsFile, ADamagedFileIsLoggedAndKept) {
  const Presets saved = {Unusual(L"one"), Unusual(L"two")};
  hdxtest::TempDir dir;
  const std::wstring path = dir.WFile("presets.txt");
  ASSERT_TRUE(SavePresetsFile(path, saved));
  const std::string whole = hdxtest::ReadAll(dir.File("presets.txt"));
  // Cutting before the last AutoSave leaves the second preset unclosed.
  const std::string cut = whole.substr(0, whole.rfind("AutoSave"));
  dir.Write("presets.txt", cut);

  hdxtest::LogCapture log;
  Presets loaded;
  // The load still returns true and keeps the first preset, which closed before the cut.
  EXPECT_TRUE(LoadPresetsFile(path, loaded));
  EXPECT_EQ(Dumps(loaded), Dumps({saved[0]}));
  const std::vector<std::wstring> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // Lines count from the header's; the cut one is the last.
  const std::wstring where = L": line " + std::to_wstring(std::count(cut.begin(), cut.end(), '\n') + 1) + L": ";
  EXPECT_EQ(lines[0].rfind(path + where, 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(L"(section \"Preset\")"), std::wstring::npos) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(L"; the file is kept as " + DamagedFileCopyPath(path))) << lines[0];
  // The damaged bytes are copied beside the file, and the file itself is left as it was.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("presets.txt.damaged")), cut);
  EXPECT_EQ(hdxtest::ReadAll(dir.File("presets.txt")), cut);
}

TEST(PresetsFile, AFailedSaveLeavesThePreviousFile) {
  hdxtest::TempDir dir;
  const std::string old = "txt 0100txt 00  \r\nPreset \"old\" {}\r\n";
  dir.Write("presets.txt", old);
  MakeCatalogPreset huge = Unusual(L"huge");
  huge.Comment.assign(fqx::kCstMaxLineBytes, L'x');  // a line the reader would refuse
  // The whole save fails even though the first preset is fine.
  EXPECT_FALSE(SavePresetsFile(dir.WFile("presets.txt"), {Unusual(L"new"), huge}));
  EXPECT_EQ(hdxtest::ReadAll(dir.File("presets.txt")), old);
  // A folder that does not exist also makes the save fail.
  EXPECT_FALSE(SavePresetsFile(dir.WFile("missing/presets.txt"), {Unusual(L"new")}));
}

}  // namespace
