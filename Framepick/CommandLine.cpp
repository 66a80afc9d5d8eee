/*
 * Reads the arguments left to right into the settings, keeping one pending option. An option sets
 * which field the next non-option argument fills. Once that field is filled, or another option
 * replaces it, nothing is pending. Numbers go through ParseDecimal. A non-option argument with
 * nothing pending becomes the input path, and a later one replaces an earlier one.
 */
#include "Framepick/CommandLine.h"

#include <climits>
#include <cstdint>

#include "Framepick/FramepickLog.h"

namespace framepick {
namespace {

enum class Pending { kNone, kOutput, kFormat, kFrameCount, kTimeout, kWidth, kHeight, kInterval };

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `a` is lowered, so `b` must already be lowercase; "WIDTH" matches "width", while "wid"
// fails the final length check.
bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (LowerAscii(a[i]) != b[i]) return false;
  return i == a.size() && b[i] == '\0';
}

Pending LongOption(const std::string& name, FramepickLog& log) {
  if (EqualsNoCase(name, "width")) return Pending::kWidth;
  if (EqualsNoCase(name, "height")) return Pending::kHeight;
  if (EqualsNoCase(name, "interval")) return Pending::kInterval;
  // "--log" takes no value, so kNone is returned and the next argument is not used up.
  if (EqualsNoCase(name, "log")) log.Enable();
  return Pending::kNone;
}

Pending ShortOption(char letter) {
  // Lowered, and only this letter counts, so "-O" and "-output" both pick the output folder.
  switch (LowerAscii(letter)) {
    case 'o': return Pending::kOutput;
    case 'f': return Pending::kFormat;
    case 'n': return Pending::kFrameCount;
    case 't': return Pending::kTimeout;
    default: return Pending::kNone;
  }
}

void Assign(Pending option, const std::string& value, FramepickSettings& s) {
  switch (option) {
    case Pending::kOutput: s.outputFolder = value; break;
    case Pending::kFormat: s.format = value; break;
    case Pending::kFrameCount: s.frameCount = ParseDecimal(value); break;
    case Pending::kTimeout: s.timeoutMs = ParseDecimal(value); break;
    case Pending::kWidth: s.width = ParseDecimal(value); break;
    case Pending::kHeight: s.height = ParseDecimal(value); break;
    case Pending::kInterval: s.intervalSeconds = ParseDecimal(value); break;
    case Pending::kNone: break;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // `i++` moves past the sign once it has been read.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 lets "-2147483648" and anything lower negate to exactly INT_MIN,
    // while a positive overflow is clamped to INT_MAX below.
    if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;  // stays saturated
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void ParseCommandLine(const std::vector<std::string>& args, FramepickSettings& settings,
                      FramepickLog& log) {
  Pending pending = Pending::kNone;
  for (const std::string& arg : args) {
    log.Line(arg);
    // A value that begins with "-" is read as an option, so the option before it gets no value.
    if (!arg.empty() && arg[0] == '-') {
      if (arg.size() >= 2 && arg[1] == '-')
        pending = LongOption(arg.substr(2), log);
      else
        pending = ShortOption(arg.size() >= 2 ? arg[1] : '\0');
      continue;
    }
    if (pending != Pending::kNone) {
      Assign(pending, arg, settings);
      pending = Pending::kNone;
    } else {
      settings.inputPath = arg;
      log.Line(arg);
    }
  }
}

}  // namespace framepick
