#include "SaveLoad/HtmlTableReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/codepage.h"

namespace hdx {

namespace {

// Elements nested deeper than this inside a table are left out of its tree,
// so a hostile document cannot grow the stack without bound.
constexpr size_t kMaxTableDepth = 256;

// Marks a line end in a text run that came from a character reference and
// is kept; libxml2 delivers valid UTF-8 only, so the byte is never text.
constexpr char kKeptBreak = '\xFF';

std::wstring Wide(const xmlChar* text, int length) {
  return platform::Utf8ToWideLossy(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
}

}  // namespace

struct HtmlTableReader::Parser {
  TableSink sink;
  htmlParserCtxtPtr ctxt = nullptr;
  std::vector<HtmlTagNode*> stack;  // open elements of the current table
  HtmlTagNodePtr root;
  size_t skipped = 0;  // open elements below the depth limit
  std::string run;     // character data since the last tag, UTF-8
  bool going = true;

  void FlushRun() {
    if (stack.empty()) {
      run.clear();
      return;
    }
    std::string text;
    text.reserve(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
      if (run[i] == kKeptBreak && i + 1 < run.size()) {
        text += run[++i];
      } else if (run[i] != '\n' && run[i] != '\r') {
        text += run[i];
      }
    }
    run.clear();
    if (!text.empty() && skipped == 0) stack.back()->m_text = platform::Utf8ToWideLossy(text);
  }

  // The line the parser is on: that of the tag it just read.
  uint64_t Line() const {
    const int line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    return line > 0 ? static_cast<uint64_t>(line) : 0;
  }

  void Start(const xmlChar* name) {
    if (!going) return;
    FlushRun();
    std::wstring tag = Wide(name, static_cast<int>(strlen(reinterpret_cast<const char*>(name))));
    if (stack.empty()) {
      if (tag != L"table") return;
      root = std::make_shared<HtmlTagNode>();
      root->m_name = tag;
      root->m_line = Line();
      stack.push_back(root.get());
      return;
    }
    if (skipped || stack.size() >= kMaxTableDepth) {
      ++skipped;
      return;
    }
    auto node = std::make_shared<HtmlTagNode>();
    node->m_name = std::move(tag);
    node->m_line = Line();
    stack.back()->m_children.push_back(node);
    stack.push_back(node.get());
  }

  void End() {
    if (!going || stack.empty()) return;
    FlushRun();
    if (skipped) {
      --skipped;
      return;
    }
    stack.pop_back();
    if (!stack.empty()) return;
    HtmlTagNodePtr table = std::move(root);
    if (!sink(*table)) Stop();
  }

  void Stop() {
    going = false;
    if (ctxt) xmlStopParser(ctxt);
  }

  static void OnStart(void* self, const xmlChar* name, const xmlChar**) { static_cast<Parser*>(self)->Start(name); }
  static void OnEnd(void* self, const xmlChar*) { static_cast<Parser*>(self)->End(); }
  static void OnCharacters(void* self, const xmlChar* text, int length) {
    auto* p = static_cast<Parser*>(self);
    if (!p->going || p->stack.empty()) return;
    if (length == 1 && (text[0] == '\n' || text[0] == '\r') && p->FromCharacterReference(text[0]))
      p->run += kKeptBreak;
    p->run.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  }

  // Whether the line end just delivered is the decoded "&#13;" or "&#10;"
  // (also in hex, with leading zeros) that the input ends with: libxml2
  // hands a character reference over on its own, right after reading it.
  bool FromCharacterReference(xmlChar c) const {
    const xmlParserInputPtr in = ctxt ? ctxt->input : nullptr;
    if (!in || !in->base || !in->cur || in->cur <= in->base || in->cur[-1] != ';') return false;
    const xmlChar* p = in->cur - 1;
    const size_t most = std::min<size_t>(static_cast<size_t>(p - in->base), 16);
    size_t n = 0;
    while (n < most && p[-1 - static_cast<std::ptrdiff_t>(n)] != '#') ++n;
    if (n == most || n == 0) return false;
    const xmlChar* digits = p - n;  // between "#" and ";"
    if (digits - 2 < in->base || digits[-2] != '&') return false;
    unsigned value = 0;
    const bool hex = digits[0] == 'x' || digits[0] == 'X';
    for (const xmlChar* d = digits + (hex ? 1 : 0); d < p; ++d) {
      int v = -1;
      if (*d >= '0' && *d <= '9') v = *d - '0';
      if (hex && *d >= 'a' && *d <= 'f') v = *d - 'a' + 10;
      if (hex && *d >= 'A' && *d <= 'F') v = *d - 'A' + 10;
      if (v < 0 || value > 0xFFFF) return false;
      value = value * (hex ? 16 : 10) + static_cast<unsigned>(v);
    }
    return value == c;
  }
};

HtmlTableReader::HtmlTableReader(TableSink sink) : m_parser(std::make_unique<Parser>()) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  m_parser->sink = std::move(sink);
  htmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.startElement = &Parser::OnStart;
  sax.endElement = &Parser::OnEnd;
  sax.characters = &Parser::OnCharacters;
  sax.cdataBlock = &Parser::OnCharacters;
  m_parser->ctxt = htmlCreatePushParserCtxt(&sax, m_parser.get(), nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
  if (m_parser->ctxt)
    // The text arrives as UTF-8 whatever a meta element claims.
    htmlCtxtUseOptions(m_parser->ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                           HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOIMPLIED);
  else
    m_parser->going = false;
}

HtmlTableReader::~HtmlTableReader() {
  if (m_parser->ctxt) {
    if (m_parser->ctxt->myDoc) xmlFreeDoc(m_parser->ctxt->myDoc);
    htmlFreeParserCtxt(m_parser->ctxt);
  }
}

bool HtmlTableReader::Going() const { return m_parser->going; }

void HtmlTableReader::FeedLine(const std::wstring& line) {
  if (!m_parser->going) return;
  // A line end is white space to HTML; the cell texts drop it again.
  std::string bytes = platform::WideToUtf8Lossy(line);
  bytes += '\n';
  htmlParseChunk(m_parser->ctxt, bytes.data(), static_cast<int>(bytes.size()), 0);
}

void HtmlTableReader::Finish() {
  if (!m_parser->going) return;
  htmlParseChunk(m_parser->ctxt, nullptr, 0, 1);
  // libxml2 closes what is open at the end; a table it left open still
  // counts as far as it got.
  if (m_parser->going && m_parser->root) {
    m_parser->FlushRun();
    m_parser->stack.clear();
    HtmlTagNodePtr table = std::move(m_parser->root);
    m_parser->sink(*table);
  }
}

}  // namespace hdx
