#include "SaveLoad/CsvRecordReader.h"

#include "SaveLoad/CsvFormat.h"

namespace hdx {

namespace {

constexpr size_t kNone = std::wstring_view::npos;

// Inside a quoted value from the start of `text`: the lone quote that ends
// it, or kNone when the value goes on past the end. `*bad` when that quote
// is followed by anything but the separator.
size_t ClosingQuote(std::wstring_view text, wchar_t separator, bool* bad) {
  for (size_t i = text.find(L'"'); i != kNone; i = text.find(L'"', i + 2)) {
    if (i + 1 < text.size() && text[i + 1] == L'"') continue;
    *bad = i + 1 < text.size() && text[i + 1] != separator;
    return i;
  }
  *bad = false;
  return kNone;
}

// Whether the open value from `start` to the end is an opening quote and
// then doubled quotes only, as the writer begins a value.
bool OpensAsWritten(std::wstring_view line, size_t start, wchar_t separator) {
  if (start >= line.size() || line[start] != L'"') return false;
  bool bad = false;
  return ClosingQuote(line.substr(start + 1), separator, &bad) == kNone;
}

}  // namespace

CsvRecordReader::CsvRecordReader(ImportInput& input, wchar_t separator, std::vector<int> columns)
    : m_input(input), m_separator(separator), m_columns(std::move(columns)) {}

bool CsvRecordReader::Take(Line* line) {
  if (!m_again.empty()) {
    *line = std::move(m_again.front());
    m_again.pop_front();
    return true;
  }
  if (!m_input.ReadLine(&line->text)) return false;
  line->end = m_input.LineEnd();
  line->number = m_input.LineNumber();
  return true;
}

bool CsvRecordReader::TakesOn(std::ptrdiff_t field) const {
  if (field < 0 || static_cast<size_t>(field) >= m_columns.size()) return false;
  const int code = m_columns[static_cast<size_t>(field)];
  return code == CSV_COL_DIR || code == CSV_COL_NAME;
}

bool CsvRecordReader::StandsAlone(std::wstring_view line) const {
  if (line.empty()) return false;
  size_t values = 0;
  size_t i = 0;
  for (;;) {
    ++values;
    if (i < line.size() && line[i] == L'"') {
      bool bad = false;
      const size_t close = ClosingQuote(line.substr(i + 1), m_separator, &bad);
      if (close == kNone || bad) return false;
      i += close + 2;
    } else {
      const wchar_t stops[] = {L'"', m_separator, 0};
      const size_t stop = line.find_first_of(stops, i);
      if (stop != kNone && line[stop] == L'"') return false;
      i = stop == kNone ? line.size() : stop;
    }
    if (i >= line.size()) break;
    ++i;  // past the separator; one after the last one makes an empty value
  }
  return values >= m_columns.size();
}

CsvRecordReader::Result CsvRecordReader::Broken(Line* unused) {
  if (unused) m_again.push_front(std::move(*unused));
  for (auto it = m_ahead.rbegin(); it != m_ahead.rend(); ++it) m_again.push_front(std::move(*it));
  m_ahead.clear();
  m_last = m_first;
  return Result::kBroken;
}

CsvRecordReader::Result CsvRecordReader::Next(std::wstring* record) {
  if (!Take(&m_line)) return Result::kEnd;
  m_first = m_last = m_line.number;
  size_t start = 0;
  std::ptrdiff_t open = OpenQuotedField(m_line.text, m_separator, -1, &start);
  record->swap(m_line.text);
  if (open < 0 || !TakesOn(open)) return Result::kRecord;
  if (!OpensAsWritten(*record, start, m_separator)) return Result::kBroken;

  std::wstring_view end = m_line.end;
  m_ahead.clear();
  Line next;
  for (;;) {
    if (end.empty()) return Broken(nullptr);  // the input ends inside the value
    if (!Take(&next)) return m_input.Status().ok() ? Broken(nullptr) : Result::kEnd;
    if (StandsAlone(next.text) || record->size() + end.size() + next.text.size() > ImportInput::kMaxLineBytes)
      return Broken(&next);
    bool bad = false;
    const size_t close = ClosingQuote(next.text, m_separator, &bad);
    if (bad) return Broken(&next);
    record->append(end);
    record->append(next.text);
    m_last = next.number;
    end = next.end;
    if (close != kNone) {
      // The rest of the line as any line, from the value's separator on.
      const std::wstring_view rest = std::wstring_view(next.text).substr(close + 1);
      size_t restStart = 0;
      const std::ptrdiff_t more = OpenQuotedField(rest, m_separator, -1, &restStart);
      if (more < 0 || !TakesOn(open + more)) {
        m_ahead.clear();
        return Result::kRecord;
      }
      if (!OpensAsWritten(rest, restStart, m_separator)) return Broken(&next);
      open += more;
    }
    m_ahead.push_back(std::move(next));
  }
}

}  // namespace hdx
