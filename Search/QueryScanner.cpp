/*
 * Turns a query text into tokens in one left-to-right pass over the scanner's state.
 * ScanQueryToken gathers ordinary characters into m_token and flushes it when a delimiter, a quote
 * or an operator start arrives. Strings go to ScanQueryString, which leaves the token for the
 * caller to flush. Operators go to MatchQueryOperator, which appends and clears the token itself.
 * Both continue from m_pos.
 */
#include "Search/QueryScanner.h"

#include <cwchar>

namespace {

// Appends the current token, which ends at `end`, when there is one, and
// empties it.
void Flush(QueryScanner& s, size_t end) {
  if (s.m_token.empty()) return;
  // The span runs from the token's start to `end`, so a string's len counts its raw characters,
  // escapes included.
  s.m_tokens.push_back({s.m_token, s.m_tokenStart, end - s.m_tokenStart});
  s.m_token.clear();
}

void AppendToken(QueryScanner& s, const wchar_t* text, size_t pos, size_t len) {
  s.m_tokens.push_back({text, pos, len});
}

// Starts the current token with the character just read.
void StartToken(QueryScanner& s, wchar_t c) {
  s.m_token.assign(1, c);
  // m_pos has already moved past `c`.
  s.m_tokenStart = s.m_pos - 1;
}

bool IsOperatorPrefix(const std::wstring& candidate) {
  for (const wchar_t* entry : kQueryScannerTokens)
    if (std::wcslen(entry) >= candidate.size() && std::wcsncmp(entry, candidate.c_str(), candidate.size()) == 0)
      return true;
  return false;
}

bool StartsOperatorWord(wchar_t c) {
  return c == L'E' || c == L'F' || c == L'I' || c == L'L' || c == L'O' || c == L'R';
}

}  // namespace

void MatchQueryOperator(QueryScanner& s) {
  std::wstring candidate = s.m_token;
  // The starting character alone always counts as a match. In "<5", the '5' breaks the loop and is
  // given back, so the token is "<".
  size_t bestEnd = s.m_pos;  // the input position just after the best match
  size_t bestLength = candidate.size();
  while (s.m_pos < s.m_length) {
    // The character is consumed before the test; bestEnd gives a failing one back. In "ORANGE",
    // 'A' fails after "OR".
    candidate += s.m_text[s.m_pos++];
    if (!IsOperatorPrefix(candidate)) break;
    bestEnd = s.m_pos;
    bestLength = candidate.size();
  }
  candidate.resize(bestLength);
  s.m_pos = bestEnd;
  s.m_tokens.push_back({candidate, s.m_tokenStart, bestEnd - s.m_tokenStart});
  s.m_token.clear();
}

void ScanQueryString(QueryScanner& s) {
  // An escape waits across other characters for the next quote or
  // backslash, which it then makes literal.
  bool escape = false;
  while (s.m_pos < s.m_length) {
    wchar_t c = s.m_text[s.m_pos++];
    // Only a quote or a backslash ends the escape. In a\b\" the b is kept with escape still set,
    // so the final quote is literal.
    if (escape && (c == L'"' || c == L'\\')) {
      s.m_token += c;
      escape = false;
    } else if (c == L'\\') {
      escape = true;
    } else if (c == L'"') {
      s.m_token += c;
      // A string with no closing quote runs to the end of the text.
      return;
    } else {
      s.m_token += c;
    }
  }
}

std::vector<QueryScanToken> ScanQueryToken(QueryScanner& s) {
  while (s.m_pos < s.m_length) {
    const size_t at = s.m_pos;
    wchar_t c = s.m_text[s.m_pos++];
    if (c == L' ' || c == L'(' || c == L')' || c == L'=') {
      Flush(s, at);
      // A NUL-terminated one-character text for the token.
      wchar_t single[2] = {c, 0};
      AppendToken(s, single, at, 1);
    } else if (c == L'!') {
      if (s.m_pos < s.m_length && s.m_text[s.m_pos] == L'=') {
        Flush(s, at);
        s.m_pos++;
        AppendToken(s, L"!=", at, 2);
      } else {
        // A '!' not followed by '=' is an ordinary character.
        if (s.m_token.empty()) s.m_tokenStart = at;
        s.m_token += c;
      }
    } else if (c == L'"') {
      Flush(s, at);
      StartToken(s, c);
      ScanQueryString(s);
      Flush(s, s.m_pos);
    } else if (c == L'<' || c == L'>') {
      Flush(s, at);
      StartToken(s, c);
      MatchQueryOperator(s);
    } else if (s.m_token.empty() && StartsOperatorWord(c)) {
      StartToken(s, c);
      MatchQueryOperator(s);
    } else {
      if (s.m_token.empty()) s.m_tokenStart = at;
      s.m_token += c;
    }
  }
  Flush(s, s.m_pos);
  // A copy is returned; the scanner keeps its own list.
  return s.m_tokens;
}
