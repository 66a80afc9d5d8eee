/*
 * Converts text between wide strings and CP932 as Windows maps it, UTF-8, and file-system names.
 * CP932 decoding handles ASCII and Windows' one-to-one single bytes directly, looks up two-byte
 * pairs in a table built once through a per-thread iconv decoder, and gives U+30FB for anything
 * undefined. Encoding goes through a per-thread iconv encoder and writes '?' where no bytes come
 * out. UTF-8 decoding shares DecodeUtf8At and differs only in what an invalid byte becomes: U+FFFD
 * for lossy text, or 0xDC00 plus the byte for OS names, which EncodeOsName turns back into that
 * same byte.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// What Windows' CP932 table yields for an undefined double-byte sequence.
constexpr wchar_t kCp932Default = 0x30FB;

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes run from 0x40 to 0xFC with 0x7F left out. A byte outside the lead ranges is always a
// single-byte character.
bool IsCp932Trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Bytes CP932 leaves undefined but Windows still maps one to one.
bool Cp932SingleFallback(unsigned char b, wchar_t* out) {
  // For example, 0xA0 decodes to U+F8F0; WideToCp932 maps these code points back onto the same
  // bytes.
  switch (b) {
    case 0x80: *out = 0x0080; return true;
    case 0xA0: *out = 0xF8F0; return true;
    case 0xFD: *out = 0xF8F1; return true;
    case 0xFE: *out = 0xF8F2; return true;
    case 0xFF: *out = 0xF8F3; return true;
    default: return false;
  }
}

// iconv descriptors are not thread-safe; each thread keeps its own pair.
struct IconvHandle {
  // Starts as the value iconv_open returns on failure, so ok() is false both for a failed open and
  // before one.
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  // An iconv call with null input returns the descriptor to its initial state. Callers reset
  // before each conversion so an earlier failed one leaves nothing behind.
  void Reset() const { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

const IconvHandle& Decoder() {
  // Each thread opens its own descriptor on first use and closes it when the thread ends.
  thread_local IconvHandle h("WCHAR_T", "CP932");
  return h;
}
const IconvHandle& Encoder() {
  thread_local IconvHandle h("CP932", "WCHAR_T");
  return h;
}

int Utf8SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  // Bytes 0x80 to 0xC1 are continuation bytes or would only start overlong two-byte forms, and
  // 0xF5 and above would exceed U+10FFFF, so all of these yield 0.
  return 0;
}

// Decodes one well-formed UTF-8 sequence at p (n bytes left); returns its
// length, or 0 when the bytes there are not a well-formed sequence.
int DecodeUtf8At(const unsigned char* p, size_t n, uint32_t* cp) {
  int len = Utf8SequenceLength(p[0]);
  if (len == 0 || static_cast<size_t>(len) > n) return 0;
  if (len == 1) {
    *cp = p[0];
    return 1;
  }
  // Keeps the payload bits of the lead byte. For E3 81 82 with len 3, the mask 0x0F gives 3, then
  // 0xC1, then 0x3042.
  uint32_t v = p[0] & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[k] & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v < 0xE000))
    return 0;
  *cp = v;
  return len;
}

// Callers pass only scalar values, replacing others with U+FFFD first. For example, 0x3042 becomes
// E3 81 82.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsUnicodeScalar(uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000); }

// UTF-8 to wide text; each byte of an invalid sequence becomes invalid(byte).
template <class Invalid>
std::wstring DecodeUtf8(std::string_view bytes, Invalid invalid) {
  std::wstring out;
  out.reserve(bytes.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), i = 0;
  while (i < n) {
    uint32_t cp;
    int len = DecodeUtf8At(p + i, n - i, &cp);
    // Only the first byte of a bad sequence is replaced, and decoding resumes at the next byte, so
    // a cut-off "E3 81" yields two replacements.
    if (len == 0) {
      out.push_back(invalid(p[i]));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace

namespace {

// The lead bytes 0x81-0x9F and 0xE0-0xFC, numbered from 0.
constexpr size_t kCp932Leads = 31 + 29;
// Packs the 60 lead bytes densely: 0x81 gives 0, 0x9F gives 30, 0xE0 gives 31 and 0xFC gives 59.
size_t Cp932LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u; }

// Every two-byte character decoded once through iconv (the conversion has
// no state), so decoding a text is a look-up per character; 0 where iconv
// gives no character.
const wchar_t* Cp932DoubleByteTable() {
  // Built once, on first use; the local static's initialisation is thread-safe. Rows are indexed
  // by the raw trail byte, so slots that no trail byte uses stay 0.
  static const std::unique_ptr<wchar_t[]> table = [] {
    auto t = std::make_unique<wchar_t[]>(kCp932Leads * 256);
    const IconvHandle& dec = Decoder();
    // Without a decoder the table stays all zeros, and every pair then decodes to U+30FB.
    if (!dec.ok()) return t;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932Lead(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsCp932Trail(static_cast<unsigned char>(trail))) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        dec.Reset();
        char* in = const_cast<char*>(pair);
        size_t inLeft = 2;
        wchar_t wc = 0;
        char* outp = reinterpret_cast<char*>(&wc);
        size_t outLeft = sizeof(wc);
        // A pair counts only when both bytes are consumed and exactly one wide character comes
        // out.
        const bool converted =
            iconv(dec.cd, &in, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 && outLeft == 0;
        t[Cp932LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail] = converted ? wc : 0;
      }
    }
    return t;
  }();
  return table.get();
}

}  // namespace

std::wstring Cp932ToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  const wchar_t* table = nullptr;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {  // ASCII is identical in CP932 (0x5C stays a backslash)
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    size_t len = IsCp932Lead(b) ? 2 : 1;
    wchar_t fallback;
    if (len == 1 && Cp932SingleFallback(b, &fallback)) {
      out.push_back(fallback);
      ++i;
      continue;
    }
    // A lead byte with no valid trail after it consumes only itself. For example, a lone trailing
    // 0x82 gives U+30FB, and the byte after a bad lead is decoded afresh.
    if (len == 2 && (i + 1 >= n || !IsCp932Trail(p[i + 1]))) {
      out.push_back(kCp932Default);
      ++i;
      continue;
    }
    wchar_t wc = 0;
    if (len == 2) {
      // The table is fetched only once a two-byte character appears, so ASCII-only text never
      // builds it.
      if (!table) table = Cp932DoubleByteTable();
      wc = table[Cp932LeadIndex(b) * 256 + p[i + 1]];
    } else if (const IconvHandle& dec = Decoder(); dec.ok()) {
      dec.Reset();
      char* in = const_cast<char*>(reinterpret_cast<const char*>(p + i));
      size_t inLeft = len;
      char* outp = reinterpret_cast<char*>(&wc);
      size_t outLeft = sizeof(wc);
      if (iconv(dec.cd, &in, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 || outLeft != 0)
        wc = 0;
    }
    out.push_back(wc ? wc : kCp932Default);
    i += len;
  }
  return out;
}

std::string WideToCp932(std::wstring_view text) {
  std::string out;
  // A CP932 character takes at most two bytes.
  out.reserve(text.size() * 2);
  const IconvHandle& enc = Encoder();
  for (wchar_t c : text) {
    uint32_t cp = static_cast<uint32_t>(c);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // The characters Windows maps back onto the single undefined bytes.
    if (cp == 0x80 || (cp >= 0xF8F0 && cp <= 0xF8F3)) {
      // Indexed by cp minus 0xF8F0, this reverses Cp932SingleFallback for U+F8F0 to U+F8F3.
      static const char kBack[] = {'\xA0', '\xFD', '\xFE', '\xFF'};
      out.push_back(cp == 0x80 ? '\x80' : kBack[cp - 0xF8F0]);
      continue;
    }
    char buf[8];
    bool converted = false;
    size_t produced = 0;
    // Lone surrogates and values beyond U+10FFFF never reach iconv; they become '?'.
    if (enc.ok() && IsUnicodeScalar(cp)) {
      enc.Reset();
      // The input is the wchar_t's own bytes, which is what the "WCHAR_T" encoding expects.
      char* in = reinterpret_cast<char*>(&c);
      size_t inLeft = sizeof(c);
      char* outp = buf;
      size_t outLeft = sizeof(buf);
      converted = iconv(enc.cd, &in, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                  inLeft == 0;
      produced = sizeof(buf) - outLeft;
    }
    if (converted && produced > 0)
      out.append(buf, produced);
    else
      out.push_back('?');
  }
  return out;
}

bool WideToCp932Exactly(std::wstring_view text, std::string* bytes) {
  *bytes = WideToCp932(text);
  // A round-trip test: an unmappable character encodes as '?', which decodes back to '?', so the
  // texts differ. For example, U+D800 fails. *bytes keeps the lossy encoding even when the result
  // is false.
  return Cp932ToWide(*bytes) == text;
}

bool IsCp932Representable(std::wstring_view text) {
  std::string bytes;
  return WideToCp932Exactly(text, &bytes);
}

bool IsValidUtf8(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), i = 0;
  uint32_t cp;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int len = DecodeUtf8At(p + i, n - i, &cp);
    if (len == 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

size_t CharacterPrefixLength(std::string_view bytes, size_t limit) {
  // Otherwise the text is longer than limit, so p[limit] exists below.
  if (bytes.size() <= limit) return bytes.size();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (IsValidUtf8(bytes)) {
    // In UTF-8, this steps back over continuation bytes to the start of the character at the cut.
    // For example, "aあ" (61 E3 81 82) with limit 2 returns 1.
    size_t n = limit;
    while (n > 0 && (p[n] & 0xC0) == 0x80) --n;  // back to the start of the character at the cut
    return n;
  }
  // CP932 can only be walked from the start: a trail byte may look like a lead.
  size_t i = 0;
  while (i < limit) {
    // Pairs lead and trail bytes the same way Cp932ToWide does. For example, 82 A0 41 with limit 1
    // breaks at once and returns 0, so no pair is split.
    const size_t len = IsCp932Lead(p[i]) && i + 1 < bytes.size() && IsCp932Trail(p[i + 1]) ? 2 : 1;
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

std::wstring Utf8ToWideLossy(std::string_view bytes) {
  return DecodeUtf8(bytes, [](unsigned char) { return kReplacement; });
}

std::string WideToUtf8Lossy(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    uint32_t cp = static_cast<uint32_t>(c);
    // A lone surrogate or out-of-range value becomes U+FFFD, written as EF BF BD.
    AppendUtf8(IsUnicodeScalar(cp) ? cp : kReplacement, out);
  }
  return out;
}

std::wstring DecodeOsName(std::string_view bytes) {
  // DecodeUtf8At accepts every byte below 0x80, so invalid bytes are always 0x80 or above and land
  // in U+DC80 to U+DCFF. For example, 0xFF becomes U+DCFF.
  return DecodeUtf8(bytes, [](unsigned char b) { return static_cast<wchar_t>(0xDC00 + b); });
}

std::string EncodeOsName(std::wstring_view name) {
  std::string out;
  out.reserve(name.size());
  for (wchar_t c : name) {
    uint32_t cp = static_cast<uint32_t>(c);
    // This is the inverse of DecodeOsName: U+DCFF goes back to byte 0xFF, so an undecodable name
    // round-trips byte for byte.
    if (cp >= 0xDC80 && cp <= 0xDCFF)
      out.push_back(static_cast<char>(cp - 0xDC00));
    else
      AppendUtf8(IsUnicodeScalar(cp) ? cp : kReplacement, out);
  }
  return out;
}

}  // namespace platform
