// Finds the tables of an HTML document and hands each over as a tree of
// its elements, for the HTML import. The document is parsed by libxml2's
// HTML parser (so quotes, comments, "/>", letter case, entities and
// elements closed without an end tag follow HTML's rules); only what lies
// inside table elements is kept. A table inside a table's cell belongs to
// the outer table's tree.
//
// One thread at a time; fed line by line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hdx {

// One element of a table's tree.
struct HtmlTagNode {
  std::wstring m_name;  // lower case
  // The last non-empty run of character data met directly inside the
  // element, entities decoded; line ends of the source removed, those
  // written as character references ("&#13;", "&#10;") kept.
  std::wstring m_text;
  std::vector<std::shared_ptr<HtmlTagNode>> m_children;
  uint64_t m_line = 0;  // of its start tag, counting the lines fed from 1
};
using HtmlTagNodePtr = std::shared_ptr<HtmlTagNode>;

class HtmlTableReader {
 public:
  // Called with the root ("table") of each table as soon as it is complete;
  // false stops the reading.
  using TableSink = std::function<bool(const HtmlTagNode& table)>;

  explicit HtmlTableReader(TableSink sink);
  ~HtmlTableReader();
  HtmlTableReader(const HtmlTableReader&) = delete;
  HtmlTableReader& operator=(const HtmlTableReader&) = delete;

  // Feeds one line of the document (without its end).
  void FeedLine(const std::wstring& line);
  // Ends the document: a table still open is handed over as far as it got.
  void Finish();
  // False once the sink asked to stop.
  bool Going() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> m_parser;
};

}  // namespace hdx
