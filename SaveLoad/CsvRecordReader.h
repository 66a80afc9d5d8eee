// Cuts the item lines of the own CSV format (CsvFormat.h) into records. A
// record is one line, or several when a quoted Dir or Name value holds line
// breaks. A value goes on over the following lines only the way our writer
// writes it, so that a stray quote costs its own line and no other:
// - it begins with a quote, every quote inside it is doubled, and the lone
//   quote that ends it is followed by the separator or the line's end;
// - no line taken on reads as a whole item line of its own (a value for every
//   column, each one plain or quoted as the writer quotes), since a name part
//   after a line break never does unless it holds several separators;
// - the record stays within ImportInput::kMaxLineBytes.
// When one of these fails, or the input ends inside the value, the first
// line is broken and the lines after it are read again as lines of their
// own. Each line is taken on by one attempt at most, so the work stays
// linear. A quote left open in any other column ends the record at its line,
// as the older reader did.
//
// One thread at a time; `input` must outlive the reader.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "SaveLoad/ImportInput.h"

namespace hdx {

class CsvRecordReader {
 public:
  enum class Result { kRecord, kBroken, kEnd };

  // `columns`: the column codes of the header, in order.
  CsvRecordReader(ImportInput& input, wchar_t separator, std::vector<int> columns);
  CsvRecordReader(const CsvRecordReader&) = delete;
  CsvRecordReader& operator=(const CsvRecordReader&) = delete;

  // kRecord: `*record` holds lines FirstLine() to LastLine() with their
  // line ends between them. kBroken: line FirstLine() is no item (`*record`
  // is left undefined). kEnd: the input is used up, or failed (its Status).
  Result Next(std::wstring* record);
  uint64_t FirstLine() const { return m_first; }
  uint64_t LastLine() const { return m_last; }

 private:
  struct Line {
    std::wstring text;
    std::wstring_view end;  // how it ended; empty for a last line without end
    uint64_t number = 0;
  };

  bool Take(Line* line);
  Result Broken(Line* unused);
  bool TakesOn(std::ptrdiff_t field) const;
  bool StandsAlone(std::wstring_view line) const;

  ImportInput& m_input;
  wchar_t m_separator;
  std::vector<int> m_columns;
  std::deque<Line> m_again;  // lines to read again, in order, before the input
  std::vector<Line> m_ahead;  // lines taken on by the record being read
  Line m_line;
  uint64_t m_first = 0;
  uint64_t m_last = 0;
};

}  // namespace hdx
