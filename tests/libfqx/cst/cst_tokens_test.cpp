/*
 * Tests the recorder's tokenizer by calling NextToken and GetNextChar directly on a UTF-8 text
 * stream fed from memory. Tokens collects every token, wraps quoted ones in quotes, and stops at
 * the first empty unquoted token, which marks the end. The cases cover separators, quoting,
 * escapes inside and outside quotes, comments, the rule that a line end closes a quote, and how
 * the character source reports line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cst_recorder.h"
#include "support/memory_stream.h"

namespace fqx {
namespace {

// Every token of UTF-8 `text`, quoted ones in quotes.
std::vector<std::wstring> Tokens(const std::string& text) {
  FqxPtr<hdxtest::CstRecorder> reader = hdxtest::NewCstRecorder();
  FqxPtr<FqxInputUtf8TextStream> in = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  in->SetSource(hdxtest::MemoryStream(text, 3).get());
  std::vector<std::wstring> tokens;
  std::wstring token;
  // guard caps the loop at 1000 tokens, so a tokenizer that never reports the end fails the test
  // instead of looping forever.
  for (int guard = 0; guard < 1000; ++guard) {
    reader->NextToken(token, in.get());
    // An empty quoted token ("") is a real token, so only an empty unquoted one ends the list.
    if (token.empty() && !reader->TokenWasQuoted()) break;  // the end
    tokens.push_back(reader->TokenWasQuoted() ? L"\"" + token + L"\"" : token);
  }
  return tokens;
}

struct TokenCase {
  const char* name;
  std::string text;
  std::vector<std::wstring> tokens;
};

// These cases show that a quote inside a token makes the whole token quoted and keeps the text
// before it. A backslash before any other character is dropped and the character kept, and a
// separator still splits tokens after an escape.
const TokenCase kTokenCases[] = {
    {"blanks separate", "a b\tc", {L"a", L"b", L"c"}},
    {"line ends separate", "a\r\nb\rc\nd", {L"a", L"b", L"c", L"d"}},
    {"blank lines skipped", "x\r\n\r\n\r\ny", {L"x", L"y"}},
    {"separators end tokens", "a,b;c=d{e}f", {L"a", L",", L"b", L";", L"c", L"=", L"d", L"{", L"e", L"}", L"f"}},
    {"quoted blanks and separators", "\"x y,;={}\"", {L"\"x y,;={}\""}},
    {"quote in mid-token keeps the start", "ab\"c d\"e", {L"\"abc d\"", L"e"}},
    {"empty quoted part", "\"\" x", {L"\"\"", L"x"}},
    {"escaped quote and backslash in quotes", "\"a\\\"b\\\\c\"", {L"\"a\"b\\c\""}},
    {"backslash before a letter dropped", "\"a\\qb\" a\\qb", {L"\"aqb\"", L"aqb"}},
    {"escaped quote outside quotes", "\\\"a", {L"\"a"}},
    {"escaped backslash outside quotes", "a\\\\b", {L"a\\b"}},
    {"escaped line breaks", "\"a\\rb\\nc\" d\\ne", {L"\"a\rb\nc\"", L"d\ne"}},
    {"escaped separator stays one", "a\\;b", {L"a", L";", L"b"}},
    {"comment line", "// a \"b\" {\r\nx", {L"x"}},
    {"comment after a token", "a // b;\nc", {L"a", L"c"}},
    {"slashes inside a token", "a//b", {L"a//b"}},
    {"quoted slashes are text", "\"//\" x", {L"\"//\"", L"x"}},
    {"quoted separator is text", "\";\" \"}\"", {L"\";\"", L"\"}\""}},
    {"no final line end", "a", {L"a"}},
    {"japanese", "名前 = \"日本語\"", {L"名前", L"=", L"\"日本語\""}},
};

TEST(CstTokens, SplitQuoteEscapeAndComment) {
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tokens(c.text), c.tokens);
  }
}

TEST(CstTokens, ALineEndClosesAQuote) {
  FqxPtr<hdxtest::CstRecorder> reader = hdxtest::NewCstRecorder();
  FqxPtr<FqxInputUtf8TextStream> in = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  in->SetSource(hdxtest::MemoryStream("\"a;b\r\nc\"").get());
  std::wstring token;
  // The CRLF ends both the quote and the token, so the next token starts at c on the following
  // line.
  EXPECT_EQ(reader->NextToken(token, in.get()), L"a;b");
  EXPECT_TRUE(reader->TokenWasQuoted());
  // The quote opening after "c" runs to the end of the last line.
  EXPECT_EQ(reader->NextToken(token, in.get()), L"c");
  EXPECT_TRUE(reader->TokenWasQuoted());
  EXPECT_EQ(reader->NextToken(token, in.get()), L"");
  EXPECT_FALSE(reader->TokenWasQuoted());
}

TEST(CstTokens, CharacterSourceEndsEveryNonEmptyLineWithALineFeed) {
  FqxPtr<hdxtest::CstRecorder> reader = hdxtest::NewCstRecorder();
  FqxPtr<FqxInputUtf8TextStream> in = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  in->SetSource(hdxtest::MemoryStream("ab\r\n\r\nc").get());
  std::wstring chars;
  for (wchar_t c = reader->GetNextChar(in.get()); c != 0; c = reader->GetNextChar(in.get()))
    chars += c;
  // The blank line gives no character, CR LF becomes one line feed, and the last line gets a line
  // feed although the text has none.
  EXPECT_EQ(chars, L"ab\nc\n");
  // After the end, GetNextChar keeps returning 0.
  EXPECT_EQ(reader->GetNextChar(in.get()), 0);
}

}  // namespace
}  // namespace fqx
