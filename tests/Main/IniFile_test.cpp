/*
 * Tests IniFile, which parses INI text into sections and keys, answers lookups by the
 * profile-function rules, writes values back into the text it read, and saves to disk. Section and
 * key names match without regard to case. Values are trimmed and lose one pair of matching quotes,
 * and text that is not UTF-8 is read as CP932. Writing keeps every untouched line as it was.
 */
#include "Main/IniFile.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Parse takes the raw bytes of a file.
IniFile Parsed(const std::string& bytes) {
  IniFile ini;
  ini.Parse(bytes);
  return ini;
}

struct LookupCase {
  const char* name;
  const char* file;
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* expected;  // with the default "dflt"
};

// The first section and the first key of a name win, so a key in a later section of the same name
// is not found. A key before any header, or a line without '=', is never found. '[T' without ']'
// is no header, so K still belongs to S.
TEST(IniFile, GetStringFollowsProfileRules) {
  const LookupCase kCases[] = {
      {"plain", "[General]\nKey=value\n", L"General", L"Key", L"value"},
      {"section case", "[general]\nKey=value\n", L"GENERAL", L"Key", L"value"},
      {"key case", "[General]\nkEY=value\n", L"General", L"Key", L"value"},
      {"non-ASCII case", "[Général]\nÄnderung=1\n", L"GÉNÉRAL", L"änderung", L"1"},
      {"name and value trimmed", "[General]\n  Key \t=  some value \t\n", L"General", L"Key", L"some value"},
      {"section name trimmed", "  [ General ]  \nKey=v\n", L"General", L"Key", L"v"},
      {"double quotes stripped", "[S]\nK=\"  spaced  \"\n", L"S", L"K", L"  spaced  "},
      {"single quotes stripped", "[S]\nK='x'\n", L"S", L"K", L"x"},
      {"only one pair stripped", "[S]\nK=\"\"x\"\"\n", L"S", L"K", L"\"x\""},
      {"unequal quotes kept", "[S]\nK=\"x'\n", L"S", L"K", L"\"x'"},
      {"lone quote kept", "[S]\nK=\"\n", L"S", L"K", L"\""},
      {"inner quotes kept", "[S]\nK=a\"b\"\n", L"S", L"K", L"a\"b\""},
      {"empty value is a value", "[S]\nK=\n", L"S", L"K", L""},
      {"value holds equals signs", "[S]\nK=a=b\n", L"S", L"K", L"a=b"},
      {"absent key", "[S]\nOther=1\n", L"S", L"K", L"dflt"},
      {"absent section", "[T]\nK=1\n", L"S", L"K", L"dflt"},
      {"line without equals is no key", "[S]\nK\n", L"S", L"K", L"dflt"},
      {"key before any section is in none", "K=1\n[S]\n", L"S", L"K", L"dflt"},
      {"first of equal keys", "[S]\nK=1\nk=2\n", L"S", L"K", L"1"},
      {"first of equal sections", "[S]\nA=1\n[s]\nK=2\n", L"S", L"K", L"dflt"},
      {"CR LF lines", "[S]\r\nK=v\r\n", L"S", L"K", L"v"},
      {"last line without end", "[S]\nK=v", L"S", L"K", L"v"},
      {"section header with trailing text", "[S] junk\nK=v\n", L"S", L"K", L"v"},
      {"unclosed header is no section", "[S]\n[T\nK=v\n", L"S", L"K", L"v"},
      {"UTF-8 mark skipped", "\xEF\xBB\xBF[S]\nK=v\n", L"S", L"K", L"v"},
      {"UTF-8 text", "[S]\nK=ＭＳ ゴシック\n", L"S", L"K", L"ＭＳ ゴシック"},
      {"CP932 when not UTF-8", "[S]\nK=\x82\xa0\x95\\\n", L"S", L"K", L"あ表"},
  };
  for (const LookupCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Parsed(c.file).GetString(c.section, c.key, L"dflt"));
  }
}

// An empty value still makes a key present, but a bare name without '=' does not.
TEST(IniFile, HasKey) {
  const IniFile ini = Parsed("[S]\nK=\nL\n");
  EXPECT_TRUE(ini.HasKey(L"s", L"k"));
  EXPECT_FALSE(ini.HasKey(L"S", L"L"));
  EXPECT_FALSE(ini.HasKey(L"T", L"K"));
}

// K's line, "K=" plus kMaxLineLength characters, is too long and carries no key. L's line is
// exactly kMaxLineLength long and keeps its whole value.
TEST(IniFile, OverlongLineIsNoKey) {
  const std::string value(IniFile::kMaxLineLength, 'x');
  const IniFile ini = Parsed("[S]\nK=" + value + "\nL=" + value.substr(2) + "\n");
  EXPECT_FALSE(ini.HasKey(L"S", L"K"));
  EXPECT_EQ(IniFile::kMaxLineLength - 2, ini.GetString(L"S", L"L", L"").size());
}

struct IntCase {
  const char* value;  // nullptr: key absent
  int32_t expected;   // with the default 77
};

// Numbers wrap modulo 2^32: 2147483648 gives INT_MIN, 4294967296 gives 0, and 99999999999 = 23 ×
// 4294967296 + 1215752191 gives 1215752191. Only a lower-case 0x, 0o or 0b switches base, and
// reading stops at the first character that does not fit, so "0X1A" and "0b2" give 0. A sign must
// touch the digits. In the thirty-character row the last digit falls outside the 29 read, leaving
// 28 zeros and 1.
TEST(IniFile, GetIntReadsAsGetPrivateProfileInt) {
  const IntCase kCases[] = {
      {nullptr, 77},
      {"", 77},
      {"\"\"", 77},
      {"0", 0},
      {"-1", -1},
      {"+7", 7},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"--5", 0},
      {"- 5", 0},
      {"1 2", 1},
      {"\" 42\"", 42},
      {"'8'", 8},
      {"0x1A", 26},
      {"0x1a", 26},
      {"0X1A", 0},
      {"-0x10", -16},
      {"0o17", 15},
      {"0b101", 5},
      {"0b2", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"-2147483648", INT_MIN},
      {"99999999999", 1215752191},
      // Only 29 characters are read.
      {"00000000000000000000000000012", 12},
      {"000000000000000000000000000012", 1},
      {"１２", 0},
  };
  for (const IntCase& c : kCases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    const std::string file = c.value ? std::string("[S]\nK=") + c.value + "\n" : "[S]\n";
    EXPECT_EQ(c.expected, Parsed(file).GetInt(L"S", L"K", 77));
  }
}

TEST(IniFile, IntegersComeBack) {
  // Every value written by WriteInt, the extremes included, must read back unchanged after
  // Serialize and Parse.
  for (int32_t value : {-1, 0, 1, INT_MIN, INT_MAX, 16777215, -200}) {
    SCOPED_TRACE(value);
    IniFile ini;
    ini.WriteInt(L"S", L"K", value);
    EXPECT_EQ(value, Parsed(ini.Serialize()).GetInt(L"S", L"K", 77));
  }
  IniFile ini;
  ini.WriteInt(L"S", L"K", -1);
  EXPECT_EQ("[S]\nK=-1\n", ini.Serialize());
}

// A rewritten key keeps its indentation but loses the spaces around '=' and its old value. A new
// key goes after the section's last non-blank line, ahead of its trailing blank line. A new
// section is added at the end after a blank line.
TEST(IniFile, WriteKeepsEveryOtherLine) {
  IniFile ini;
  ini.Parse(
      "; written by hand\n"
      "[General]\n"
      "  key =  old  \n"
      "; a comment\n"
      "Band0=layout of the bars\n"
      "junk line\n"
      "\n"
      "[Bars]\n"
      "Band0=1,2,3\n");
  ini.WriteString(L"GENERAL", L"KEY", L"new");
  ini.WriteInt(L"general", L"Added", 5);
  ini.WriteString(L"Thumb", L"DispWidth", L"150");
  ini.WriteString(L"Bars", L"Band1", L"x");
  EXPECT_EQ(
      "; written by hand\n"
      "[General]\n"
      "  key=new\n"
      "; a comment\n"
      "Band0=layout of the bars\n"
      "junk line\n"
      "Added=5\n"
      "\n"
      "[Bars]\n"
      "Band0=1,2,3\n"
      "Band1=x\n"
      "\n"
      "[Thumb]\n"
      "DispWidth=150\n",
      ini.Serialize());
  EXPECT_EQ(L"new", ini.GetString(L"General", L"key", L""));
  EXPECT_EQ(5, ini.GetInt(L"General", L"added", 0));
}

// An added line takes the CR LF endings the file already uses.
TEST(IniFile, WriteKeepsCrLfLineEnds) {
  IniFile ini;
  ini.Parse("[S]\r\nA=1\r\n");
  ini.WriteInt(L"S", L"B", 2);
  EXPECT_EQ("[S]\r\nA=1\r\nB=2\r\n", ini.Serialize());
}

// Each CR and each LF in a written value becomes a space, so CR LF gives two spaces, and no
// section or key is made.
TEST(IniFile, WrittenValueStaysOneLine) {
  IniFile ini;
  ini.WriteString(L"S", L"K", L"a\n[Evil]\r\nX=1");
  const IniFile back = Parsed(ini.Serialize());
  EXPECT_EQ(L"a [Evil]  X=1", back.GetString(L"S", L"K", L""));
  EXPECT_FALSE(back.HasKey(L"Evil", L"X"));
  EXPECT_FALSE(back.HasKey(L"S", L"X"));
}

// Rewritten, the line would read "[K=]", which has the shape of a section header. It must still
// read back as the key.
TEST(IniFile, WrittenValueCannotMakeASection) {
  IniFile ini;
  ini.Parse("[S]\n[K=1\n");
  ini.WriteString(L"S", L"[K", L"]");
  EXPECT_EQ(L"]", ini.GetString(L"S", L"[K", L""));
}

TEST(IniFile, CP932FileIsSavedAsUtf8) {
  IniFile ini;
  ini.Parse("[S]\nFace=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\n");
  EXPECT_EQ(L"ＭＳ ゴシック", ini.GetString(L"S", L"Face", L""));
  // The value that was read as CP932 is written back as UTF-8.
  EXPECT_EQ("[S]\nFace=ＭＳ ゴシック\n", ini.Serialize());
}

// Serializing once may change the text, but a second round must change nothing. The texts include
// blank lines, a key outside any section, a doubled UTF-8 mark, doubled CRs and a byte that is not
// UTF-8.
TEST(IniFile, SerializeParsesBackToItself) {
  const char* kFiles[] = {
      "",
      "\n\n",
      "K=1\n  \n[S]\n\tx\n",
      "[S]\r\nA=1\nB=2\r\n",
      "[S]\nA=1\r\r\n; note\r\r\n",
      "\xEF\xBB\xBF\xEF\xBB\xBF[S]\n",
      "[S]\nK=\x82\n",
  };
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const std::string once = Parsed(file).Serialize();
    EXPECT_EQ(once, Parsed(once).Serialize());
  }
}

TEST(IniFile, SaveAndLoadAFile) {
  hdxtest::TempDir dir;
  const std::wstring path = dir.WFile("Harrowdex.ini");
  IniFile ini;
  // A file that does not exist reports kMissing.
  EXPECT_EQ(IniLoadResult::kMissing, ini.Load(path));
  ini.WriteString(L"General", L"TempDir", L"/tmp/日本");
  ASSERT_TRUE(ini.Save(path));
  // The saved bytes are UTF-8 with no byte-order mark and with LF line ends.
  EXPECT_EQ("[General]\nTempDir=/tmp/日本\n", hdxtest::ReadAll(dir.File("Harrowdex.ini")));

  IniFile back;
  EXPECT_EQ(IniLoadResult::kOk, back.Load(path));
  EXPECT_EQ(L"/tmp/日本", back.GetString(L"general", L"tempdir", L""));
}

TEST(IniFile, SaveIntoAMissingFolderFails) {
  hdxtest::TempDir dir;
  IniFile ini;
  ini.WriteInt(L"S", L"K", 1);
  // Save does not create a missing folder.
  EXPECT_FALSE(ini.Save(dir.WFile("no such folder/Harrowdex.ini")));
}

TEST(IniFile, OversizedFileIsNotRead) {
  hdxtest::TempDir dir;
  // The file holds kMaxFileBytes filler bytes after its first lines, so it is just over the limit.
  dir.Write("big.ini", "[S]\nK=1\n" + std::string(IniFile::kMaxFileBytes, ';'));
  IniFile ini;
  ini.WriteInt(L"S", L"Old", 1);
  EXPECT_EQ(IniLoadResult::kTooLarge, ini.Load(dir.WFile("big.ini")));
  // A refused load still empties the object: the key written before it is gone too.
  EXPECT_FALSE(ini.HasKey(L"S", L"K"));
  EXPECT_FALSE(ini.HasKey(L"S", L"Old"));
  // A folder path loads as kUnreadable.
  EXPECT_EQ(IniLoadResult::kUnreadable, ini.Load(std::wstring(dir.WFile(""))));
}

}  // namespace
